// Scene of the title photograph: a heavy tracked self-propelled gun firing
// across a snowy field on an overcast winter day, its barrel raised 45 degrees.
// Rendered by render.sh; with MASK declared it renders the depth mask used to
// soften the distant tree line instead of the photograph itself.

#version 3.7;
#include "colors.inc"

#ifndef (MASK) #declare MASK = 0; #end

global_settings {
  assumed_gamma 1.0
  max_trace_level 12
  ambient_light rgb <0.9, 0.92, 1.0>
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
  location <4.0, 1.6, -21>
  look_at <2.2, 4.6, 0>
  right x * 4 / 3
  angle 47
}

// Overcast light: a broad dim sun behind the cloud, a soft sky fill from above
// and the orange flash of the shot lighting the smoke around the muzzle.
#if (MASK = 0)
light_source {
  <-300, 420, -260>
  color rgb <0.95, 0.95, 0.98> * 1.05
  area_light <60, 0, 0>, <0, 0, 60>, 5, 5
  adaptive 1
  circular orient
  media_interaction off
  media_attenuation off
}
light_source { <100, 600, -400> color rgb <0.55, 0.58, 0.65> shadowless media_interaction off }
light_source {
  Muzzle + BarrelDir * 0.8
  color rgb <1.0, 0.55, 0.22> * 3
  fade_distance 3 fade_power 2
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
#declare T_Armour = texture {
  pigment {
    granite turbulence 0.4 scale 0.6
    color_map {
      [0.0 rgb <0.060, 0.068, 0.045>]
      [0.6 rgb <0.050, 0.058, 0.040>]
      [1.0 rgb <0.085, 0.088, 0.070>]
    }
  }
  normal { dents 0.15 scale 0.08 }
  finish { diffuse 0.75 ambient 0.06 specular 0.08 roughness 0.08 }
}
// Snow lying on the horizontal armour plates
#declare T_ArmourSnow = texture { T_Armour }
texture {
  pigment {
    slope { y }
    turbulence 0.15
    color_map { [0.0 rgbt 1] [0.82 rgbt 1] [0.9 rgbt <0.9, 0.92, 0.95, 0.3>] [1.0 rgb <0.9, 0.92, 0.95>] }
  }
  finish { diffuse 0.8 ambient 0.12 }
}
#declare T_Steel = texture {
  pigment { rgb <0.08, 0.08, 0.07> }
  finish { diffuse 0.6 ambient 0.04 specular 0.2 roughness 0.05 }
}
#declare T_Rubber = texture {
  pigment { rgb <0.06, 0.06, 0.06> }
  finish { diffuse 0.6 ambient 0.04 }
}
#declare T_Track = texture {
  pigment {
    gradient x
    color_map { [0.0 rgb 0.05] [0.5 rgb 0.10] [0.6 rgb <0.55,0.56,0.58>] [0.7 rgb 0.07] [1.0 rgb 0.05] }
    scale 0.17
  }
  normal { gradient x 1.5 slope_map { [0 <0,1>] [0.5 <1,0>] [1 <0,-1>] } scale 0.17 }
  finish { diffuse 0.7 ambient 0.05 specular 0.15 }
}
#declare T_Bark = texture {
  pigment { rgb <0.05, 0.045, 0.04> }
  finish { diffuse 0.6 ambient 0.05 }
}
#else
#declare T_Armour = texture { pigment { rgb 0 } finish { ambient 0 emission 0 diffuse 0 } }
#declare T_ArmourSnow = T_Armour
#declare T_Steel = T_Armour
#declare T_Rubber = T_Armour
#declare T_Track = T_Armour
#declare T_Bark = texture { pigment { rgb 1 } finish { ambient 0 emission 1 diffuse 0 } }
#end

// ---------------------------------------------------------------- vehicle
#declare HullHalfW = 1.65; // [m]

#macro RoadWheel(X, Z)
  union {
    cylinder { <0, 0, -0.16>, <0, 0, 0.16>, 0.36 texture { T_Rubber } }
    cylinder { <0, 0, -0.18>, <0, 0, 0.18>, 0.28 texture { T_Armour } }
    cylinder { <0, 0, -0.22>, <0, 0, 0.22>, 0.09 texture { T_Steel } }
    translate <X, 0.42, Z>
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
  texture { T_Armour }
  rotate z * Elevation
  translate Trunnion
}

#declare Vehicle = union {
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
#declare RutZ1 = -1.35; // [m] left-track rut centre behind the vehicle
#declare RutZ2 = 1.35;  // [m]
#declare RutHalfW = 0.34; // [m]
// Groove depth profile across the vehicle's own ruts and a second set of
// tracks crossing the foreground diagonally.
#declare F_Rut = function(u) { max(0, 1 - pow(u / RutHalfW, 4)) }
#declare F_Ruts = function(x, y, z) {
  select(x - 0.5, max(F_Rut(z - RutZ1), F_Rut(z - RutZ2)), 0)
  + max(F_Rut((z + 0.3 * x + 9) * 0.95), F_Rut((z + 0.3 * x + 12.2) * 0.95))
}

