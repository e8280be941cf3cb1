// SPDX-License-Identifier: GPL-3.0-or-later
// The X11 display switch, its restore and the watcher's decision, computed from configurations alone: the rows
// are displays no test server here offers (RandR 1.1 alone, a projector, a CRTC that refuses a mode, an output
// unplugged while the lab runs, another program's change).
#include "toolkit/platform/x11_display_configuration.h"
#include "toolkit/platform/x11_display_plan.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace toolkit::x11 {

// gtest prints configurations this way when they differ.
void PrintTo(const DisplayConfiguration& configuration, std::ostream* out)
{
    *out << (configuration.HasCrtcs ? "CRTCs" : "RandR 1.1") << ", screen " << configuration.Width << 'x'
         << configuration.Height << " (" << configuration.WidthMm << 'x' << configuration.HeightMm << " mm)";
    for (const auto& crtc : configuration.Crtcs) {
        *out << "; CRTC " << crtc.Id;
        if (crtc.Mode == 0) {
            *out << " off";
            continue;
        }
        *out << " mode " << crtc.Mode << ' ' << crtc.Width << 'x' << crtc.Height << '+' << crtc.X << '+' << crtc.Y
             << " rotation " << crtc.Rotation << " outputs";
        for (const unsigned long output : crtc.Outputs) {
            *out << ' ' << output;
        }
    }
}

}  // namespace toolkit::x11

namespace {

using toolkit::DisplaySize;
using toolkit::x11::DisplayConfiguration;
using toolkit::x11::DisplayPlan;
using Crtc = DisplayConfiguration::Crtc;

// The panel, the primary output, and a projector beside it, each on a CRTC of its own.
constexpr unsigned long kPanel = 0x41;
constexpr unsigned long kProjector = 0x42;
constexpr unsigned long kPanelCrtc = 0x60;
constexpr unsigned long kProjectorCrtc = 0x61;
// Modes: two of 1600 × 900, at different refresh rates.
constexpr unsigned long kFullHd = 0x50;
constexpr unsigned long kLab = 0x51;
constexpr unsigned long kLabOtherRate = 0x52;
constexpr unsigned long kWxga = 0x53;
constexpr unsigned long kXga = 0x54;
const std::map<unsigned long, DisplaySize> kModeSizes = {
    {kFullHd, {1920, 1080}}, {kLab, {1600, 900}}, {kLabOtherRate, {1600, 900}}, {kWxga, {1366, 768}}, {kXga, {1024, 768}}};
const std::vector<unsigned long> kAllModes = {kFullHd, kLab, kLabOtherRate, kWxga, kXga};
const std::vector<unsigned long> kProjectorModes = {kFullHd, kLab, kXga};
const std::vector<unsigned long> kOldProjectorModes = {kFullHd, kXga};  // no 1600 × 900

constexpr unsigned short kRotate90 = 2;

Crtc Lit(unsigned long id, unsigned long mode, int x, int y, std::vector<unsigned long> outputs,
         unsigned short rotation = 1)
{
    const DisplaySize size = kModeSizes.at(mode);
    const bool swapped = rotation == kRotate90;
    return {id,
            mode,
            x,
            y,
            static_cast<unsigned>(swapped ? size.Height : size.Width),
            static_cast<unsigned>(swapped ? size.Width : size.Height),
            rotation,
            std::move(outputs)};
}

Crtc Off(unsigned long id)
{
    return {id, 0, 0, 0, 0, 0, 1, {}};
}

struct Outputs {
    std::vector<unsigned long> panelModes = kAllModes;
    std::vector<unsigned long> projectorModes = kProjectorModes;
    bool projectorConnected = true;
};

// A server with CRTCs: the screen holds every lit CRTC, at four pixels per millimetre.
DisplayConfiguration Display(Crtc panel, Crtc projector, Outputs outputs = {})
{
    DisplayConfiguration configuration;
    configuration.HasCrtcs = true;
    configuration.PrimaryOutput = kPanel;
    configuration.ShownPrimary = kPanel;
    configuration.Crtcs = {std::move(panel), std::move(projector)};
    configuration.Outputs = {{kPanel, true, outputs.panelModes},
                             {kProjector, outputs.projectorConnected, outputs.projectorModes}};
    for (const auto& [id, size] : kModeSizes) {
        configuration.Modes.push_back({id, static_cast<unsigned>(size.Width), static_cast<unsigned>(size.Height)});
    }
    for (const Crtc& crtc : configuration.Crtcs) {
        if (crtc.Mode != 0) {
            configuration.Width = std::max(configuration.Width, crtc.X + static_cast<int>(crtc.Width));
            configuration.Height = std::max(configuration.Height, crtc.Y + static_cast<int>(crtc.Height));
        }
    }
    configuration.WidthMm = configuration.Width / 4;
    configuration.HeightMm = configuration.Height / 4;
    return configuration;
}

// The same display with the screen's size given: what a desktop that had grown or shrunk it left.
DisplayConfiguration WithScreen(DisplayConfiguration configuration, int width, int height)
{
    configuration.Width = width;
    configuration.Height = height;
    configuration.WidthMm = width / 4;
    configuration.HeightMm = height / 4;
    return configuration;
}

// A server with RandR 1.1 alone: the screen's size and its size list.
DisplayConfiguration ScreenOnly(DisplaySize size, std::vector<DisplaySize> sizes)
{
    DisplayConfiguration configuration;
    configuration.Width = size.Width;
    configuration.Height = size.Height;
    configuration.WidthMm = size.Width / 4;
    configuration.HeightMm = size.Height / 4;
    configuration.ScreenSizes = std::move(sizes);
    return configuration;
}

void ExpectPlan(const std::optional<DisplayPlan>& plan, const std::optional<DisplayConfiguration>& crtcs,
                std::optional<DisplaySize> screenSize)
{
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->Crtcs, crtcs);
    ASSERT_EQ(plan->ScreenSize.has_value(), screenSize.has_value());
    if (screenSize) {
        EXPECT_EQ(plan->ScreenSize->Width, screenSize->Width);
        EXPECT_EQ(plan->ScreenSize->Height, screenSize->Height);
    }
}

