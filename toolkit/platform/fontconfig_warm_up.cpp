// SPDX-License-Identifier: GPL-3.0-or-later
// FontconfigWarmUp: the lab's own fontconfig configuration, made on a thread of its own.
#include "toolkit/platform/fontconfig_warm_up.h"

#include <QResource>
#include <QString>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fcfreetype.h>  // after both: it declares nothing of its own for them

#include <array>
#include <mutex>

namespace toolkit {

namespace {

// The faces the window, its message boxes and the entry's menu draw with, and the file each comes in: the
// window's fonts name "Arial" (and "MS Sans Serif", which the application object maps to it) and "Times New
// Roman", upright and italic; nothing is bold.
struct LabFace {
    const char* Family;
    const char* Style;
    const char* File;
};
constexpr std::array kLabFaces{
    LabFace{"Liberation Sans", "Regular", "LiberationSans-Regular.ttf"},
    LabFace{"Liberation Serif", "Regular", "LiberationSerif-Regular.ttf"},
    LabFace{"Liberation Serif", "Italic", "LiberationSerif-Italic.ttf"},
};
// Where a build with the faces compiled in keeps them (cmake/BundledFaces.cmake), uncompressed so that they are
// read in place. Qt's font engine opens a face whose file name is a resource path through its resource system.
constexpr char kBundledFolder[] = ":/lab-faces/";

// The families the window's fonts and Qt's defaults ask for, each to the face whose metrics it was designed with,
// and the rendering Debian's own configuration gives those faces (slight hinting, greyscale antialiasing), so
// that the window looks the same on every machine. The rest (hinting on, no autohinter, embedded bitmaps) is
// fontconfig's built-in default.
constexpr char kLabRules[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <alias binding="same"><family>Arial</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="same"><family>MS Sans Serif</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="same"><family>Sans Serif</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="same"><family>sans-serif</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="same"><family>Times New Roman</family><prefer><family>Liberation Serif</family></prefer></alias>
  <alias binding="same"><family>Serif</family><prefer><family>Liberation Serif</family></prefer></alias>
  <alias binding="same"><family>serif</family><prefer><family>Liberation Serif</family></prefer></alias>
  <match target="pattern">
    <edit name="antialias" mode="append"><bool>true</bool></edit>
    <edit name="hintstyle" mode="append"><const>hintslight</const></edit>
    <edit name="lcdfilter" mode="append"><const>lcddefault</const></edit>
  </match>
</fontconfig>
)";

const FcChar8* Text(const char* text)
{
    return reinterpret_cast<const FcChar8*>(text);
}

// The face as compiled into the program, described by fontconfig itself; nullptr when the build has no faces.
FcPattern* BundledFace(FT_Library library, const LabFace& face)
{
    const QString path = QLatin1String(kBundledFolder) + QLatin1String(face.File);
    const QResource resource(path);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return nullptr;
    FT_Face loaded = nullptr;
    if (FT_New_Memory_Face(library, resource.data(), static_cast<FT_Long>(resource.size()), 0, &loaded) != 0)
        return nullptr;
    FcPattern* pattern = FcFreeTypeQueryFace(loaded, Text(path.toUtf8().constData()), 0, nullptr);
    FT_Done_Face(loaded);
    return pattern;
}

// The installed face that the machine's fontconfig gives for the face's family and style, as its caches hold it;
// nullptr when none carries that family and style.
FcPattern* InstalledFace(const LabFace& face)
{
    FcPattern* wanted = FcPatternCreate();
    FcPatternAddString(wanted, FC_FAMILY, Text(face.Family));
    FcPatternAddString(wanted, FC_STYLE, Text(face.Style));
    FcFontSet* candidates = FcFontList(nullptr, wanted, nullptr);
    FcPattern* chosen = nullptr;
    if (candidates && candidates->nfont > 0) {
        // Two packages may both carry the family (Liberation 1 and 2): the one fontconfig's own match prefers.
        FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
        FcDefaultSubstitute(wanted);
        FcResult result = FcResultNoMatch;
        FcPattern* best = FcFontSetMatch(nullptr, &candidates, 1, wanted, &result);
        FcChar8* bestFile = nullptr;
        if (best && FcPatternGetString(best, FC_FILE, 0, &bestFile) == FcResultMatch) {
            for (int index = 0; index < candidates->nfont && !chosen; ++index) {
                FcChar8* file = nullptr;
                if (FcPatternGetString(candidates->fonts[index], FC_FILE, 0, &file) == FcResultMatch &&
                    FcStrCmp(file, bestFile) == 0)
                    chosen = FcPatternDuplicate(candidates->fonts[index]);
            }
        }
        if (best)
            FcPatternDestroy(best);
    }
    if (candidates)
        FcFontSetDestroy(candidates);
    FcPatternDestroy(wanted);
    return chosen;
}

// Every lab face, compiled in where the build has it, installed otherwise; all null when one is missing from
// both.
std::array<FcPattern*, kLabFaces.size()> FindLabFaces()
{
    std::array<FcPattern*, kLabFaces.size()> found{};
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0) {
        for (std::size_t index = 0; index < kLabFaces.size(); ++index)
            found[index] = BundledFace(library, kLabFaces[index]);
        FT_Done_FreeType(library);
    }
    for (std::size_t index = 0; index < kLabFaces.size(); ++index) {
        if (!found[index])
            found[index] = InstalledFace(kLabFaces[index]);
        if (!found[index]) {
            for (FcPattern*& pattern : found) {
                if (pattern)
                    FcPatternDestroy(pattern);
                pattern = nullptr;
            }
            break;
        }
    }
    return found;
}

void MakeLabConfigurationCurrent()
{
    const auto faces = FindLabFaces();
    if (!faces.front())
        return;
    FcConfig* config = FcConfigCreate();
    // Its font set is only ever these faces: no rescan may replace it by the machine's.
    if (config && FcConfigParseAndLoadFromMemory(config, Text(kLabRules), FcTrue) &&
        FcConfigSetRescanInterval(config, 0) && FcConfigBuildFonts(config)) {
        FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
        for (FcPattern* face : faces)
            FcFontSetAdd(fonts, face);
        // From here fontconfig holds the configuration as current, as it holds the one it loads itself; where
        // it refuses it, the faces go with it.
        FcConfigSetCurrent(config);
        FcConfigDestroy(config);
        return;
    }
    for (FcPattern* face : faces)
        FcPatternDestroy(face);
    if (config)
        FcConfigDestroy(config);
}

}  // namespace

void UseLabFaces()
{
    static std::once_flag made;
    std::call_once(made, MakeLabConfigurationCurrent);
}

FontconfigWarmUp::FontconfigWarmUp() : thread_([] { UseLabFaces(); }) {}

FontconfigWarmUp::~FontconfigWarmUp()
{
    Finish();
}

void FontconfigWarmUp::Finish()
{
    if (thread_.joinable())
        thread_.join();
}

}  // namespace toolkit
