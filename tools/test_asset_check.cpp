// SPDX-License-Identifier: GPL-3.0-or-later
// Checks the committed pictures under assets/ against the sizes, colours and pixel geometry the window
// relies on: ruler ticks under the chart's metres, the ball's cut corners, arrows meeting the chart's origin,
// the formula's boxes and bars, and the results-table JPEG.
#include <gtest/gtest.h>

#include <gif_lib.h>
#include <jpeglib.h>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
    // The ordering, by r, then g, then b, is what lets Rgb be kept in a std::set.
    auto operator<=>(const Rgb&) const = default;
};

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kMagenta{255, 0, 255};

struct Gif {
    int width = 0, height = 0;  // [px]
    bool gif89 = false;
    int frames = 0;
    int transparent = -1;  // palette index, -1 without one
    std::vector<Rgb> palette;
    std::vector<int> pixels;  // palette indices, row by row

    // With transparent at -1 every pixel is opaque, because indices are never negative. The
    // coordinates are not checked, so callers must stay inside the picture.
    bool opaque(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)] != transparent; }
    // Looks up the palette for transparent pixels as well, so a caller that wants only visible
    // colours must ask opaque() first.
    Rgb colour(int x, int y) const { return palette[static_cast<size_t>(pixels[static_cast<size_t>(y * width + x)])]; }
    // Valid only when transparent lies within the palette; the EveryGif test asserts that before
    // calling it.
    Rgb key() const { return palette[static_cast<size_t>(transparent)]; }
};

std::string AssetPath(const std::string& name)
{
    return std::string(LAB_ASSETS_DIR) + "/" + name;
}

std::optional<Gif> LoadGif(const std::string& name)
{
    const std::string path = AssetPath(name);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return std::nullopt;
    }
    // The seventh byte stays zero and ends the six characters read, so they can be compared as a
    // string.
    char version[7] = {};
    const bool headerRead = std::fread(version, 1, 6, file) == 6;
    std::fclose(file);
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (!headerRead || !gif) {
        return std::nullopt;
    }
    std::optional<Gif> result;
    // DGifSlurp decodes the whole file into SavedImages; the count is tested because entry 0 is
    // used below.
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1) {
        Gif out;
        out.width = gif->SWidth;
        out.height = gif->SHeight;
        out.gif89 = std::string(version) == "GIF89a";
        out.frames = gif->ImageCount;
        GraphicsControlBlock control{};
        // Fails when the first frame has no graphics control block, which leaves transparent at
        // -1.
        if (DGifSavedExtensionToGCB(gif, 0, &control) == GIF_OK) {
            out.transparent = control.TransparentColor;
        }
        // A frame's own map takes precedence over the global one. If neither exists the palette
        // stays empty and the picture is rejected below.
        const ColorMapObject* map =
            gif->SavedImages[0].ImageDesc.ColorMap ? gif->SavedImages[0].ImageDesc.ColorMap : gif->SColorMap;
        for (int i = 0; map && i < map->ColorCount; ++i) {
            out.palette.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
        }
        const GifImageDesc& desc = gif->SavedImages[0].ImageDesc;
        // Pixels are addressed as y * width + x over the whole screen, so a frame that is offset
        // or smaller would be read at the wrong places.
        if (desc.Left == 0 && desc.Top == 0 && desc.Width == out.width && desc.Height == out.height &&
            !out.palette.empty()) {
            const GifByteType* bits = gif->SavedImages[0].RasterBits;
            // Copied out because DGifCloseFile below frees the raster.
            out.pixels.assign(bits, bits + out.width * out.height);
            result = out;
        }
    }
    DGifCloseFile(gif, &code);
    return result;
}

Gif MustLoad(const std::string& name)
{
    // A failed load is recorded and gives an empty Gif, since ASSERT macros cannot be used in a
    // function that returns a value. Tests must therefore check pixels before indexing into them.
    std::optional<Gif> gif = LoadGif(name);
    if (!gif) {
        ADD_FAILURE() << name << " cannot be read as a full-frame GIF";
        return {};
    }
    return *gif;
}

