// SPDX-License-Identifier: GPL-3.0-or-later
// Scene of the title photograph: a heavy tracked self-propelled gun firing
// across a snowy field on an overcast winter day, its barrel raised 45 degrees.
// Rendered by render.sh; with MASK declared it renders the depth mask used to
// soften the distant tree line instead of the photograph itself.

#version 3.7;
#include "colors.inc"
#include "functions.inc"

#ifndef (MASK) #declare MASK = 0; #end

global_settings {
  assumed_gamma 1.0
  max_trace_level 12
  ambient_light rgb <0.82, 0.90, 1.06>
}

// Barrel elevation above the horizon [deg]
#declare Elevation = 45;
// Barrel length from the trunnions to the muzzle brake [m]
#declare BarrelLen = 9.2;
// Trunnion position on the vehicle [m]
#declare Trunnion = <0.9, 2.75, 0>;
#declare BarrelDir = <cos(radians(Elevation)), sin(radians(Elevation)), 0>;
#declare Muzzle = Trunnion + BarrelDir * (BarrelLen + 0.6);
#declare MuzzleY = Muzzle.y;

camera {
  perspective
  location <4.0, 1.9, -21>
  look_at <2.2, 4.85, 0>
  right x * 4 / 3
  angle 47
}

// Overcast light: a broad dim sun behind the cloud, slightly warm, and a cool
// sky fill from above, which turns every shadow on the snow a little blue; the
// orange flash of the shot lights the snow and armour near the muzzle.
#if (MASK = 0)
light_source {
  <-300, 420, -260>
  color rgb <1.0, 0.96, 0.90> * 1.0
  area_light <60, 0, 0>, <0, 0, 60>, 5, 5
  adaptive 1
  circular orient
  media_interaction off
  media_attenuation off
}
light_source { <100, 600, -400> color rgb <0.46, 0.53, 0.70> shadowless media_interaction off }
light_source {
  Muzzle + BarrelDir * 0.8
  color rgb <1.0, 0.55, 0.22> * 1.1
  fade_distance 4 fade_power 2
  media_interaction off
}

sky_sphere {
  pigment {
    gradient y
    color_map {
      [0.00 rgb <0.74, 0.75, 0.77>]
      [0.06 rgb <0.64, 0.65, 0.68>]
      [0.30 rgb <0.50, 0.51, 0.54>]
      [1.00 rgb <0.40, 0.41, 0.44>]
    }
  }
  pigment {
    bozo turbulence 0.8 octaves 6 lambda 2.4
    color_map {
      [0.0 rgbt <0.92, 0.92, 0.94, 0.55>]
      [0.5 rgbt <0.70, 0.71, 0.74, 0.85>]
      [1.0 rgbt <0.50, 0.51, 0.55, 0.65>]
    }
    scale <0.35, 0.08, 0.35>
  }
}

fog {
  fog_type 1
  distance 650
  color rgb <0.74, 0.75, 0.77>
}
#else
background { rgb 1 }
#end