const DisplaySize kLabSize{1600, 900};

struct SwitchCase {
    const char* name;
    DisplayConfiguration captured;
    std::optional<DisplayConfiguration> crtcs;  // the CRTCs' plan
    std::optional<DisplaySize> screenSize;      // RandR 1.1's size switch, alone or where the CRTCs are refused
};

void PrintTo(const SwitchCase& row, std::ostream* out)
{
    *out << row.name;
}

class X11SwitchPlan : public testing::TestWithParam<SwitchCase> {};

TEST_P(X11SwitchPlan, GoesTheWayTheServerAllows)
{
    const SwitchCase& row = GetParam();
    ExpectPlan(toolkit::x11::PlanSwitch(row.captured, 1600, 900), row.crtcs, row.screenSize);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, X11SwitchPlan,
    testing::Values(
        SwitchCase{"randr_1_1_only", ScreenOnly({1920, 1080}, {{1920, 1080}, {1600, 900}, {1024, 768}}), std::nullopt,
                   kLabSize},
        SwitchCase{"randr_1_1_only_without_the_size", ScreenOnly({1920, 1080}, {{1920, 1080}, {1024, 768}}),
                   std::nullopt, std::nullopt},
        SwitchCase{"panel_alone", Display(Lit(kPanelCrtc, kFullHd, 0, 0, {kPanel}), Off(kProjectorCrtc)),
                   Display(Lit(kPanelCrtc, kLab, 0, 0, {kPanel}), Off(kProjectorCrtc)), kLabSize},
        SwitchCase{"cloned_projector",
                   Display(Lit(kPanelCrtc, kFullHd, 0, 0, {kPanel}), Lit(kProjectorCrtc, kFullHd, 0, 0, {kProjector})),
                   Display(Lit(kPanelCrtc, kLab, 0, 0, {kPanel}), Lit(kProjectorCrtc, kLab, 0, 0, {kProjector})),
                   kLabSize},
        SwitchCase{"cloned_projector_without_1600x900",
                   Display(Lit(kPanelCrtc, kFullHd, 0, 0, {kPanel}), Lit(kProjectorCrtc, kXga, 0, 0, {kProjector}),
                           {.projectorModes = kOldProjectorModes}),
                   Display(Lit(kPanelCrtc, kLab, 0, 0, {kPanel}), Lit(kProjectorCrtc, kXga, 0, 0, {kProjector}),
                           {.projectorModes = kOldProjectorModes}),
                   kLabSize},
        SwitchCase{"projector_on_the_panels_crtc_without_1600x900",
                   Display(Lit(kPanelCrtc, kFullHd, 0, 0, {kPanel, kProjector}), Off(kProjectorCrtc),
                           {.projectorModes = kOldProjectorModes}),
                   Display(Lit(kPanelCrtc, kLab, 0, 0, {kPanel}), Off(kProjectorCrtc),
                           {.projectorModes = kOldProjectorModes}),
                   kLabSize},
        SwitchCase{"extended_projector",
                   Display(Lit(kPanelCrtc, kFullHd, 0, 0, {kPanel}), Lit(kProjectorCrtc, kXga, 1920, 0, {kProjector})),
                   WithScreen(Display(Lit(kPanelCrtc, kLab, 0, 0, {kPanel}),
                                      Lit(kProjectorCrtc, kXga, 1920, 0, {kProjector})),
                              2944, 900),
                   kLabSize},
        SwitchCase{"rotated_panel", Display(Lit(kPanelCrtc, kFullHd, 0, 0, {kPanel}, kRotate90), Off(kProjectorCrtc)),
                   Display(Lit(kPanelCrtc, kLab, 0, 0, {kPanel}, kRotate90), Off(kProjectorCrtc)), kLabSize},
        // The size switch then finds the size in the server's list or changes nothing.
        SwitchCase{"panel_without_1600x900",
                   Display(Lit(kPanelCrtc, kFullHd, 0, 0, {kPanel}), Off(kProjectorCrtc),
                           {.panelModes = {kFullHd, kXga}}),
                   std::nullopt, kLabSize}),
    [](const auto& info) { return std::string(info.param.name); });