struct Box {
    int left, top, right, bottom;  // inclusive [px]
    bool operator==(const Box&) const = default;
};

// Lets googletest show the corners of both boxes when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Box& box)
{
    return out << "(" << box.left << "," << box.top << ")-(" << box.right << "," << box.bottom << ")";
}

// Bounding box of the pixels of `colour` within `area`.
Box BoundsOf(const Gif& gif, Rgb colour, const Box& area)
{
    // Starts inside out, so the first match sets all four sides. Without a match it is returned as
    // is: the area (1,1)-(30,91) gives (31,92)-(0,0), which equals no real box.
    Box box{area.right + 1, area.bottom + 1, area.left - 1, area.top - 1};
    for (int y = area.top; y <= area.bottom; ++y) {
        for (int x = area.left; x <= area.right; ++x) {
            if (gif.opaque(x, y) && gif.colour(x, y) == colour) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
            }
        }
    }
    return box;
}

// ---- Every GIF: size, format, transparent colour and the colours of its opaque pixels ----

struct GifCase {
    const char* name;
    int width, height;         // [px]
    Rgb key;                   // colour of the transparent index
    std::vector<Rgb> colours;  // the opaque colours allowed; empty: any
};

// googletest finds this overload by argument type and prints the picture's name in place of the
// raw bytes of the case.
void PrintTo(const GifCase& want, std::ostream* out)
{
    *out << want.name;
}

class EveryGif : public ::testing::TestWithParam<GifCase> {};

TEST_P(EveryGif, HasItsSizeOneFrameAndOneTransparentColourUnusedByOpaquePixels)
{
    const GifCase& want = GetParam();
    const Gif gif = MustLoad(want.name);
    // Stops here after a failed load, before anything is indexed.
    ASSERT_FALSE(gif.pixels.empty());
    EXPECT_TRUE(gif.gif89);
    EXPECT_EQ(gif.frames, 1);
    EXPECT_EQ(gif.width, want.width);
    EXPECT_EQ(gif.height, want.height);
    // The two assertions guard key(), which indexes the palette with this value.
    ASSERT_GE(gif.transparent, 0);
    ASSERT_LT(gif.transparent, static_cast<int>(gif.palette.size()));
    EXPECT_EQ(gif.key(), want.key);

    std::set<Rgb> used;
    int opaqueCount = 0;
    for (int y = 0; y < gif.height; ++y) {
        for (int x = 0; x < gif.width; ++x) {
            if (gif.opaque(x, y)) {
                used.insert(gif.colour(x, y));
                ++opaqueCount;
            }
        }
    }
    EXPECT_GT(opaqueCount, 0);
    // Catches a second palette entry with the same colour as the transparent one: such a pixel is
    // opaque by index but could not be told apart by eye.
    EXPECT_EQ(used.count(want.key), 0u) << "an opaque pixel looks like the transparent colour";
    if (!want.colours.empty()) {
        // The sets must be equal, so a listed colour that never occurs fails just as an extra
        // shade does, for example one left by smoothed edges.
        EXPECT_EQ(used, std::set<Rgb>(want.colours.begin(), want.colours.end()));
    }
}