// ---------------------------------------------------------------- textures
#if (MASK = 0)
// Faded olive paint: sun-bleached patches, darker repainted panels and a fine
// mottle, with bare steel showing through where the paint has chipped.
#declare T_Paint = texture {
  pigment {
    bozo turbulence 0.6 octaves 5 scale <1.4, 0.9, 1.4>
    color_map {
      [0.00 rgb <0.052, 0.060, 0.036>]
      [0.35 rgb <0.068, 0.074, 0.044>]
      [0.65 rgb <0.080, 0.082, 0.052>]
      [1.00 rgb <0.102, 0.100, 0.070>]
    }
  }
  normal { average normal_map { [1 dents 0.12 scale 0.08] [1 bumps 0.06 scale 0.4] } }
  finish { diffuse 0.75 ambient 0.06 specular 0.06 roughness 0.1 }
}
#declare T_Wear = texture {
  pigment {
    granite turbulence 0.3 scale 0.35
    color_map { [0.0 rgbt 1] [0.72 rgbt 1] [0.76 rgbt <0.13, 0.12, 0.10, 0.2>] [1.0 rgbt <0.16, 0.15, 0.13, 0.1>] }
  }
  finish { diffuse 0.7 ambient 0.06 specular 0.15 roughness 0.05 }
}
// Mud and slush thrown up by the tracks: thick on the lower hull, thinning out
// with an irregular upper edge, with clots of snow stuck in it.
#declare T_Mud = texture {
  pigment {
    function { min(1, max(0, (1.25 - y + 0.5 * (f_noise3d(x * 1.3, y * 2.5, z * 1.3) - 0.5) + 0.25 * (f_noise3d(x * 6, y * 6, z * 6) - 0.5)) / 0.35)) }
    color_map {
      [0.00 rgbt 1]
      [0.30 rgbt <0.085, 0.070, 0.052, 0.75>]
      [0.70 rgbt <0.070, 0.056, 0.040, 0.25>]
      [1.00 rgbt <0.055, 0.045, 0.034, 0.0>]
    }
  }
  normal { granite 0.25 scale 0.12 }
  finish { diffuse 0.7 ambient 0.05 }
}
#declare T_MudSnow = texture {
  pigment {
    function { min(1, max(0, 0.9 - y)) * f_noise3d(x * 5, y * 5, z * 5) }
    color_map { [0.0 rgbt 1] [0.38 rgbt 1] [0.42 rgbt <0.72, 0.74, 0.78, 0.3>] [1.0 rgb <0.78, 0.80, 0.84>] }
  }
  finish { diffuse 0.8 ambient 0.12 }
}
// Snow lying on the horizontal plates, thinning in patches
#declare T_TopSnow = texture {
  pigment {
    function { f_noise3d(x * 1.7, y * 1.7, z * 1.7) }
    pigment_map {
      [0.30 rgbt 1]
      [0.42 slope { y } turbulence 0.2
             color_map { [0.0 rgbt 1] [0.86 rgbt 1] [0.93 rgbt <0.88, 0.90, 0.94, 0.25>] [1.0 rgb <0.90, 0.92, 0.96>] }]
    }
  }
  normal { bumps 0.3 scale 0.1 }
  finish { diffuse 0.85 ambient 0.13 }
}
#declare T_Armour = texture { T_Paint } texture { T_Wear } texture { T_Mud } texture { T_MudSnow }
#declare T_ArmourSnow = texture { T_Paint } texture { T_Wear } texture { T_Mud } texture { T_MudSnow } texture { T_TopSnow }
#declare T_Barrel = texture { T_Paint } texture { T_Wear }
  texture {
    pigment { bozo turbulence 0.5 scale 0.5
      color_map { [0.0 rgbt 1] [0.6 rgbt 1] [1.0 rgbt <0.04, 0.04, 0.035, 0.3>] } }
    finish { diffuse 0.6 ambient 0.04 }
  }