// The display before the lab, and as the lab left it on the common ways.
const DisplayConfiguration kCloned =
    Display(Lit(kPanelCrtc, kFullHd, 0, 0, {kPanel}), Lit(kProjectorCrtc, kFullHd, 0, 0, {kProjector}));
const DisplayConfiguration kClonedSwitched =
    Display(Lit(kPanelCrtc, kLab, 0, 0, {kPanel}), Lit(kProjectorCrtc, kLab, 0, 0, {kProjector}));
// RandR 1.1's size switch, where the server refused a CRTC: every output but the primary one off.
const DisplayConfiguration kClonedAfterSizeSwitch =
    Display(Lit(kPanelCrtc, kLab, 0, 0, {kPanel}), Off(kProjectorCrtc));
const Outputs kProjectorUnplugged{.projectorConnected = false};

DisplayConfiguration Unplugged(DisplayConfiguration configuration)
{
    configuration.Outputs[1].Connected = false;
    return configuration;
}

struct BreakCase {
    const char* name;
    DisplayConfiguration saved;
    std::optional<DisplayConfiguration> switched;  // none: the lab died before it sent one
    DisplayConfiguration current;
    bool givesBack;
    std::optional<DisplayConfiguration> crtcs;  // what the give-back sets the CRTCs to
    std::optional<DisplaySize> screenSize;      // and the size switch where they refuse, or alone
};