const Rgb kArrowRed{192, 0, 0};
INSTANTIATE_TEST_SUITE_P(Assets, EveryGif,
                         ::testing::Values(GifCase{"marker.gif", 9, 25, kWhite, {{192, 192, 192}, {128, 128, 128}}},
                                           GifCase{"ruler_horizontal.gif", 1001, 15, kWhite, {kBlack}},
                                           GifCase{"ruler_vertical.gif", 15, 501, kWhite, {kBlack}},
                                           GifCase{"ball.gif", 10, 10, kWhite, {}},
                                           GifCase{"arrow_15.gif", 103, 29, kWhite, {kArrowRed}},
                                           GifCase{"arrow_30.gif", 93, 54, kWhite, {kArrowRed}},
                                           GifCase{"arrow_45.gif", 76, 76, kWhite, {kArrowRed}},
                                           GifCase{"arrow_60.gif", 55, 93, kWhite, {kArrowRed}},
                                           GifCase{"arrow_75.gif", 29, 103, kWhite, {kArrowRed}},
                                           GifCase{"initial_speed.gif", 212, 54, kWhite, {kBlack}},
                                           GifCase{"title_lettering.gif", 524, 73, kMagenta, {}},
                                           GifCase{"formula.gif", 210, 93, kWhite, {kBlack, {127, 127, 127}}}),
                         [](const auto& info) {
                             // Test names may not contain a dot, so the extension is dropped:
                             // arrow_15.gif becomes arrow_15.
                             std::string name = info.param.name;
                             return name.substr(0, name.find('.'));
                         });

// ---- Rulers: every pixel, since the chart's figures and the range reading depend on the ticks ----

struct RulerCase {
    const char* name;
    bool horizontal;
};

void PrintTo(const RulerCase& want, std::ostream* out)
{
    *out << want.name;
}

class Ruler : public ::testing::TestWithParam<RulerCase> {};

TEST_P(Ruler, TicksEveryTenthPixelLongerEveryFiftiethAndNothingElse)
{
    const Gif gif = MustLoad(GetParam().name);
    ASSERT_FALSE(gif.pixels.empty());
    const bool horizontal = GetParam().horizontal;
    for (int y = 0; y < gif.height; ++y) {
        for (int x = 0; x < gif.width; ++x) {
            const int along = horizontal ? x : y;   // position on the axis [px]
            const int across = horizontal ? y : x;  // distance into the ruler [px]
            // Horizontal ticks hang from the top row; vertical ones reach left from the chart side.
            const int reach = along % 50 == 0 ? 15 : 10;
            // At position 50 a horizontal tick covers rows 0 to 14, at position 10 rows 0 to 9. A
            // vertical tick at position 10 covers columns 5 to 14, flush with the right side.
            const bool tick = along % 10 == 0 && (horizontal ? across < reach : across >= 15 - reach);
            // ASSERT ends the test at the first wrong pixel; the horizontal ruler alone has 15015
            // of them.
            ASSERT_EQ(gif.opaque(x, y), tick) << GetParam().name << " at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Assets, Ruler, ::testing::Values(RulerCase{"ruler_horizontal.gif", true}, RulerCase{"ruler_vertical.gif", false}),
    [](const auto& info) { return std::string(info.param.horizontal ? "Horizontal" : "Vertical"); });

// ---- Ball ----

TEST(Ball, CornersCutExactlyAndLitFromTheUpperRight)
{
    const Gif gif = MustLoad("ball.gif");
    ASSERT_EQ(gif.pixels.size(), 100u);
    for (int y = 0; y < 10; ++y) {
        // Row 0 is opaque from x = 2 to 7, row 1 from 1 to 8, and rows 2 to 7 over the full width.
        const int cut = (y == 0 || y == 9) ? 2 : (y == 1 || y == 8) ? 1 : 0;
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(gif.opaque(x, y), x >= cut && x < 10 - cut) << x << "," << y;
        }
    }
    // Each starts at the opposite extreme, so the first opaque pixel replaces both.
    int brightest = 0, darkest = 255;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            if (gif.opaque(x, y)) {
                const Rgb c = gif.colour(x, y);
                // Once the channels are known to be equal, red alone can stand for brightness in
                // the checks that follow.
                EXPECT_TRUE(c.r == c.g && c.g == c.b) << "not grey at " << x << "," << y;
                brightest = std::max(brightest, c.r);
                darkest = std::min(darkest, c.r);
            }
        }
    }
    EXPECT_GE(brightest, 230);
    EXPECT_LE(darkest, 100);
    // Mirror pixels across the dark-to-light diagonal: the upper-right one is always the lighter.
    for (const auto& [x, y] : {std::pair{7, 2}, std::pair{6, 1}, std::pair{8, 3}, std::pair{5, 4}}) {
        // The partner is the pixel opposite through the centre: (7,2) is compared with (2,7), and
        // (6,1) with (3,8). All of these lie inside the cut outline.
        EXPECT_GT(gif.colour(x, y).r, gif.colour(9 - x, 9 - y).r) << x << "," << y;
    }
}