#declare T_Steel = texture {
  pigment { granite scale 0.3 color_map { [0 rgb <0.075, 0.072, 0.062>] [1 rgb <0.11, 0.10, 0.085>] } }
  finish { diffuse 0.6 ambient 0.04 specular 0.2 roughness 0.05 }
}
texture { T_Mud }
#declare T_Rubber = texture {
  pigment { rgb <0.05, 0.05, 0.05> }
  finish { diffuse 0.6 ambient 0.04 }
}
texture { T_Mud } texture { T_MudSnow }
#declare T_Track = texture {
  pigment {
    gradient x
    color_map { [0.0 rgb 0.05] [0.5 rgb 0.085] [0.6 rgb <0.20, 0.19, 0.17>] [0.7 rgb 0.06] [1.0 rgb 0.05] }
    scale 0.17
  }
  normal { gradient x 1.5 slope_map { [0 <0,1>] [0.5 <1,0>] [1 <0,-1>] } scale 0.17 }
  finish { diffuse 0.7 ambient 0.05 specular 0.1 }
}
texture {
  pigment {
    granite turbulence 0.4 scale 0.4
    color_map { [0 rgbt <0.075, 0.060, 0.045, 0.1>] [0.5 rgbt <0.06, 0.05, 0.04, 0.5>] [1 rgbt 1] }
  }
  finish { diffuse 0.7 ambient 0.05 }
}
texture { T_MudSnow }
#declare T_Snow = texture {
  pigment { granite scale 0.5 color_map { [0 rgb <0.80, 0.82, 0.86>] [1 rgb <0.70, 0.73, 0.79>] } }
  normal { average normal_map { [1 bumps 0.5 scale 0.12] [1 granite 0.25 scale 0.05] } }
  finish { diffuse 0.82 ambient 0.15 specular 0.05 roughness 0.2 }
}
#declare T_Bark = texture {
  pigment { rgb <0.05, 0.045, 0.04> }
  finish { diffuse 0.6 ambient 0.05 }
}
#else
#declare T_Armour = texture { pigment { rgb 0 } finish { ambient 0 emission 0 diffuse 0 } }
#declare T_ArmourSnow = T_Armour
#declare T_Barrel = T_Armour
#declare T_Steel = T_Armour
#declare T_Rubber = T_Armour
#declare T_Track = T_Armour
#declare T_Snow = T_Armour
#declare T_Bark = texture { pigment { rgb 1 } finish { ambient 0 emission 1 diffuse 0 } }
#end

// ---------------------------------------------------------------- vehicle
#declare HullHalfW = 1.65; // [m]

// Built in place so the mud and snow on the wheels follow the hull's height
#macro RoadWheel(X, Z)
  union {
    cylinder { <X, 0.42, Z - 0.16>, <X, 0.42, Z + 0.16>, 0.36 texture { T_Rubber } }
    cylinder { <X, 0.42, Z - 0.18>, <X, 0.42, Z + 0.18>, 0.28 texture { T_Armour } }
    cylinder { <X, 0.42, Z - 0.22>, <X, 0.42, Z + 0.22>, 0.09 texture { T_Steel } }
  }
#end

#macro TrackSide(Z)
  union {
    // Track loop: upper and lower runs and the curves round sprocket and idler
    difference {
      union {
        box { <-4.5, 0.02, -0.33>, <4.3, 1.02, 0.33> }
        cylinder { <-4.5, 0.62, -0.33>, <-4.5, 0.62, 0.33>, 0.42 }
        cylinder { <4.3, 0.72, -0.33>, <4.3, 0.72, 0.33>, 0.42 }
      }
      box { <-4.5, 0.12, -0.4>, <4.3, 0.92, 0.4> }
      cylinder { <-4.5, 0.62, -0.4>, <-4.5, 0.62, 0.4>, 0.32 }
      cylinder { <4.3, 0.72, -0.4>, <4.3, 0.72, 0.4>, 0.32 }
      texture { T_Track }
    }
    #for (I, 0, 6)
      RoadWheel(-3.6 + I * 1.2, -0.18)
      RoadWheel(-3.6 + I * 1.2, 0.18)
    #end
    // Drive sprocket and idler
    cylinder { <4.3, 0.72, -0.3>, <4.3, 0.72, 0.3>, 0.33 texture { T_Steel } }
    cylinder { <-4.5, 0.62, -0.3>, <-4.5, 0.62, 0.3>, 0.31 texture { T_Steel } }
    // Return rollers
    #for (I, 0, 3)
      cylinder { <-2.6 + I * 1.8, 0.86, -0.2>, <-2.6 + I * 1.8, 0.86, 0.2>, 0.09 texture { T_Steel } }
    #end
    translate z * Z
  }
#end

