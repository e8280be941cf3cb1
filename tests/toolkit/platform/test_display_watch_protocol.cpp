// SPDX-License-Identifier: GPL-3.0-or-later
// What the lab tells its display watcher, and the watcher's decision once the lab has gone: the same code on
// X11 and on Windows.
#include "toolkit/platform/display_watch_protocol.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

using toolkit::watch::EncodeRestored;
using toolkit::watch::EncodeSaved;
using toolkit::watch::EncodeSwitched;
using toolkit::watch::RecordReader;
using toolkit::watch::RecordWriter;
using toolkit::watch::WatchLog;

TEST(DisplayWatchRecord, NumbersComeBackInTheirOrder)
{
    RecordWriter writer;
    writer << 0 << -32768 << 65535u << std::uint64_t{0x1FFFFFFF} << std::int64_t{-1};
    EXPECT_EQ(writer.Text(), "0 -32768 65535 536870911 -1");
    RecordReader reader(writer.Text());
    std::int64_t zero = 7;
    std::int64_t negative = 0;
    std::uint64_t large = 0;
    std::uint64_t id = 0;
    std::int64_t last = 0;
    EXPECT_TRUE(reader.Read(zero, 0, 0));
    EXPECT_TRUE(reader.Read(negative, -32768, 32767));
    EXPECT_TRUE(reader.Read(large, 65535));
    EXPECT_TRUE(reader.Read(id, 0x1FFFFFFF));
    EXPECT_TRUE(reader.Read(last, -1, 1));
    EXPECT_TRUE(reader.Complete());
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(negative, -32768);
    EXPECT_EQ(large, 65535u);
    EXPECT_EQ(id, 0x1FFFFFFFu);
    EXPECT_EQ(last, -1);
}

struct BadRecord {
    const char* name;
    const char* text;
};

void PrintTo(const BadRecord& row, std::ostream* out)
{
    *out << row.name;
}

class DisplayWatchBadRecord : public testing::TestWithParam<BadRecord> {};