// ---- Arrows ----

struct ArrowCase {
    const char* name;
    int degrees;
};

void PrintTo(const ArrowCase& want, std::ostream* out)
{
    *out << want.name;
}

class Arrow : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(Arrow, RunsCornerToCornerAtItsAngleAboutTwoPixelsThick)
{
    const Gif gif = MustLoad(GetParam().name);
    ASSERT_FALSE(gif.pixels.empty());
    const int w = gif.width, h = gif.height;
    // Rows count downward, so the lower left corner is (0, h - 1).
    EXPECT_TRUE(gif.opaque(0, h - 1)) << "tail must sit on the chart's origin";
    EXPECT_TRUE(gif.opaque(w - 1, 0)) << "tip must reach the upper-right corner";
    EXPECT_FALSE(gif.opaque(0, 0));
    EXPECT_FALSE(gif.opaque(w - 1, h - 1));
    // One less than the size is the distance between the outer pixel centres. For the 103 x 29
    // arrow that is 102 by 28, giving about 15.3 degrees and a length of about 105.8.
    const double angle = std::atan2(h - 1.0, w - 1.0) * 180.0 / std::numbers::pi;  // [deg]
    EXPECT_NEAR(angle, GetParam().degrees, 1.5);
    EXPECT_NEAR(std::hypot(w - 1.0, h - 1.0), 107.0, 5.0);

    // Across the middle of the shaft, counted perpendicular to its steeper axis.
    const bool flat = w >= h;
    const int along = flat ? w : h;
    // Samples the second quarter of the longer side, clear of both ends: positions 25 to 50 when
    // it is 103 pixels long.
    for (int i = along / 4; i < along / 2; ++i) {
        int run = 0;
        for (int j = 0; j < (flat ? h : w); ++j) {
            run += flat ? gif.opaque(i, j) : gif.opaque(j, i);
        }
        // A cut along a pixel row or column crosses the shaft at a slant, so the count is reduced
        // to the perpendicular thickness. At about 15 degrees, 2 pixels give 1.9 and 3 give 2.9,
        // both accepted, while 1 or 4 fall outside the limits.
        const double thickness = run *
            (flat ? std::cos(angle * std::numbers::pi / 180.0) : std::sin(angle * std::numbers::pi / 180.0));  // [px]
        EXPECT_GE(thickness, 1.4) << "at " << i;
        EXPECT_LE(thickness, 3.0) << "at " << i;
    }
    // The head is wider than the shaft: near the tip a perpendicular cut meets more pixels.
    const int nearTip = flat ? w - 6 : 5;
    int headRun = 0;
    for (int j = 0; j < (flat ? h : w); ++j) {
        headRun += flat ? gif.opaque(nearTip, j) : gif.opaque(j, nearTip);
    }
    int shaftRun = 0;
    for (int j = 0; j < (flat ? h : w); ++j) {
        shaftRun += flat ? gif.opaque(w / 2, j) : gif.opaque(j, h / 2);
    }
    // Both counts are taken in the same direction, so they compare directly without the slant
    // correction.
    EXPECT_GE(headRun, shaftRun + 3);
}

INSTANTIATE_TEST_SUITE_P(Assets, Arrow,
                         ::testing::Values(ArrowCase{"arrow_15.gif", 15}, ArrowCase{"arrow_30.gif", 30},
                                           ArrowCase{"arrow_45.gif", 45}, ArrowCase{"arrow_60.gif", 60},
                                           ArrowCase{"arrow_75.gif", 75}),
                         [](const auto& info) { return "Deg" + std::to_string(info.param.degrees); });

// ---- Marker ----