#declare Hull = union {
  // Lower hull between the tracks and the wide upper hull over them
  box { <-4.6, 0.45, -1.1>, <4.4, 1.3, 1.1> }
  intersection {
    box { <-4.8, 1.1, -HullHalfW>, <4.9, 1.95, HullHalfW> }
    // Sloped glacis at the front
    plane { <1, 1.1, 0>, 0 translate x * 6.0 }
    plane { <-1, 0.6, 0>, 0 translate x * -5.4 }
  }
  // Fenders over the tracks and their skirt edge
  box { <-4.9, 1.08, -HullHalfW - 0.05>, <5.0, 1.14, HullHalfW + 0.05> }
  // Stowage boxes and the spade at the rear
  box { <-4.2, 1.95, -1.6>, <-2.6, 2.35, -0.9> }
  box { <-4.2, 1.95, 0.9>, <-2.6, 2.35, 1.6> }
  box { <-5.1, 0.4, -1.2>, <-4.8, 1.5, 1.2> rotate z * -12 translate <0.15, 0, 0> }
  // Headlights and tow hooks at the front
  cylinder { <4.5, 1.55, -1.3>, <4.7, 1.55, -1.3>, 0.1 }
  cylinder { <4.5, 1.55, 1.3>, <4.7, 1.55, 1.3>, 0.1 }
  texture { T_ArmourSnow }
}

#declare Casemate = union {
  intersection {
    box { <-2.6, 1.9, -1.55>, <1.6, 3.35, 1.55> }
    plane { <1, 0.9, 0>, 0 translate <1.6, 2.5, 0> }
    plane { <-1, 0.35, 0>, 0 translate <-2.6, 2.6, 0> }
    plane { <0, 0.45, -1>, 0 translate <0, 2.6, -1.55> }
    plane { <0, 0.45, 1>, 0 translate <0, 2.6, 1.55> }
  }
  // Commander's cupola with a machine-gun mount and an antenna
  cylinder { <-1.6, 3.3, -0.8>, <-1.6, 3.65, -0.8>, 0.42 }
  cylinder { <-1.6, 3.6, -0.8>, <-1.6, 3.75, -0.8>, 0.3 }
  cylinder { <-1.6, 3.85, -0.8>, <-0.7, 3.95, -0.8>, 0.035 texture { T_Steel } }
  cylinder { <-2.3, 3.3, 1.1>, <-2.45, 7.2, 1.1>, 0.022 texture { T_Steel } }
  // Periscope blocks
  box { <-0.6, 3.3, 0.3>, <-0.2, 3.5, 0.8> }
  texture { T_ArmourSnow }
}

// Barrel along +x from the trunnions: mantlet, cradle with recoil cylinders,
// tube with a fume extractor and a double-baffle muzzle brake.
#declare Gun = union {
  box { <-0.3, -0.55, -0.65>, <0.55, 0.55, 0.65> }
  cylinder { <0.2, 0, 0>, <2.3, 0, 0>, 0.36 }
  cylinder { <0.3, 0.42, -0.2>, <2.5, 0.42, -0.2>, 0.13 }
  cylinder { <0.3, 0.42, 0.2>, <2.5, 0.42, 0.2>, 0.13 }
  cone { <2.2, 0, 0>, 0.27, <BarrelLen, 0, 0>, 0.2 }
  cylinder { <4.6, 0, 0>, <5.6, 0, 0>, 0.25 }
  cone { <4.4, 0, 0>, 0.2, <4.6, 0, 0>, 0.25 }
  cone { <5.6, 0, 0>, 0.25, <5.8, 0, 0>, 0.19 }
  difference {
    union {
      box { <BarrelLen, -0.28, -0.3>, <BarrelLen + 0.75, 0.28, 0.3> }
      cylinder { <BarrelLen - 0.1, 0, 0>, <BarrelLen + 0.05, 0, 0>, 0.24 }
    }
    box { <BarrelLen + 0.15, -0.2, -0.4>, <BarrelLen + 0.3, 0.2, 0.4> }
    box { <BarrelLen + 0.42, -0.2, -0.4>, <BarrelLen + 0.57, 0.2, 0.4> }
    cylinder { <BarrelLen - 0.2, 0, 0>, <BarrelLen + 1, 0, 0>, 0.1 }
  }
  texture { T_Barrel }
  rotate z * Elevation
  translate Trunnion
}