void PrintTo(const BreakCase& row, std::ostream* out)
{
    *out << row.name;
}

class X11AfterBreak : public testing::TestWithParam<BreakCase> {};

TEST_P(X11AfterBreak, Decides)
{
    const BreakCase& row = GetParam();
    // The watcher has the lab's records as they came through the pipe, and the display as it captures it.
    const auto sent = [](const DisplayConfiguration& configuration) {
        return DisplayConfiguration::FromRecord(configuration.ToRecord());
    };
    const std::optional<DisplayConfiguration> saved = sent(row.saved);
    ASSERT_TRUE(saved.has_value());
    const std::optional<DisplayConfiguration> switched = row.switched ? sent(*row.switched) : std::nullopt;
    const std::optional<DisplayPlan> plan = toolkit::x11::PlanAfterBreak(saved, switched, row.current);
    EXPECT_EQ(plan.has_value(), row.givesBack);
    if (row.givesBack) {
        ExpectPlan(plan, row.crtcs, row.screenSize);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Displays, X11AfterBreak,
    testing::Values(
        BreakCase{"still_as_switched", kCloned, kClonedSwitched, kClonedSwitched, true, kCloned, DisplaySize{1920, 1080}},
        // The switch's record is read back from the server, so the watcher guards what the size switch made.
        BreakCase{"crtc_refused_the_mode", kCloned, kClonedAfterSizeSwitch, kClonedAfterSizeSwitch, true, kCloned,
                  DisplaySize{1920, 1080}},
        BreakCase{"randr_1_1_only", ScreenOnly({1920, 1080}, {}), ScreenOnly({1600, 900}, {}),
                  ScreenOnly({1600, 900}, {{1920, 1080}, {1600, 900}}), true, std::nullopt, DisplaySize{1920, 1080}},
        BreakCase{"randr_1_1_only_changed_by_another_program", ScreenOnly({1920, 1080}, {}),
                  ScreenOnly({1600, 900}, {}), ScreenOnly({1024, 768}, {}), false, std::nullopt, std::nullopt},
        BreakCase{"projector_without_1600x900",
                  Display(Lit(kPanelCrtc, kFullHd, 0, 0, {kPanel}), Lit(kProjectorCrtc, kXga, 0, 0, {kProjector})),
                  Display(Lit(kPanelCrtc, kLab, 0, 0, {kPanel}), Lit(kProjectorCrtc, kXga, 0, 0, {kProjector})),
                  Display(Lit(kPanelCrtc, kLab, 0, 0, {kPanel}), Lit(kProjectorCrtc, kXga, 0, 0, {kProjector})), true,
                  Display(Lit(kPanelCrtc, kFullHd, 0, 0, {kPanel}), Lit(kProjectorCrtc, kXga, 0, 0, {kProjector})),
                  DisplaySize{1920, 1080}},
        // An unplugged projector is left out of the give-back, whether its CRTC still shows it or the desktop
        // turned it off and shrank the screen; the panel comes back.
        BreakCase{"projector_unplugged_still_lit", kCloned, kClonedSwitched, Unplugged(kClonedSwitched), true,
                  Display(Lit(kPanelCrtc, kFullHd, 0, 0, {kPanel}), Off(kProjectorCrtc)), DisplaySize{1920, 1080}},
        BreakCase{"projector_unplugged_and_turned_off",
                  Display(Lit(kPanelCrtc, kFullHd, 0, 0, {kPanel}), Lit(kProjectorCrtc, kXga, 1920, 0, {kProjector})),
                  WithScreen(Display(Lit(kPanelCrtc, kLab, 0, 0, {kPanel}),
                                     Lit(kProjectorCrtc, kXga, 1920, 0, {kProjector})),
                             2944, 900),
                  Display(Lit(kPanelCrtc, kLab, 0, 0, {kPanel}), Off(kProjectorCrtc), kProjectorUnplugged), true,
                  WithScreen(Display(Lit(kPanelCrtc, kFullHd, 0, 0, {kPanel}), Off(kProjectorCrtc)), 2944, 1080),
                  DisplaySize{1920, 1080}},
        BreakCase{"projector_unplugged_and_panel_changed_by_another_program", kCloned, kClonedSwitched,
                  Display(Lit(kPanelCrtc, kWxga, 0, 0, {kPanel}), Off(kProjectorCrtc), kProjectorUnplugged), false,
                  std::nullopt, std::nullopt},
        // Another program that set the lab's own mode leaves a display no one can tell from the lab's: it is
        // given back. The same size at another refresh rate is another program's change.
        BreakCase{"another_program_set_the_labs_mode", kCloned, kClonedSwitched, kClonedSwitched, true, kCloned,
                  DisplaySize{1920, 1080}},
        BreakCase{"another_program_set_the_labs_size_at_another_rate", kCloned, kClonedSwitched,
                  Display(Lit(kPanelCrtc, kLabOtherRate, 0, 0, {kPanel}), Lit(kProjectorCrtc, kLab, 0, 0, {kProjector})),
                  false, std::nullopt, std::nullopt},
        BreakCase{"another_program_set_another_size", kCloned, kClonedSwitched,
                  Display(Lit(kPanelCrtc, kWxga, 0, 0, {kPanel}), Lit(kProjectorCrtc, kLab, 0, 0, {kProjector})), false,
                  std::nullopt, std::nullopt},
        BreakCase{"another_program_moved_the_projector",
                  Display(Lit(kPanelCrtc, kFullHd, 0, 0, {kPanel}), Lit(kProjectorCrtc, kXga, 1920, 0, {kProjector})),
                  WithScreen(Display(Lit(kPanelCrtc, kLab, 0, 0, {kPanel}),
                                     Lit(kProjectorCrtc, kXga, 1920, 0, {kProjector})),
                             2944, 900),
                  Display(Lit(kPanelCrtc, kLab, 0, 0, {kPanel}), Lit(kProjectorCrtc, kXga, 1600, 0, {kProjector})),
                  false, std::nullopt, std::nullopt},
        BreakCase{"given_back_by_another_program", kCloned, kClonedSwitched, kCloned, false, std::nullopt,
                  std::nullopt},
        BreakCase{"died_during_the_switch", kCloned, std::nullopt,
                  Display(Lit(kPanelCrtc, kLab, 0, 0, {kPanel}), Off(kProjectorCrtc)), true, kCloned,
                  DisplaySize{1920, 1080}}),
    [](const auto& info) { return std::string(info.param.name); });

// A record carries everything the watcher compares and gives back, and nothing else is taken for one.
TEST(X11DisplayRecord, ComesBackAsSent)
{
    DisplayConfiguration rotated = Display(Lit(kPanelCrtc, kFullHd, 0, 0, {kPanel}, kRotate90),
                                           Lit(kProjectorCrtc, kXga, 1080, 0, {kProjector}));
    rotated.PrimaryOutput = 0;
    for (const DisplayConfiguration& configuration :
         {kCloned, kClonedAfterSizeSwitch, rotated, ScreenOnly({1920, 1080}, {})}) {
        const std::string record = configuration.ToRecord();
        const std::optional<DisplayConfiguration> back = DisplayConfiguration::FromRecord(record);
        ASSERT_TRUE(back.has_value()) << record;
        EXPECT_EQ(*back, configuration) << record;
        EXPECT_FALSE(DisplayConfiguration::FromRecord(record.substr(0, record.rfind(' ')))) << "a record cut short";
        EXPECT_FALSE(DisplayConfiguration::FromRecord(record + " 1")) << "a record with more than it holds";
    }
    EXPECT_NE(kCloned, kClonedSwitched);
}

}  // namespace