TEST(Marker, PointsLeftFromMidHeightWithADarkerRightEdge)
{
    const Gif gif = MustLoad("marker.gif");
    ASSERT_EQ(gif.pixels.size(), 9u * 25u);
    // Two samples on the middle row, the only row that reaches from the point to the right edge.
    const Rgb edge = gif.colour(8, 12);
    const Rgb inside = gif.colour(4, 12);
    EXPECT_LT(edge.r, inside.r);
    for (int y = 0; y < 25; ++y) {
        EXPECT_TRUE(gif.opaque(8, y)) << y;
        EXPECT_EQ(gif.colour(8, y), edge) << y;
        // Column 0 holds a single opaque pixel, the point at row 12.
        EXPECT_EQ(gif.opaque(0, y), y == 12) << "point at " << y;
        for (int x = 0; x < 9; ++x) {
            // Row y is paired with row 24 - y, so row 12 is its own partner.
            EXPECT_EQ(gif.opaque(x, y), gif.opaque(x, 24 - y)) << "symmetric about row 12 at " << x << "," << y;
            // Once a row turns opaque it must stay so up to the right edge, which rules out holes
            // and gaps.
            if (x > 0 && gif.opaque(x - 1, y)) {
                EXPECT_TRUE(gif.opaque(x, y)) << "filled toward the right edge at " << x << "," << y;
            }
        }
    }
}

// ---- Formula: the boxes each part is fitted into ----

struct FormulaPart {
    const char* part;
    // The search box has to keep neighbouring parts and the border out, because a stray black
    // pixel would widen the result.
    Box search;    // where to look
    Box expected;  // the part's black pixels
};

void PrintTo(const FormulaPart& part, std::ostream* out)
{
    *out << part.part;
}

class Formula : public ::testing::TestWithParam<FormulaPart> {};

TEST_P(Formula, PartFillsItsBoxExactly)
{
    const Gif gif = MustLoad("formula.gif");
    ASSERT_EQ(gif.pixels.size(), 210u * 93u);
    // The comparison is exact: a part one pixel off fails, and a missing part gives the inside-out
    // box from BoundsOf.
    EXPECT_EQ(BoundsOf(gif, kBlack, GetParam().search), GetParam().expected);
}

// The numerator's search ends at row 41 and the denominator's starts at row 47, so the bar on rows
// 42 to 44 enters neither. Starting at 1 leaves out the frame on row and column 0.
INSTANTIATE_TEST_SUITE_P(Assets, Formula,
                         ::testing::Values(FormulaPart{"Ell", {1, 1, 30, 91}, {12, 27, 21, 55}},
                                           FormulaPart{"Equals", {31, 1, 65, 91}, {36, 39, 57, 45}},
                                           FormulaPart{"Bar", {66, 40, 208, 46}, {72, 42, 196, 44}},
                                           FormulaPart{"Numerator", {66, 1, 208, 41}, {74, 8, 193, 38}},
                                           FormulaPart{"Denominator", {66, 47, 208, 91}, {124, 63, 141, 83}}),
                         [](const auto& info) { return std::string(info.param.part); });

TEST(FormulaFrame, GreyBorderBarsOfFullThicknessAndTransparentInside)
{
    const Gif gif = MustLoad("formula.gif");
    ASSERT_EQ(gif.pixels.size(), 210u * 93u);
    const Rgb grey{127, 127, 127};
    // Corner pixels belong to both a horizontal and a vertical side, so they are checked twice.
    for (int x = 0; x < 210; ++x) {
        EXPECT_EQ(gif.colour(x, 0), grey);
        EXPECT_EQ(gif.colour(x, 92), grey);
    }
    for (int y = 0; y < 93; ++y) {
        EXPECT_EQ(gif.colour(0, y), grey);
        EXPECT_EQ(gif.colour(209, y), grey);
    }
    // The box test for the bar sees only its outer extent; this one requires all 125 x 3 pixels to
    // be black, so a hollow or broken bar fails.
    for (int x = 72; x <= 196; ++x) {
        for (int y = 42; y <= 44; ++y) {
            EXPECT_EQ(gif.colour(x, y), kBlack) << x << "," << y;
        }
    }
    // Rows 38 and 46 lie just outside the sign and must be clear. Within it only rows 39 and 45
    // may be opaque, so each stroke is one pixel thick and unbroken.
    for (int x = 36; x <= 57; ++x) {
        for (int y = 38; y <= 46; ++y) {
            EXPECT_EQ(gif.opaque(x, y), y == 39 || y == 45) << "equals sign at " << x << "," << y;
        }
    }
    EXPECT_FALSE(gif.opaque(100, 60)) << "the white inside is the transparent colour";
}