// Kit strapped to the hull side: an unditching log, a tow cable and tool boxes
#declare Stowage = union {
  cylinder { <-4.3, 1.72, -1.72>, <-1.2, 1.72, -1.72>, 0.13 texture { T_Bark } }
  cylinder { <-0.9, 1.5, -1.68>, <3.6, 1.5, -1.68>, 0.035 texture { T_Steel } }
  cylinder { <-0.9, 1.4, -1.68>, <3.6, 1.4, -1.68>, 0.035 texture { T_Steel } }
  box { <-0.5, 1.14, -1.7>, <0.6, 1.45, -1.45> texture { T_ArmourSnow } }
  box { <1.0, 1.14, -1.7>, <1.9, 1.40, -1.45> texture { T_ArmourSnow } }
  #for (I, 0, 17)
    sphere { <-4.6 + I * 0.55, 1.11, -HullHalfW - 0.06>, 0.03 texture { T_Steel } }
  #end
}

// Loose snow pushed up against both tracks where they have sunk in
#declare BermSeed = seed(77);
#declare Berms = union {
  #for (I, 0, 44)
    #local X = -5.0 + I * 0.23;
    sphere { 0, 1 scale <0.34 + 0.2 * rand(BermSeed), 0.16 + 0.12 * rand(BermSeed), 0.22>
      translate <X, 0.12, -HullHalfW - 0.08 + 0.1 * rand(BermSeed)> }
    sphere { 0, 1 scale <0.34 + 0.2 * rand(BermSeed), 0.16 + 0.12 * rand(BermSeed), 0.22>
      translate <X, 0.12, HullHalfW + 0.08 - 0.1 * rand(BermSeed)> }
  #end
  texture { T_Snow }
}

#declare Vehicle = union {
  object { Stowage }
  object { Berms }
  object { Hull }
  object { Casemate }
  object { Gun }
  TrackSide(-(HullHalfW - 0.3))
  TrackSide(HullHalfW - 0.3)
  // Sunk a little into the snow, turned slightly towards the camera
  translate y * -0.12
  rotate y * -8
}
object { Vehicle }

// ---------------------------------------------------------------- ground
// Ground coordinates turned into the vehicle's own frame (it stands turned
// 8 degrees about y)
#declare CosV = cos(radians(8));
#declare SinV = sin(radians(8));
#declare F_VX = function(x, z) { x * CosV + z * SinV }
#declare F_VZ = function(x, z) { z * CosV - x * SinV }
#declare RutHalfW = 0.36; // [m] half width of a track rut
#declare PadPitch = 0.17; // [m] track pad pitch pressed into the rut floor
// Across a rut at distance U [m] from its centre line: 1 on the flat floor
// falling to 0 at the walls, and the ridge of loose snow pushed out beside it.
#declare F_Rut = function(u) { max(0, 1 - pow(u / RutHalfW, 4)) }
#declare F_Berm = function(u) { exp(-pow((abs(u) - RutHalfW * 1.2) / 0.2, 2)) }
#declare F_Pads = function(s) { 0.5 + 0.5 * cos(2 * pi * s / PadPitch) }
// One rut with pads along S [m]
#declare F_OneRut = function(u, s) { -0.30 * F_Rut(u) * (1 + 0.12 * F_Pads(s)) + 0.12 * F_Berm(u) }
// The vehicle's own ruts behind it and a second pair crossing the foreground
// diagonally; the snow height relative to the undisturbed surface, shifted
// into 0..1 for use as a pattern.
#declare RutSlope = 0.25;
#declare RutNorm = 1 / sqrt(1 + RutSlope * RutSlope);
#declare F_Cross = function(x, z, c) { F_OneRut((z + RutSlope * x + c) * RutNorm, (x - RutSlope * z) * RutNorm) }
#declare F_Own = function(xv, zv) {
  select(xv + 4.9, F_OneRut(zv + 1.35, xv) + F_OneRut(zv - 1.35, xv), 0)
}
#declare F_Snow = function(x, y, z) {
  0.55 + F_Own(F_VX(x, z), F_VZ(x, z))
  + F_Cross(x + 0.5 * (f_noise3d(x * 0.08, 0, z * 0.08) - 0.5), z, 11.5)
  + F_Cross(x + 0.5 * (f_noise3d(x * 0.08, 0, z * 0.08) - 0.5), z, 14.8)
  + 0.05 * (f_noise3d(x * 3, 0, z * 3) - 0.5)
}
// How deep into a rut a point is, for colouring the packed snow
#declare F_Depth = function(x, y, z) { min(1, max(0, (0.55 - F_Snow(x, y, z)) / 0.3)) }
// Darkening close round the tracks where the hull shuts out the sky
#declare F_Contact = function(xv, zv) {
  exp(-sqrt(pow(max(0, abs(xv + 0.1) - 4.9), 2) + pow(max(0, abs(zv) - 1.75), 2)) / 0.45)
}