// Two numbers in 0 … 100 are read: every one of these texts fails, and once one read has failed so do the rest.
TEST_P(DisplayWatchBadRecord, IsRefused)
{
    RecordReader reader(GetParam().text);
    std::int64_t first = -1;
    std::uint64_t second = 0;
    const bool firstRead = reader.Read(first, 0, 100);
    const bool secondRead = reader.Read(second, 100);
    EXPECT_FALSE(firstRead && secondRead && reader.Complete());
    if (!firstRead) {
        EXPECT_EQ(first, -1);
        EXPECT_FALSE(secondRead) << "a read after a failed one succeeded";
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, DisplayWatchBadRecord,
                         testing::Values(BadRecord{"empty", ""}, BadRecord{"one_number", "5"},
                                         BadRecord{"three_numbers", "5 6 7"}, BadRecord{"out_of_range", "101 6"},
                                         BadRecord{"negative_unsigned", "5 -6"}, BadRecord{"glued_text", "5x 6"},
                                         BadRecord{"not_a_number", "five 6"}, BadRecord{"beyond_64_bits",
                                                                                        "5 99999999999999999999"}),
                         [](const auto& info) { return std::string(info.param.name); });

std::string Stream()
{
    return EncodeSaved("1920 1080") + EncodeSwitched("1600 900") + EncodeSwitched("1600 901") + EncodeRestored();
}

// However the bytes come off the pipe, in one piece or byte by byte, the watcher hears the same.
TEST(DisplayWatchLog, HearsTheSameInPiecesOfAnySize)
{
    const std::string stream = Stream();
    for (const std::size_t piece : {stream.size(), std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
        WatchLog log;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            ASSERT_TRUE(log.Feed(std::string_view(stream).substr(at, piece))) << "piece " << piece << " at " << at;
        }
        EXPECT_EQ(log.Saved(), "1920 1080");
        EXPECT_EQ(log.Switched(), "1600 901") << "the latest switched record counts";
        EXPECT_TRUE(log.Restored());
        EXPECT_FALSE(log.Broken());
    }
}

// A record counts only once it has fully come; the word alone is no record.
TEST(DisplayWatchLog, RecordCountsOnceComplete)
{
    const std::string saved = EncodeSaved("1920 1080");
    WatchLog log;
    EXPECT_TRUE(log.Feed(saved.substr(0, saved.size() - 1)));
    EXPECT_FALSE(log.Saved().has_value());
    EXPECT_TRUE(log.Feed(saved.substr(saved.size() - 1)));
    EXPECT_EQ(log.Saved(), "1920 1080");
    EXPECT_FALSE(log.Switched().has_value());
    EXPECT_FALSE(log.Restored());
}

struct BrokenStream {
    const char* name;
    std::string bytes;
    bool savedHeard;     // the saved record came before what broke the stream
    bool restoredHeard;  // and the word
};

void PrintTo(const BrokenStream& row, std::ostream* out)
{
    *out << row.name;
}

class DisplayWatchBrokenStream : public testing::TestWithParam<BrokenStream> {};

TEST_P(DisplayWatchBrokenStream, IsNoLabsAndKeepsWhatCameBefore)
{
    WatchLog log;
    EXPECT_FALSE(log.Feed(GetParam().bytes));
    EXPECT_TRUE(log.Broken());
    EXPECT_EQ(log.Saved().has_value(), GetParam().savedHeard);
    EXPECT_EQ(log.Restored(), GetParam().restoredHeard);
    EXPECT_FALSE(log.Feed(EncodeRestored())) << "nothing is taken in after the break";
    EXPECT_EQ(log.Restored(), GetParam().restoredHeard);
}

std::string TooLong()
{
    std::string message = EncodeSaved("");
    message[4] = 0x7F;
    return message;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, DisplayWatchBrokenStream,
    testing::Values(BrokenStream{"unknown_kind", "X", false, false},
                    BrokenStream{"switched_before_saved", EncodeSwitched("1600 900"), false, false},
                    BrokenStream{"restored_before_saved", EncodeRestored(), false, false},
                    BrokenStream{"saved_twice", EncodeSaved("1") + EncodeSaved("2"), true, false},
                    BrokenStream{"record_after_restored", EncodeSaved("1") + EncodeRestored() + EncodeSwitched("2"),
                                 true, true},
                    BrokenStream{"record_too_long", TooLong(), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The decision once the pipe broke, on records compared as they are: the saved display is given back when the
// lab had saved one, the display differs from it and is still as the lab left it, or the lab died between its
// two records, in the middle of its switch.
struct BreakCase {
    const char* name;
    std::optional<std::string> saved;
    std::optional<std::string> switched;
    std::string current;
    bool givesBack;
};

void PrintTo(const BreakCase& row, std::ostream* out)
{
    *out << row.name;
}

class DisplayWatchAfterBreak : public testing::TestWithParam<BreakCase> {};

TEST_P(DisplayWatchAfterBreak, Decides)
{
    const BreakCase& row = GetParam();
    EXPECT_EQ(toolkit::watch::GiveBackAfterBreak(row.saved, row.switched, row.current,
                                                 [](const std::string& a, const std::string& b) { return a == b; }),
              row.givesBack);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayWatchAfterBreak,
    testing::Values(BreakCase{"still_as_switched", "1920x1080", "1600x900", "1600x900", true},
                    BreakCase{"changed_by_another_program", "1920x1080", "1600x900", "1366x768", false},
                    BreakCase{"given_back_by_another_program", "1920x1080", "1600x900", "1920x1080", false},
                    BreakCase{"switch_changed_nothing", "1600x900", "1600x900", "1600x900", false},
                    BreakCase{"died_during_the_switch", "1920x1080", std::nullopt, "1600x900", true},
                    BreakCase{"died_before_switching", "1920x1080", std::nullopt, "1920x1080", false},
                    BreakCase{"died_before_saving", std::nullopt, std::nullopt, "1600x900", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
