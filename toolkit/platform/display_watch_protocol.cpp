// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/platform/display_watch_protocol.h"

#include <charconv>

namespace toolkit::watch {
namespace {

constexpr std::size_t kLengthBytes = 4;

// The length goes out byte by byte through shifts, so the host's byte order does not matter: a
// 300-byte record gets 2C 01 00 00. The size is cut to 32 bits and not checked against
// kMaxRecordLength here; WatchLog::Feed refuses a longer record.
std::string Encode(MessageKind kind, std::string_view record)
{
    std::string message(1, static_cast<char>(kind));
    const auto length = static_cast<std::uint32_t>(record.size());
    for (std::size_t byte = 0; byte < kLengthBytes; ++byte) {
        message += static_cast<char>((length >> (8 * byte)) & 0xFF);
    }
    message += record;
    return message;
}

template <class Number>
void Append(std::string& text, Number number)
{
    // Room for the longest 64-bit number, 20 characters with or without a sign. to_chars writes no
    // terminating zero, hence the append by range below.
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    if (!text.empty()) {
        text += ' ';
    }
    text.append(digits, end);
}

// Takes the next number off the front of `rest`; false when there is none or it is not a whole number.
template <class Number>
bool TakeNumber(std::string_view& rest, Number& number)
{
    const std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return false;
    }
    const char* end = rest.data() + rest.size();
    const auto [stop, error] = std::from_chars(rest.data() + start, end, number);
    // A number must end at a blank or at the end of the text, so "12x" fails as a whole instead of
    // yielding 12. Overflow fails too, as does a minus sign when Number is unsigned. On failure
    // `rest` stays where it was.
    if (error != std::errc{} || (stop != end && *stop != ' ')) {
        return false;
    }
    rest.remove_prefix(static_cast<std::size_t>(stop - rest.data()));
    return true;
}

}  // namespace

RecordWriter& RecordWriter::operator<<(std::uint64_t number)
{
    Append(text_, number);
    return *this;
}

RecordWriter& RecordWriter::operator<<(std::int64_t number)
{
    Append(text_, number);
    return *this;
}

bool RecordReader::Read(std::int64_t& value, std::int64_t low, std::int64_t high)
{
    std::int64_t number = 0;
    // The short circuit keeps a failed reader from taking further numbers.
    failed_ = failed_ || !TakeNumber(rest_, number) || number < low || number > high;
    if (!failed_) {
        value = number;
    }
    return !failed_;
}

bool RecordReader::Read(std::uint64_t& value, std::uint64_t high)
{
    std::uint64_t number = 0;
    failed_ = failed_ || !TakeNumber(rest_, number) || number > high;
    if (!failed_) {
        value = number;
    }
    return !failed_;
}

bool RecordReader::Complete() const
{
    return !failed_ && rest_.find_first_not_of(' ') == std::string_view::npos;
}

std::string EncodeSaved(std::string_view record)
{
    return Encode(MessageKind::Saved, record);
}

std::string EncodeSwitched(std::string_view record)
{
    return Encode(MessageKind::Switched, record);
}

std::string EncodeRestored()
{
    return std::string(1, static_cast<char>(MessageKind::Restored));
}

bool WatchLog::Feed(std::string_view bytes)
{
    // Broken is final: later bytes are dropped unread.
    if (broken_) {
        return false;
    }
    pending_ += bytes;
    std::size_t used = 0;
    while (used < pending_.size()) {
        const auto kind = static_cast<MessageKind>(pending_[used]);
        // The order the lab keeps: the saved record first, then switched records, the word last of all.
        const bool inOrder = !restored_ && (kind == MessageKind::Saved ? !saved_ : saved_.has_value());
        if (!inOrder || (kind != MessageKind::Saved && kind != MessageKind::Switched && kind != MessageKind::Restored)) {
            broken_ = true;
            break;
        }
        if (kind == MessageKind::Restored) {
            restored_ = true;
            ++used;
            continue;
        }
        // The message is still incomplete; `used` stays at its kind byte, and the next Feed parses
        // it again from there.
        if (pending_.size() - used < 1 + kLengthBytes) {
            break;
        }
        std::uint32_t length = 0;
        for (std::size_t byte = 0; byte < kLengthBytes; ++byte) {
            // Through unsigned char first, or a byte of 0x80 and above could be sign-extended and
            // set the higher bits of the length.
            length |= static_cast<std::uint32_t>(static_cast<unsigned char>(pending_[used + 1 + byte])) << (8 * byte);
        }
        // Tested before waiting for the text, so that a wrong length cannot make pending_ grow
        // without bound.
        if (length > kMaxRecordLength) {
            broken_ = true;
            break;
        }
        // With a length of 3 the whole message takes 8 bytes; after 7 of them nothing is stored
        // yet.
        if (pending_.size() - used < 1 + kLengthBytes + length) {
            break;
        }
        std::string record = pending_.substr(used + 1 + kLengthBytes, length);
        (kind == MessageKind::Saved ? saved_ : switched_) = std::move(record);
        used += 1 + kLengthBytes + length;
    }
    // Only whole messages go; the start of an unfinished one stays for the next call.
    pending_.erase(0, used);
    if (broken_) {
        pending_.clear();
    }
    return !broken_;
}

std::string_view WatchEndLine(WatchEnd end)
{
    switch (end) {
    case WatchEnd::Dismissed:
        return "display watcher: dismissed";
    case WatchEnd::GaveBack:
        return "display watcher: pipe broken, restored";
    case WatchEnd::LeftAlone:
        return "display watcher: pipe broken, left alone";
    case WatchEnd::GiveBackFailed:
        return "display watcher: pipe broken, restore failed";
    }
    // Reached only by a value outside the enumerators; the line is then empty.
    return {};
}

}  // namespace toolkit::watch