#if (MASK = 0)
plane {
  y, 0
  texture {
    pigment {
      function { F_Depth(x, y, z) }
      color_map {
        [0.0 rgb <0.80, 0.82, 0.86>]
        [0.3 rgb <0.70, 0.73, 0.80>]
        [1.0 rgb <0.52, 0.56, 0.65>]
      }
    }
    normal {
      average
      normal_map {
        [2.2 function { F_Snow(x, y, z) } 10 accuracy 0.015]
        [1 bumps 0.3 scale <3, 1, 2>]
        [1 wrinkles 0.25 scale <9, 1, 5>]
        [0.6 granite 0.15 scale 0.06]
      }
    }
    finish { diffuse 0.82 ambient 0.16 specular 0.06 roughness 0.2 brilliance 0.9 }
  }
  texture {
    pigment {
      function { F_Contact(F_VX(x, z), F_VZ(x, z)) }
      color_map { [0 rgbt <0.32, 0.36, 0.46, 1>] [1 rgbt <0.32, 0.36, 0.46, 0.35>] }
    }
    finish { diffuse 0.8 ambient 0.1 }
  }
}
#else
// The mask fades from black near the vehicle to white at the tree line.
plane {
  y, 0
  texture {
    pigment {
      function { min(1, max(0, (sqrt((x - 5.5) * (x - 5.5) + (z + 25) * (z + 25)) - 45) / 200)) }
      color_map { [0 rgb 0] [1 rgb 1] }
    }
    finish { ambient 0 emission 1 diffuse 0 }
  }
}
#end

// ---------------------------------------------------------------- tree line
#declare TreeSeed = seed(1941);

#macro Branch(P, Dir, Len, R, Depth)
  cone { P, R, P + Dir * Len, R * 0.72 }
  #if (Depth > 0)
    #local N = 2 + (rand(TreeSeed) > 0.55);
    #for (K, 1, N)
      #local D = vnormalize(Dir + <rand(TreeSeed) - 0.5, 0.25 + 0.4 * rand(TreeSeed), rand(TreeSeed) - 0.5> * 1.3);
      Branch(P + Dir * Len * (0.75 + 0.25 * rand(TreeSeed)), D, Len * (0.66 + 0.12 * rand(TreeSeed)), R * 0.62, Depth - 1)
    #end
  #end
#end

#macro Tree(Pos, H)
  union {
    Branch(<0, 0, 0>, <0, 1, 0>, H * 0.36, H * 0.03, 5)
    translate Pos
  }
#end

#declare Trees = union {
  #for (I, 0, 330)
    #local X = -170 + I * 1.15 + rand(TreeSeed) * 3;
    #local Z = 210 + rand(TreeSeed) * 80;
    Tree(<X, -0.5, Z>, 15 + rand(TreeSeed) * 12)
  #end
  texture { T_Bark }
}
object { Trees }