// ---- Lettering pictures ----

TEST(InitialSpeed, LetteringIsWhollyInsideThePicture)
{
    const Gif gif = MustLoad("initial_speed.gif");
    ASSERT_EQ(gif.pixels.size(), 212u * 54u);
    const Box box = BoundsOf(gif, kBlack, {0, 0, 211, 53});
    // The strict comparisons demand at least one free pixel on each side, which shows that no
    // letter was clipped.
    EXPECT_GT(box.left, 0);
    EXPECT_GT(box.top, 0);
    EXPECT_LT(box.right, 211);
    EXPECT_LT(box.bottom, 53);
    // Also the check that catches a picture without any black pixel: the inside-out box passes the
    // four comparisons above, but its width is negative.
    EXPECT_GT(box.right - box.left, 150) << "lettering spans most of the width";
}

TEST(TitleLettering, TwoLeftAlignedLinesOfTheirWidthsShadedFromLightToDarkBlue)
{
    const Gif gif = MustLoad("title_lettering.gif");
    ASSERT_EQ(gif.pixels.size(), 524u * 73u);
    // Works like BoundsOf over the full width, but accepts any opaque colour because the lettering
    // is shaded.
    const auto lineBox = [&gif](int top, int bottom) {
        Box box{524, bottom + 1, -1, top - 1};
        for (int y = top; y <= bottom; ++y) {
            for (int x = 0; x < 524; ++x) {
                if (gif.opaque(x, y)) {
                    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                           std::max(box.bottom, y)};
                }
            }
        }
        return box;
    };
    // The 73 rows are split at row 36; a letter reaching across that row would be counted partly
    // in the other line.
    const Box first = lineBox(0, 35);
    const Box second = lineBox(36, 72);
    // One is added because both sides of a Box are inclusive.
    EXPECT_NEAR(first.right - first.left + 1, 370, 15);
    EXPECT_NEAR(second.right - second.left + 1, 510, 15);
    EXPECT_NEAR(first.left, second.left, 2);
    const auto nearest = [&gif](Rgb target) {
        // Larger than any possible distance, which is at most 3 * 255 = 765, so a picture without
        // opaque pixels fails the limits below.
        int best = 1 << 30;
        for (size_t i = 0; i < gif.pixels.size(); ++i) {
            if (gif.pixels[i] != gif.transparent) {
                const Rgb c = gif.palette[static_cast<size_t>(gif.pixels[i])];
                // The distance is the sum of the three channel differences, so a limit of 30
                // allows, for example, 10 in each channel.
                best = std::min(best, std::abs(c.r - target.r) + std::abs(c.g - target.g) + std::abs(c.b - target.b));
            }
        }
        return best;
    };
    EXPECT_LE(nearest({146, 178, 223}), 30);
    EXPECT_LE(nearest({58, 94, 142}), 30);
    // White can be an opaque colour here because this picture's transparent colour is magenta.
    EXPECT_LE(nearest(kWhite), 6);
}

// ---- Results table ----

struct JpegErrors {
    // Must stay the first member, since the error handler casts a pointer to it back to
    // JpegErrors.
    jpeg_error_mgr base;
    std::jmp_buf escape;
};

