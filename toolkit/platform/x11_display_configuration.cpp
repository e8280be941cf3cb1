// SPDX-License-Identifier: GPL-3.0-or-later
// Capture and application of a whole RandR configuration, the lab's switch of the primary output computed
// from it, and its record for the watcher. Applying goes the way xrandr goes, under a server grab: CRTCs that fit the screen as it is take their
// new state first, those that would not fit the new screen or change their outputs are switched off, then the
// screen gets its size, then the remaining CRTCs their modes.
#include "toolkit/platform/x11_display_configuration.h"
#include "toolkit/platform/display_watch_protocol.h"
#include "toolkit/platform/x11_display_plan.h"
#include "toolkit/platform/x11_session.h"

// After the toolkit's headers: Xlib's macros would break Qt's.
#include "toolkit/platform/x11_randr_pointers.h"

#include <algorithm>
#include <memory>

namespace toolkit::x11 {
namespace {

using x11::CrtcInfo;
using x11::OutputInfo;
using x11::ScreenConfig;
using x11::ScreenResources;

// 0 without RandR, 1 with RandR 1.1 alone (the screen's size list), 3 with CRTCs and outputs (RandR 1.3).
int RandrLevel(Display* display)
{
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // The extension is asked for first: without RandR the version query is never sent.
    if (XRRQueryExtension(display, &eventBase, &errorBase) == 0 || XRRQueryVersion(display, &major, &minor) == 0) {
        return 0;
    }
    // RandR 1.2 counts as level 1 although it has CRTCs: XRRGetScreenResourcesCurrent and
    // XRRGetOutputPrimary, which Capture needs, are missing there. So 1.2 gives 1, while 1.3 and
    // 2.0 give 3.
    return major > 1 || (major == 1 && minor >= 3) ? 3 : 1;
}

// Rotation is a set of bits that holds reflections too, so the quarter turns are tested by mask: a
// 90 degree turn that is also mirrored still swaps width and height.
bool SwapsAxes(unsigned short rotation)
{
    return (rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
}

// A mode of this size in the output's own list; 0 when it has none.
unsigned long FindMode(const DisplayConfiguration& configuration, unsigned long outputId, int width, int height)
{
    const auto output = std::find_if(configuration.Outputs.begin(), configuration.Outputs.end(),
                                     [&](const DisplayConfiguration::Output& o) { return o.Id == outputId; });
    if (output == configuration.Outputs.end()) {
        return 0;
    }
    // The output's list sets the order, so among modes of one size that differ in refresh rate the
    // first listed wins. Width and height are those of the mode before rotation.
    for (const unsigned long id : output->Modes) {
        for (const DisplayConfiguration::Mode& mode : configuration.Modes) {
            if (mode.Id == id && static_cast<int>(mode.Width) == width && static_cast<int>(mode.Height) == height) {
                return mode.Id;
            }
        }
    }
    return 0;
}

// Both halves are needed: RandR refuses a mode without outputs, and outputs without a mode.
// Apply's set() relies on this test to send either both or neither.
bool Lit(const DisplayConfiguration::Crtc& crtc)
{
    return crtc.Mode != 0 && !crtc.Outputs.empty();
}

// A dark CRTC takes no room and fits any screen. A lit one must end within it: 1280 pixels wide at
// X 1920 needs a screen at least 3200 wide.
bool Fits(const DisplayConfiguration::Crtc& crtc, int width, int height)
{
    return !Lit(crtc) ||
        (crtc.X + static_cast<int>(crtc.Width) <= width && crtc.Y + static_cast<int>(crtc.Height) <= height);
}

// Looks for ShownPrimary, not PrimaryOutput, so an output that is marked primary but dark does not
// count. The pointer leads into the configuration's own Crtcs and is good for as long as that
// vector is left alone.
const DisplayConfiguration::Crtc* PrimaryCrtc(const DisplayConfiguration& configuration)
{
    for (const DisplayConfiguration::Crtc& crtc : configuration.Crtcs) {
        if (Lit(crtc) &&
            std::find(crtc.Outputs.begin(), crtc.Outputs.end(), configuration.ShownPrimary) != crtc.Outputs.end()) {
            return &crtc;
        }
    }
    return nullptr;
}

bool Contains(const std::vector<unsigned long>& ids, unsigned long id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// All or nothing: a missing reply or an X error on the way gives nullopt, so callers never compare
// or apply a half-filled configuration.
std::optional<DisplayConfiguration> DisplayConfiguration::Capture(_XDisplay* display)
{
    const int level = RandrLevel(display);
    if (level == 1) {
        return CaptureScreenSize(display);
    }
    if (level != 3) {
        return std::nullopt;
    }
    const Window root = DefaultRootWindow(display);
    x11::ErrorTrap trap(display);
    // The "Current" call returns what the server already knows; plain XRRGetScreenResources would
    // have it probe the outputs again, which can take long.
    const ScreenResources resources(XRRGetScreenResourcesCurrent(display, root));
    if (!resources) {
        return std::nullopt;
    }
    DisplayConfiguration configuration;
    configuration.HasCrtcs = true;
    Window rootReturn = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    XGetGeometry(display, root, &rootReturn, &x, &y, &width, &height, &border, &depth);
    configuration.Width = static_cast<int>(width);
    configuration.Height = static_cast<int>(height);
    // Any other connection than the shared one, the watcher's among them, has the screen's millimetres of its
    // opening: a connection opened now has today's.
    if (x11::UpdateScreenRecord(display)) {
        configuration.WidthMm = DisplayWidthMM(display, DefaultScreen(display));
        configuration.HeightMm = DisplayHeightMM(display, DefaultScreen(display));
    } else {
        const x11::Connection fresh(XOpenDisplay(DisplayString(display)));
        // Without today's millimetres the capture fails instead of keeping old ones: operator==
        // and Apply compare them, so a stale value would make an unchanged display look changed.
        if (!fresh) {
            return std::nullopt;
        }
        configuration.WidthMm = DisplayWidthMM(fresh.get(), DefaultScreen(fresh.get()));
        configuration.HeightMm = DisplayHeightMM(fresh.get(), DefaultScreen(fresh.get()));
    }

    for (int i = 0; i < resources->ncrtc; ++i) {
        const CrtcInfo info(XRRGetCrtcInfo(display, resources.get(), resources->crtcs[i]));
        if (!info) {
            return std::nullopt;
        }
        // The CRTC's width and height are the area it covers on the screen, rotation included: a
        // 1920x1080 mode turned by 90 degrees is recorded as 1080x1920.
        configuration.Crtcs.push_back({resources->crtcs[i], info->mode, info->x, info->y, info->width, info->height,
                                       info->rotation,
                                       std::vector<unsigned long>(info->outputs, info->outputs + info->noutput)});
    }
    for (int i = 0; i < resources->noutput; ++i) {
        const OutputInfo info(XRRGetOutputInfo(display, resources.get(), resources->outputs[i]));
        if (!info) {
            return std::nullopt;
        }
        // An output whose connection the server cannot tell counts as connected, so UnpluggedOf
        // does not list it.
        configuration.Outputs.push_back({resources->outputs[i], info->connection != RR_Disconnected,
                                         std::vector<unsigned long>(info->modes, info->modes + info->nmode)});
    }
    for (int i = 0; i < resources->nmode; ++i) {
        configuration.Modes.push_back({resources->modes[i].id, resources->modes[i].width, resources->modes[i].height});
    }
    configuration.PrimaryOutput = XRRGetOutputPrimary(display, root);
    // Reads configuration.Crtcs, so the CRTCs have to be filled in before the primary output is
    // worked out.
    const auto shows = [&](unsigned long output) {
        return std::any_of(configuration.Crtcs.begin(), configuration.Crtcs.end(),
                           [&](const Crtc& crtc) { return Lit(crtc) && Contains(crtc.Outputs, output); });
    };
    // PrimaryOutput keeps the server's marking as it is, for Apply to give back. ShownPrimary is
    // the output the lab treats as primary: the marked one if it is lit, else the first lit one in
    // the server's order. With nothing lit it is not assigned here.
    if (configuration.PrimaryOutput != 0 && shows(configuration.PrimaryOutput)) {
        configuration.ShownPrimary = configuration.PrimaryOutput;
    } else {
        for (const Output& output : configuration.Outputs) {
            if (shows(output.Id)) {
                configuration.ShownPrimary = output.Id;
                break;
            }
        }
    }
    // Asked after the last request, so that an error from any of them discards the capture.
    if (trap.Caught()) {
        return std::nullopt;
    }
    return configuration;
}

std::optional<DisplayConfiguration> DisplayConfiguration::CaptureScreenSize(_XDisplay* display)
{
    x11::ErrorTrap trap(display);
    const ScreenConfig config(XRRGetScreenInfo(display, DefaultRootWindow(display)));
    if (!config) {
        return std::nullopt;
    }
    int count = 0;
    const XRRScreenSize* sizes = XRRConfigSizes(config.get(), &count);
    ::Rotation rotation = 0;
    const SizeID current = XRRConfigCurrentConfiguration(config.get(), &rotation);
    // The index comes from the server and is checked before it is used as a subscript: with 4
    // sizes, 0 to 3 pass and 4 is refused.
    if (trap.Caught() || sizes == nullptr || current >= count) {
        return std::nullopt;
    }
    DisplayConfiguration configuration;
    configuration.Width = sizes[current].width;
    configuration.Height = sizes[current].height;
    configuration.WidthMm = sizes[current].mwidth;
    configuration.HeightMm = sizes[current].mheight;
    configuration.Rotation = rotation;
    for (int i = 0; i < count; ++i) {
        configuration.ScreenSizes.push_back({sizes[i].width, sizes[i].height});
    }
    return configuration;
}

// With CRTCs this is the area the primary one covers, so sides are swapped under a quarter turn;
// with nothing lit it is an empty DisplaySize. Without CRTCs the whole screen stands for the
// primary output.
DisplaySize DisplayConfiguration::PrimarySize() const
{
    if (!HasCrtcs) {
        return {Width, Height};
    }
    const Crtc* primary = PrimaryCrtc(*this);
    return primary == nullptr ? DisplaySize{}
                              : DisplaySize{static_cast<int>(primary->Width), static_cast<int>(primary->Height)};
}

// Computes the target and sends nothing to the server. It needs Outputs and Modes from a live
// capture: a configuration read by FromRecord has neither, so no mode is found and the result is
// nullopt.
std::optional<DisplayConfiguration> DisplayConfiguration::WithPrimaryMode(int width, int height) const
{
    const Crtc* primary = HasCrtcs ? PrimaryCrtc(*this) : nullptr;
    if (primary == nullptr) {
        return std::nullopt;
    }
    // The mode every output of the CRTC has at this size; the outputs that lack one.
    const auto commonMode = [&](const Crtc& crtc, std::vector<unsigned long>& lacking) {
        // A CRTC runs one mode, so its outputs must agree on the mode's id, not just its size. If
        // the first output finds mode 70 and the second finds 72 of the same size, 70 is common
        // and the second output is lacking.
        unsigned long common = 0;
        for (const unsigned long output : crtc.Outputs) {
            const unsigned long mode = FindMode(*this, output, width, height);
            if (mode == 0 || (common != 0 && mode != common)) {
                lacking.push_back(output);
            } else {
                common = mode;
            }
        }
        return common;
    };
    const auto switched = [&](Crtc crtc, unsigned long mode) {
        crtc.Mode = mode;
        // The request names the mode's size, the CRTC records the area covered: 1280x720 on a CRTC
        // turned by 90 degrees becomes 720 wide and 1280 high.
        crtc.Width = static_cast<unsigned>(SwapsAxes(crtc.Rotation) ? height : width);
        crtc.Height = static_cast<unsigned>(SwapsAxes(crtc.Rotation) ? width : height);
        return crtc;
    };

    // primary points into this configuration, not into the copy, so its X and Y stay put for the
    // comparisons while the copy's CRTCs are changed.
    DisplayConfiguration target = *this;
    for (Crtc& crtc : target.Crtcs) {
        const bool isPrimary = crtc.Id == primary->Id;
        // A clone is a lit CRTC with the same top left corner as the primary one. CRTCs elsewhere
        // keep mode and position; they are not moved up to a primary that got smaller.
        if (!isPrimary && !(Lit(crtc) && crtc.X == primary->X && crtc.Y == primary->Y)) {
            continue;
        }
        std::vector<unsigned long> lacking;
        const unsigned long mode = commonMode(crtc, lacking);
        if (isPrimary) {
            // Outputs sharing the primary's CRTC that cannot show the new mode are dark until the end.
            if (mode == 0 || Contains(lacking, ShownPrimary)) {
                // The shown primary output must take the mode itself; otherwise the whole switch
                // is given up, even if another output on its CRTC could show it.
                return std::nullopt;
            }
            std::erase_if(crtc.Outputs, [&](unsigned long output) { return Contains(lacking, output); });
            crtc = switched(crtc, mode);
        } else if (mode != 0 && lacking.empty()) {
            // A clone follows as a whole or not at all: if one of its outputs lacks the mode, the
            // CRTC keeps its old one, and the screen size below still makes room for it.
            crtc = switched(crtc, mode);
        }
    }

    // The screen becomes the smallest one from the origin that holds the lit CRTCs. With 1920x1080
    // at 0,0 beside 1280x1024 at 1920,0, switching the first to 1280x720 leaves the width at 3200,
    // and the height drops from 1080 to 1024.
    target.Width = 0;
    target.Height = 0;
    for (const Crtc& crtc : target.Crtcs) {
        if (Lit(crtc)) {
            target.Width = std::max(target.Width, crtc.X + static_cast<int>(crtc.Width));
            target.Height = std::max(target.Height, crtc.Y + static_cast<int>(crtc.Height));
        }
    }
    // Millimetres scale with the pixels, which keeps the dots per inch: 285 mm at 1080 lines
    // become 285 * 1024 / 1080 = 270 mm at 1024. Multiplying first matters in integers, as 1024 /
    // 1080 alone would be 0; the max() keeps a zero size from being a divisor.
    target.WidthMm = WidthMm * target.Width / std::max(Width, 1);
    target.HeightMm = HeightMm * target.Height / std::max(Height, 1);
    return target;
}

// Screen size and primary marking stay as they are; just the CRTCs change.
DisplayConfiguration DisplayConfiguration::WithoutOutputs(const std::vector<unsigned long>& outputs) const
{
    DisplayConfiguration result = *this;
    for (Crtc& crtc : result.Crtcs) {
        std::erase_if(crtc.Outputs, [&](unsigned long output) { return Contains(outputs, output); });
        if (crtc.Outputs.empty() || crtc.Mode == 0) {
            // Dark CRTCs are brought to one form, with rotation 1 (RR_Rotate_0, since 0 is no
            // valid rotation), so that leftover positions or sizes do not make two dark ones
            // differ in a comparison.
            crtc = Crtc{crtc.Id, 0, 0, 0, 0, 0, 1, {}};
        }
    }
    return result;
}

// Call it on the fresh capture: whether an output is connected is read from this configuration,
// while the CRTC driving it may be in either. An output that neither drives is left out.
std::vector<unsigned long> DisplayConfiguration::UnpluggedOf(const DisplayConfiguration& other) const
{
    std::vector<unsigned long> unplugged;
    for (const Output& output : Outputs) {
        const auto driven = [&](const DisplayConfiguration& configuration) {
            return std::any_of(configuration.Crtcs.begin(), configuration.Crtcs.end(),
                               [&](const Crtc& crtc) { return Contains(crtc.Outputs, output.Id); });
        };
        if (!output.Connected && (driven(*this) || driven(other))) {
            unplugged.push_back(output.Id);
        }
    }
    return unplugged;
}

// The field order is a contract with FromRecord, with each count ahead of its items. Outputs,
// Modes and ScreenSizes are not written: a configuration read back can be compared and applied,
// but not switched to another mode.
std::string DisplayConfiguration::ToRecord() const
{
    watch::RecordWriter record;
    record << static_cast<unsigned>(HasCrtcs) << Width << Height << WidthMm << HeightMm << unsigned{Rotation}
           << std::uint64_t{PrimaryOutput} << std::uint64_t{ShownPrimary} << Crtcs.size();
    for (const Crtc& crtc : Crtcs) {
        record << std::uint64_t{crtc.Id} << std::uint64_t{crtc.Mode} << crtc.X << crtc.Y << crtc.Width << crtc.Height
               << unsigned{crtc.Rotation} << crtc.Outputs.size();
        for (const unsigned long output : crtc.Outputs) {
            record << std::uint64_t{output};
        }
    }
    return record.Text();
}

std::optional<DisplayConfiguration> DisplayConfiguration::FromRecord(std::string_view text)
{
    // X ids are 29 bits; sizes and positions are 16-bit on the wire.
    constexpr std::uint64_t kMaxId = 0x1FFFFFFF;
    // Bounds the loops below, so a damaged count cannot make them fill memory.
    constexpr std::uint64_t kMaxCount = 4096;
    watch::RecordReader record(text);
    std::uint64_t hasCrtcs = 0;
    std::uint64_t rotation = 0;
    std::uint64_t primary = 0;
    std::uint64_t shown = 0;
    std::uint64_t crtcCount = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t widthMm = 0;
    std::int64_t heightMm = 0;
    // The single reads are not tested one by one; Complete() judges the record at the end. The
    // counts are tested at once, because they steer loops.
    record.Read(hasCrtcs, 1);
    record.Read(width, 0, 65535);
    record.Read(height, 0, 65535);
    record.Read(widthMm, 0, 1 << 30);
    record.Read(heightMm, 0, 1 << 30);
    record.Read(rotation, 0xFFFF);
    record.Read(primary, kMaxId);
    record.Read(shown, kMaxId);
    DisplayConfiguration configuration;
    if (!record.Read(crtcCount, kMaxCount)) {
        return std::nullopt;
    }
    configuration.HasCrtcs = hasCrtcs != 0;
    configuration.Width = static_cast<int>(width);
    configuration.Height = static_cast<int>(height);
    configuration.WidthMm = static_cast<int>(widthMm);
    configuration.HeightMm = static_cast<int>(heightMm);
    configuration.Rotation = static_cast<unsigned short>(rotation);
    configuration.PrimaryOutput = primary;
    configuration.ShownPrimary = shown;
    for (std::uint64_t i = 0; i < crtcCount; ++i) {
        std::uint64_t id = 0;
        std::uint64_t mode = 0;
        std::int64_t x = 0;
        std::int64_t y = 0;
        std::uint64_t crtcWidth = 0;
        std::uint64_t crtcHeight = 0;
        std::uint64_t crtcRotation = 0;
        std::uint64_t outputCount = 0;
        record.Read(id, kMaxId);
        record.Read(mode, kMaxId);
        record.Read(x, -32768, 32767);
        record.Read(y, -32768, 32767);
        record.Read(crtcWidth, 65535);
        record.Read(crtcHeight, 65535);
        record.Read(crtcRotation, 0xFFFF);
        if (!record.Read(outputCount, kMaxCount)) {
            return std::nullopt;
        }
        Crtc crtc{id, mode, static_cast<int>(x), static_cast<int>(y), static_cast<unsigned>(crtcWidth),
                  static_cast<unsigned>(crtcHeight), static_cast<unsigned short>(crtcRotation), {}};
        for (std::uint64_t j = 0; j < outputCount; ++j) {
            std::uint64_t output = 0;
            record.Read(output, kMaxId);
            crtc.Outputs.push_back(output);
        }
        configuration.Crtcs.push_back(std::move(crtc));
    }
    if (!record.Complete()) {
        return std::nullopt;
    }
    return configuration;
}

// Outputs, Modes and ScreenSizes are left out, so plugging in a monitor that no CRTC drives yet is
// no difference by itself, and a capture can equal a configuration that went through a record.
bool DisplayConfiguration::operator==(const DisplayConfiguration& other) const
{
    return HasCrtcs == other.HasCrtcs && Width == other.Width && Height == other.Height &&
        WidthMm == other.WidthMm && HeightMm == other.HeightMm && Rotation == other.Rotation &&
        PrimaryOutput == other.PrimaryOutput && ShownPrimary == other.ShownPrimary && Crtcs == other.Crtcs;
}

bool DisplayConfiguration::Apply(_XDisplay* display) const
{
    const std::optional<DisplayConfiguration> current = Capture(display);
    return current && Apply(display, *current);
}

// current must be the display's present state, since just the differences from it are sent. A
// false return can leave some CRTCs already changed; undoing that is up to CarryOut.
bool DisplayConfiguration::Apply(_XDisplay* display, const DisplayConfiguration& current) const
{
    if (current == *this) {
        return true;
    }
    if (!HasCrtcs || !current.HasCrtcs) {
        return false;
    }
    const Window root = DefaultRootWindow(display);
    x11::ErrorTrap trap(display);
    // The resources carry the configuration timestamp that goes out with each XRRSetCrtcConfig. If
    // the outputs or modes change after this, the server answers with a status other than success,
    // and Apply reports false.
    const ScreenResources resources(XRRGetScreenResourcesCurrent(display, root));
    if (!resources) {
        return false;
    }
    const auto wanted = [&](const Crtc& crtc) -> const Crtc* {
        const auto it = std::find_if(Crtcs.begin(), Crtcs.end(), [&](const Crtc& c) { return c.Id == crtc.Id; });
        return it == Crtcs.end() ? nullptr : &*it;
    };
    bool accepted = true;
    const auto set = [&](const Crtc& crtc) {
        std::vector<RROutput> outputs(crtc.Outputs.begin(), crtc.Outputs.end());
        const bool lit = Lit(crtc);
        // The call stands left of the && so that it is made even after an earlier CRTC was
        // refused; with accepted first, the remaining CRTCs would be skipped.
        accepted = XRRSetCrtcConfig(display, resources.get(), crtc.Id, CurrentTime, crtc.X, crtc.Y, lit ? crtc.Mode : 0,
                                    crtc.Rotation, lit ? outputs.data() : nullptr,
                                    lit ? static_cast<int>(outputs.size()) : 0) == RRSetConfigSuccess &&
            accepted;
    };

    // A CRTC that keeps its outputs and can take its new state within the screen as it is now changes at once;
    // one that would no longer fit the new screen, or changes its outputs, goes dark, and it and every CRTC that
    // lights up take their new state once the screen has its new size and no output is on two CRTCs.
    std::vector<const Crtc*> afterResize;
    // Other clients are held off until the ungrab, so none can act on a half-changed layout.
    // Nothing in between may return early, or call Capture: it may open a second connection, which
    // a grabbed server would not answer.
    XGrabServer(display);
    for (const Crtc& crtc : current.Crtcs) {
        const Crtc* target = wanted(crtc);
        if (target == nullptr || *target == crtc) {
            continue;
        }
        const bool sameOutputs = Lit(crtc) && target->Outputs == crtc.Outputs;
        // Going from 1920x1080 to 1280x720, the new state fits the old screen and is set here,
        // before the screen shrinks. The other way round it does not fit yet and waits in
        // afterResize; the old 1280x720 fits the new screen, so the CRTC stays lit meanwhile.
        if (Lit(*target) && sameOutputs && Fits(*target, current.Width, current.Height)) {
            set(*target);
            continue;
        }
        if (Lit(crtc) && (!Lit(*target) || !sameOutputs || !Fits(crtc, Width, Height))) {
            Crtc off = crtc;
            // Clearing the mode is enough: set() then sends neither mode nor outputs, which frees
            // the outputs for another CRTC.
            off.Mode = 0;
            set(off);
        }
        if (Lit(*target)) {
            afterResize.push_back(target);
        }
    }
    if (current.Width != Width || current.Height != Height || current.WidthMm != WidthMm ||
        current.HeightMm != HeightMm) {
        // The server refuses a size that would cut off a lit CRTC, hence the switching off before
        // it; a CRTC reaching beyond the screen is refused as well, hence the lighting up after
        // it.
        XRRSetScreenSize(display, root, Width, Height, WidthMm, HeightMm);
    }
    for (const Crtc* crtc : afterResize) {
        set(*crtc);
    }
    // The marking itself is given back, not ShownPrimary; 0 leaves no output marked, as it was.
    if (PrimaryOutput != current.PrimaryOutput) {
        XRRSetOutputPrimary(display, root, PrimaryOutput);
    }
    XUngrabServer(display);
    // Two sources of failure: a refused CRTC shows in the status of its reply, but the screen size
    // and primary output requests have no reply, and their errors reach just the trap.
    return !trap.Caught() && accepted;
}

namespace {

// RandR 1.1, the last resort for servers without CRTCs or where the CRTCs could not do it: the screen's size
// list, which turns every output but the primary one off. Nothing when the list holds no such size.
void SetScreenSize(Display* display, int width, int height)
{
    const Window root = DefaultRootWindow(display);
    x11::ErrorTrap trap(display);
    const ScreenConfig config(XRRGetScreenInfo(display, root));
    if (!config) {
        return;
    }
    int count = 0;
    const XRRScreenSize* sizes = XRRConfigSizes(config.get(), &count);
    for (int index = 0; index < count; ++index) {
        if (sizes[index].width == width && sizes[index].height == height) {
            Rotation rotation = 0;
            // Fetched so that the size changes and the present rotation stays.
            XRRConfigCurrentConfiguration(config.get(), &rotation);
            XRRSetScreenConfig(display, config.get(), root, index, rotation, CurrentTime);
            return;
        }
    }
}

}  // namespace

// The CRTC plan goes first, and the size list is tried when there is no such plan or it failed.
// RequestSize passes undoRefused as true; Restore passes false, so whatever part of the saved
// layout the CRTCs took is kept.
void CarryOut(_XDisplay* display, const DisplayPlan& plan, const DisplayConfiguration& current, bool undoRefused)
{
    bool done = false;
    if (plan.Crtcs) {
        done = plan.Crtcs->Apply(display, current);
        if (!done && undoRefused) {
            // The form that captures anew is needed here: after a partial change, current no
            // longer describes the display, and comparing it with itself would send nothing.
            current.Apply(display);
        }
    }
    if (!done && plan.ScreenSize) {
        SetScreenSize(display, plan.ScreenSize->Width, plan.ScreenSize->Height);
    }
    // Sends what Xlib still buffers and waits until the server has handled it, so other
    // connections see the result too. False keeps queued events for their readers.
    XSync(display, False);
}

}  // namespace toolkit::x11
