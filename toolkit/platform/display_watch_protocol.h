// SPDX-License-Identifier: GPL-3.0-or-later
// What the lab and its display watcher say to each other, on X11 and on Windows alike, and what the watcher
// decides when the lab has gone. The lab opens a pipe to the watcher just before its first display switch and
// sends, in this order:
//   - the saved record: the display as the lab found it, before it touched it;
//   - the switched record: the display as the lab left it, read back from the display after the switch (sent
//     again, with the display as it is then, after a restore that failed);
//   - the word "restored", once the lab has given the display back itself.
// A record is the system's own description of a display (X11: the RandR configuration; Windows: the mode),
// written as a list of whole numbers. The pipe breaking without the word means the lab died.
// No system headers and no Qt here: the same code runs in the lab and in its watcher.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit::watch {

// A record's text: whole numbers, one blank between two.
class RecordWriter {
public:
    RecordWriter& operator<<(std::uint64_t number);
    RecordWriter& operator<<(std::int64_t number);
    RecordWriter& operator<<(int number) { return *this << static_cast<std::int64_t>(number); }
    RecordWriter& operator<<(unsigned number) { return *this << static_cast<std::uint64_t>(number); }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// Reads a record's numbers back in the order they were written. Once a number is missing or out of its range,
// every later read fails too, so that a caller may read the whole record and ask Ok() once.
class RecordReader {
public:
    explicit RecordReader(std::string_view text) : rest_(text) {}
    // False (and the value untouched) when the next number is missing, malformed or outside [low, high].
    bool Read(std::int64_t& value, std::int64_t low, std::int64_t high);
    bool Read(std::uint64_t& value, std::uint64_t high);
    // Whether every read succeeded and the record holds nothing more.
    bool Complete() const;

private:
    std::string_view rest_;
    bool failed_ = false;
};

// The messages on the pipe: one kind byte, and for a record its length (4 bytes, least significant first) and
// its text.
enum class MessageKind : char { Saved = 'S', Switched = 'W', Restored = 'R' };
std::string EncodeSaved(std::string_view record);
std::string EncodeSwitched(std::string_view record);
std::string EncodeRestored();

// Records are at most this long [bytes]; a longer length is no message of the lab's.
inline constexpr std::uint32_t kMaxRecordLength = 1 << 20;

// What the watcher has heard so far, fed with the bytes as they come off the pipe, in pieces of any size.
class WatchLog {
public:
    // False once the bytes are no messages of the lab's (an unknown kind, a record out of order or too long);
    // what was heard before stays, and the rest is not taken in.
    bool Feed(std::string_view bytes);

    const std::optional<std::string>& Saved() const { return saved_; }
    // The latest switched record.
    const std::optional<std::string>& Switched() const { return switched_; }
    bool Restored() const { return restored_; }
    bool Broken() const { return broken_; }

private:
    std::string pending_;
    std::optional<std::string> saved_;
    std::optional<std::string> switched_;
    bool restored_ = false;
    bool broken_ = false;
};

// How the watcher ended, and the line it writes on its standard error as it does.
enum class WatchEnd {
    Dismissed,             // the lab said "restored"
    GaveBack,              // the pipe broke, and the display was given back
    LeftAlone,             // the pipe broke, and the display was left as it was
    GiveBackFailed,        // the pipe broke, and the system refused the saved display
};
std::string_view WatchEndLine(WatchEnd end);

// The watcher's decision once the pipe has broken without the word "restored": the saved display is to be
// given back when the lab had saved one, the display differs from it, and it is still as the lab left it. A
// lab that died between its saved and its switched record was in the middle of its switch: whatever the
// display shows then is the lab's doing. `sameDisplay(a, b)` says whether two records describe the same
// display; `current` is the display as the watcher reads it now.
template <class Record, class SameDisplay>
bool GiveBackAfterBreak(const std::optional<Record>& saved, const std::optional<Record>& switched,
                        const Record& current, SameDisplay sameDisplay)
{
    if (!saved || sameDisplay(current, *saved)) {
        return false;
    }
    return !switched || sameDisplay(current, *switched);
}

}  // namespace toolkit::watch