TEST(ResultsTable, PlainJfifOfItsSizeRuledOnWhite)
{
    const std::string path = AssetPath("results_table.jpg");
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.base);
    // A lambda without captures converts to the plain function pointer that libjpeg expects. It
    // finds the jump target through common->err, and it must not return.
    errors.base.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<JpegErrors*>(common->err)->escape, 1);
    };
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0, components = 0;
    // Set between setjmp and a possible longjmp, read after it.
    volatile bool extraMarkers = false, jfif = false;
    // The zero branch is the normal run; an error raised by a libjpeg call inside it resumes in
    // the else branch.
    if (setjmp(errors.escape) == 0) {
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, file);
        // libjpeg discards comments unless told to keep them, and marker_list would then stay null
        // even for a file that has some. The limit 0xffff keeps them at full length.
        jpeg_save_markers(&info, JPEG_COM, 0xffff);
        // Starts at 1 because APP0 carries the JFIF header, which is expected and must not count
        // as extra.
        for (int m = 1; m < 16; ++m) {
            jpeg_save_markers(&info, JPEG_APP0 + m, 0xffff);
        }
        jpeg_read_header(&info, TRUE);
        jfif = info.saw_JFIF_marker;
        extraMarkers = info.marker_list != nullptr;
        // Set after jpeg_read_header, which chooses a default, and before jpeg_start_decompress,
        // which fixes the output layout.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        width = static_cast<int>(info.output_width);
        height = static_cast<int>(info.output_height);
        components = info.output_components;
        pixels.resize(static_cast<size_t>(width * height * components));
        while (info.output_scanline < info.output_height) {
            // output_scanline advances with each line read, so the row pointer moves through the
            // buffer without a separate counter.
            JSAMPROW row = pixels.data() + static_cast<size_t>(info.output_scanline) * width * components;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
    } else {
        // Records the failure without leaving the test, so the decoder and the file are still
        // released below.
        ADD_FAILURE() << "results_table.jpg does not decode";
    }
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    // The assertions wait until after the clean-up because a failing one returns at once. They
    // also guard the fixed coordinates used from here on.
    ASSERT_EQ(width, 641);
    ASSERT_EQ(height, 156);
    ASSERT_EQ(components, 3);
    EXPECT_TRUE(jfif);
    EXPECT_FALSE(extraMarkers) << "no comment, Exif or other metadata";

    const auto grey = [&](int x, int y) {
        // The factor 3 relies on the component count asserted above.
        const std::uint8_t* p = &pixels[static_cast<size_t>((y * width + x) * 3)];
        return (p[0] + p[1] + p[2]) / 3;
    };
    // The outer frame is ruled; the empty third column, where the pupil writes, is white between its rules.
    for (int x = 5; x < 636; x += 7) {
        // JPEG is lossy, so a rule is recognised by being darker than 100 rather than by being
        // pure black. The samples start at 5 to stay clear of the corners.
        EXPECT_LT(grey(x, 0), 100) << "top rule at " << x;
        EXPECT_LT(grey(x, 155), 100) << "bottom rule at " << x;
    }
    for (int y = 5; y < 151; y += 5) {
        EXPECT_LT(grey(0, y), 100) << "left rule at " << y;
        EXPECT_LT(grey(640, y), 100) << "right rule at " << y;
    }
    int darkInThirdColumn = 0;
    for (int y = 40; y < 150; ++y) {
        for (int x = 400; x < 600; ++x) {
            // Counts a pixel only if its left and right neighbours are dark as well, so a lone
            // speck or a thin vertical line adds nothing. The neighbours reach columns 399 and
            // 600, still inside the picture.
            darkInThirdColumn += grey(x, y) < 128 && grey(x - 1, y) < 128 && grey(x + 1, y) < 128;
        }
    }
    // Four rules one pixel thick give 800 dark pixels and so 4. The division rounds down: a few
    // missing pixels would give 3, while up to 199 extra ones still give 4.
    const int horizontalRules = darkInThirdColumn / 200;  // each rule crosses the 200 columns looked at
    EXPECT_EQ(horizontalRules, 4) << "four row rules cross the empty column below the heading";
}

}  // namespace