// Dense undergrowth along the foot of the tree line
#if (MASK = 0)
box {
  <-300, -1, 225>, <300, 5, 420>
  texture {
    pigment {
      bozo turbulence 1 scale <4, 1.5, 4>
      color_map { [0.0 rgbt <0.16,0.16,0.16,0.0>] [0.5 rgbt <0.3,0.3,0.31,0.3>] [0.8 rgbt 1] [1 rgbt 1] }
    }
    finish { ambient 0.15 diffuse 0.6 }
  }
  hollow
}
#end

// ---------------------------------------------------------------- the shot
#if (MASK = 0)
// The smoke carries its own shading rather than scattering light, which costs
// a fraction of shadowed scattering media: it is lighter where little smoke
// lies between it and the bright sky above, darker and browner underneath,
// and glows orange close to the muzzle. Its puffs are summed into one density
// function inside a single container, then warped and eroded by noise so the
// billows break up into wisps at their edges.
#declare SmokeSeed = seed(203);
#declare NPuffs = 50;
#declare PuffC = array[NPuffs];
#declare PuffR = array[NPuffs];
#declare Side = <-BarrelDir.y, BarrelDir.x, 0>;
// The main billow, carried forward from the muzzle brake and rising out of
// the top of the frame, growing as it goes
#for (I, 0, 29)
  #local T = I / 29;
  #declare PuffR[I] = 0.6 + 2.3 * T + 0.6 * rand(SmokeSeed);
  #declare PuffC[I] = Muzzle + BarrelDir * (0.5 + 4.2 * T) + y * (5.5 * T * T + 0.6 * T)
    + <rand(SmokeSeed) - 0.5, rand(SmokeSeed) - 0.5, rand(SmokeSeed) - 0.5> * <1.6, 1.4, 2.4> * (0.4 + PuffR[I]);
#end
// Jets from the baffles of the muzzle brake, blown out sideways and back
#for (I, 30, 41)
  #local S = (mod(I, 2) * 2 - 1);
  #local K = rand(SmokeSeed);
  #declare PuffR[I] = 0.45 + 0.6 * K;
  #declare PuffC[I] = Muzzle - BarrelDir * (0.2 + 1.2 * K) + z * S * (0.5 + 2.0 * K)
    + Side * (rand(SmokeSeed) - 0.5) * 1.4 + y * (0.8 * K);
#end
// Older, drifting smoke high up
#for (I, 42, NPuffs - 1)
  #declare PuffR[I] = 1.2 + 1.1 * rand(SmokeSeed);
  #declare PuffC[I] = Muzzle + <-3 + 7 * rand(SmokeSeed), 3.5 + 4.5 * rand(SmokeSeed), -2 + 4 * rand(SmokeSeed)>;
#end

// Function bodies need literal numbers, so the sum of the puffs is spelt out.
#include "strings.inc"
#macro PuffSumAt(Dx, Dy, Dz, First, Last, Step)
  #local Sum = "";
  #for (I, First, Last, Step)
    #local Sum = concat(Sum,
      "max(0, 1 - (pow(x - (", str(PuffC[I].x - Dx, 0, 3), "), 2) + pow(y - (", str(PuffC[I].y - Dy, 0, 3),
      "), 2) + pow(z - (", str(PuffC[I].z - Dz, 0, 3), "), 2)) / ", str(PuffR[I] * PuffR[I], 0, 3), ") + ");
  #end
  concat(Sum, "0")