#if (MASK = 0)
plane {
  y, 0
  texture {
    pigment {
      function { F_Ruts(x, y, z) }
      color_map {
        [0.0 rgb <0.78, 0.80, 0.84>]
        [0.4 rgb <0.70, 0.72, 0.77>]
        [1.0 rgb <0.55, 0.57, 0.63>]
      }
      warp { turbulence 0.15 }
      scale 1
    }
    normal {
      average
      normal_map {
        [1 bumps 0.35 scale <3, 1, 2>]
        [1 function { F_Ruts(x, y, z) } 2.5]
        [1 gradient x 0.8 slope_map { [0 <0,1>] [0.5 <1,0>] [1 <0,-1>] } scale 0.17
            warp { turbulence 0.01 } ]
        [1 granite 0.2 scale 0.06]
      }
    }
    finish { diffuse 0.82 ambient 0.16 specular 0.06 roughness 0.2 brilliance 0.9 }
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
// The smoke carries its own shading: it glows brighter where it faces the
// sky and darker underneath, which looks like lit smoke at a small fraction
// of the cost of scattering media with shadow rays. Its puffs are summed into
// one density function inside a single container.
#include "functions.inc"
#declare SmokeSeed = seed(203);
#declare NPuffs = 28;
#declare PuffC = array[NPuffs];
#declare PuffR = array[NPuffs];
// A billowing cloud carried forward from the muzzle brake and rising out of
// the top of the frame, with small puffs from the baffles beside the muzzle
#for (I, 0, 15)
  #declare PuffC[I] = Muzzle + BarrelDir * (0.3 + I * 0.35 + 0.6 * rand(SmokeSeed))
    + <-1.0 + 2.0 * rand(SmokeSeed), -0.3 + 0.25 * I + 1.2 * rand(SmokeSeed), -1.5 + 3 * rand(SmokeSeed)>;
  #declare PuffR[I] = 1.0 + 0.1 * I + 0.8 * rand(SmokeSeed);
#end
#for (I, 24, NPuffs - 1)
  #declare PuffC[I] = Muzzle + <-2.5 + 4 * rand(SmokeSeed), 3 + 3 * rand(SmokeSeed), -1 + 2 * rand(SmokeSeed)>;
  #declare PuffR[I] = 1.8 + 0.8 * rand(SmokeSeed);
#end
#for (I, 16, 23)
  #declare PuffC[I] = Muzzle + <-1.6 + 3.2 * rand(SmokeSeed), -1.2 + 2.4 * rand(SmokeSeed), -1.5 + 3 * rand(SmokeSeed)>;
  #declare PuffR[I] = 0.6 + 0.6 * rand(SmokeSeed);
#end

// The sum of the puffs is spelt out with literal centres and radii, which is
// what a function body needs.
#include "strings.inc"
#declare PuffSum = "";
#for (I, 0, NPuffs - 1)
  #declare PuffSum = concat(PuffSum,
    "max(0, 1 - (pow(x - (", str(PuffC[I].x, 0, 4), "), 2) + pow(y - (", str(PuffC[I].y, 0, 4),
    "), 2) + pow(z - (", str(PuffC[I].z, 0, 4), "), 2)) / ", str(PuffR[I] * PuffR[I], 0, 4), ") + ");
#end
#declare F_Puffs = function { Parse_String(concat(PuffSum, "0")) }
#declare F_Smoke = function {
  F_Puffs(x + 1.1 * (f_noise3d(x * 0.7, y * 0.7, z * 0.7) - 0.5) + 0.45 * (f_noise3d(x * 2.1, y * 2.1, z * 2.1) - 0.5),
          y + 1.1 * (f_noise3d(x * 0.7 + 31, y * 0.7, z * 0.7) - 0.5) + 0.45 * (f_noise3d(x * 2.1 + 17, y * 2.1, z * 2.1) - 0.5),
          z + 0.8 * (f_noise3d(x * 0.7, y * 0.7 + 13, z * 0.7) - 0.5))
  * (0.45 + 0.8 * f_noise3d(x * 3.1, y * 3.1, z * 3.1) + 0.3 * f_noise3d(x * 7, y * 7, z * 7))
}
#declare F_SmokeDensity = function { min(1, max(0, (F_Smoke(x, y, z) - 0.08) / 0.3)) }
box {
  Muzzle + <-5.5, -2.8, -4>, Muzzle + <9, 10, 4.5>
  hollow
  pigment { rgbt 1 }
  interior {
    media {
      method 3 intervals 1 samples 6
      absorption rgb 3.2
      density { function { F_SmokeDensity(x, y, z) } }
    }
    media {
      method 3 intervals 1 samples 6
      emission rgb <0.40, 0.40, 0.42> * 0.8
      density {
        function { F_SmokeDensity(x, y, z) * min(1, max(0.22, (y - MuzzleY + 2.5) / 8)) }
      }
    }
  }
}
// Fireball of the muzzle flash
sphere {
  0, 1
  hollow
  pigment { rgbt 1 }
  interior {
    media {
      method 3
      intervals 1
      samples 12
      emission rgb <1.0, 0.30, 0.04> * 2.5
      density {
        spherical
        turbulence 0.5
        octaves 4
        density_map { [0 rgb 0] [0.35 rgb 0] [0.6 rgb 0.6] [1 rgb 1.6] }
      }
    }
  }
  scale <0.75, 0.42, 0.42>
  rotate z * Elevation
  translate Muzzle + BarrelDir * 0.7
}
// Snow dust thrown up by the blast along the ground in front of the vehicle
sphere {
  0, 1
  hollow
  pigment { rgbt 1 }
  interior {
    media {
      method 3
      intervals 1
      samples 10
      absorption rgb 0.5
      emission rgb <0.80, 0.81, 0.84> * 0.5
      density {
        spherical
        turbulence 0.9
        octaves 5
        density_map { [0 rgb 0] [0.4 rgb 0] [1 rgb 0.7] }
      }
    }
  }
  scale <6, 1.5, 4>
  translate <7.5, 0, 2.5>
}
#end