#end
#declare F_Puffs = function { Parse_String(PuffSumAt(0, 0, 0, 0, NPuffs - 1, 1)) }
// For the shading only the rough envelope of the cloud counts: a few of the
// larger puffs looked at from 1.4 m further towards the bright sky.
#declare SkyDir = vnormalize(<-0.35, 1, -0.45>) * 1.4;
#declare F_PuffsSky = function { Parse_String(PuffSumAt(SkyDir.x, SkyDir.y, SkyDir.z, 1, NPuffs - 1, 3)) }
#declare F_Smoke = function {
  F_Puffs(x + 1.2 * (f_noise3d(x * 0.6, y * 0.6, z * 0.6) - 0.5) + 0.5 * (f_noise3d(x * 1.9, y * 1.9, z * 1.9) - 0.5),
          y + 1.2 * (f_noise3d(x * 0.6 + 31, y * 0.6, z * 0.6) - 0.5) + 0.5 * (f_noise3d(x * 1.9 + 17, y * 1.9, z * 1.9) - 0.5),
          z + 0.9 * (f_noise3d(x * 0.6, y * 0.6 + 13, z * 0.6) - 0.5))
  - 0.45 * f_noise3d(x * 3.3, y * 3.3, z * 3.3) - 0.25 * f_noise3d(x * 7.5, y * 7.5, z * 7.5)
}
#declare F_SmokeDensity = function { min(1, max(0, (F_Smoke(x, y, z) + 0.05) / 0.4)) }
#declare F_Lit = function { 1 / (1 + 2.2 * F_PuffsSky(x, y, z)) }
#declare MuzzleX = Muzzle.x;
#declare MuzzleZ = Muzzle.z;
#declare F_Glow = function { exp(-(pow(x - MuzzleX, 2) + pow(y - MuzzleY, 2) + pow(z - MuzzleZ, 2)) / 0.35) }
box {
  Muzzle + <-5.5, -3.0, -4.5>, Muzzle + <9, 10, 5>
  hollow
  pigment { rgbt 1 }
  interior {
    media {
      method 3 intervals 1 samples 3 aa_level 1
      absorption rgb <3.3, 3.4, 3.5>
      density { function { F_SmokeDensity(x, y, z) } }
    }
    media {
      method 3 intervals 1 samples 3 aa_level 1
      emission rgb 1.0
      density { function { F_SmokeDensity(x, y, z) } }
      density {
        function { F_Lit(x, y, z) * min(1, max(0.3, (y - MuzzleY + 3) / 7)) }
        color_map { [0 rgb <0.07, 0.062, 0.055>] [0.5 rgb <0.20, 0.195, 0.19>] [1 rgb <0.47, 0.48, 0.51>] }
      }
      density {
        function { min(1, F_Glow(x, y, z)) }
        color_map { [0 rgb 1] [1 rgb <3.2, 1.5, 0.55>] }
      }
    }
  }
}
// Fireball of the muzzle flash: small, yellow at the core, mostly swallowed
// by its own smoke
sphere {
  0, 1
  hollow
  pigment { rgbt 1 }
  interior {
    media {
      method 3 intervals 1 samples 10
      emission rgb <1.0, 0.45, 0.1> * 7
      density {
        spherical
        turbulence 0.35 octaves 4
        density_map { [0 rgb 0] [0.4 rgb 0] [0.7 rgb <0.6, 0.45, 0.3>] [1 rgb <2, 1.8, 1.4>] }
      }
    }
  }
  scale <0.7, 0.38, 0.38>
  rotate z * Elevation
  translate Muzzle + BarrelDir * 0.7
}
// Snow dust thrown up by the blast along the ground in front of the vehicle:
// low, wide billows of powder with a ragged top, thinning out sideways.
#declare F_Dust = function {
  max(0, 1 - (pow((x - 9.5) / 6.5, 2) + pow(y / (1.4 + 1.2 * f_noise3d(x * 0.35, 0, z * 0.35)), 2) + pow((z - 2) / 5, 2)))
  * (0.2 + 1.6 * f_noise3d(x * 0.9 + 0.3 * y, y * 1.3, z * 0.9))
  + 0.35 * (f_noise3d(x * 3.5, y * 3.5, z * 3.5) - 0.5)
}
box {
  <2.5, -0.1, -3.2>, <16.5, 3.2, 7.2>
  hollow
  pigment { rgbt 1 }
  interior {
    media {
      method 3 intervals 1 samples 5
      absorption rgb 1.3
      emission rgb <0.80, 0.82, 0.86> * 0.95
      density { function { min(1, max(0, (F_Dust(x, y, z) - 0.15) / 0.6)) } }
    }
  }
}
#end
