// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the answer logic: expected ranges, the verdicts of typed texts, and the key filter of the range
// entry, both key by key and as whole typing sequences.
#include "model/answer_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace model {

// Each group of checks is a table of rows run by one parameterised test, so a new case is normally
// a new row. The expected ranges, the verdicts and the single keystrokes each compare one call of
// the model with the row's value. The typing sequences go through Type, which plays a small entry
// field: it gives the filter the text so far and the next key, then applies what comes back. The
// PrintTo overloads put a readable row into a failure message and must stay in the namespace of
// the type they print, where googletest looks them up.
void PrintTo(AnswerVerdict verdict, std::ostream* os)
{
    // There is no default label, so a compiler that checks switches can point out an enumerator
    // that has no case here. A value outside the three cases falls through to the line below the
    // switch and is printed as its number.
    switch (verdict) {
    case AnswerVerdict::NoResult: *os << "NoResult"; return;
    case AnswerVerdict::Correct: *os << "Correct"; return;
    case AnswerVerdict::Wrong: *os << "Wrong"; return;
    }
    *os << "AnswerVerdict(" << static_cast<int>(verdict) << ")";
}

}  // namespace model

namespace {

using model::AnswerVerdict;
using model::CheckAnswer;
using model::ExpectedRange;
using model::FilterRangeKey;

constexpr char32_t kBackspace = 8;

// Encodes one code point in one to four bytes, six payload bits in each continuation byte: U+044F
// (я) gives 0xC0 | 0x11 = 0xD1, then 0x80 | 0x0F = 0x8F. The typing rows expect only digits and
// commas to be handed on, so the longer forms come into play when the filter lets something else
// through, and the mismatch then shows that character.
std::string Utf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// A minimal entry with the caret at the end: what the filter hands on is appended, backspace removes the
// last code point.
std::string Type(std::string text, std::u32string_view keys)
{
    for (const char32_t key : keys) {
        // The filter judges the key against the text before the keystroke, so keys have to go in
        // one by one, each seeing the effect of the last.
        const std::optional<char32_t> passed = FilterRangeKey(text, key);
        if (!passed)
            continue;
        if (*passed == kBackspace) {
            // Continuation bytes have the form 10xxxxxx. For "8я" (38 D1 8F) the loop drops 8F and
            // the pop below it drops the lead byte D1, leaving "8" and no half character.
            while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
                text.pop_back();
            // The filter hands on backspace for an empty entry too, and pop_back on an empty
            // string is undefined.
            if (!text.empty())
                text.pop_back();
        } else {
            text += Utf8(*passed);
        }
    }
    return text;
}

// ---------------------------------------------------------------------------------------------------------

struct RangeRow {
    int32_t AngleIndex;
    std::string_view Expected;
};

void PrintTo(const RangeRow& row, std::ostream* os)
{
    *os << "index " << row.AngleIndex;
}

class ExpectedRangeTest : public testing::TestWithParam<RangeRow> {};

TEST_P(ExpectedRangeTest, TextOfTheIndex)
{
    EXPECT_EQ(ExpectedRange(GetParam().AngleIndex), GetParam().Expected);
}

// Items 0 to 4 have a range; outside them the text is empty. The two extremes of int32_t catch a
// bounds check that does arithmetic on the index and overflows.
INSTANTIATE_TEST_SUITE_P(Indices, ExpectedRangeTest,
                         testing::Values(RangeRow{0, "5"}, RangeRow{1, "8,5"}, RangeRow{2, "10"}, RangeRow{3, "8,5"},
                                         RangeRow{4, "5"}, RangeRow{-1, ""}, RangeRow{5, ""}, RangeRow{INT32_MIN, ""},
                                         RangeRow{INT32_MAX, ""}));

// ---------------------------------------------------------------------------------------------------------

struct VerdictRow {
    int32_t AngleIndex;
    std::string_view Text;
    AnswerVerdict Verdict;
};

void PrintTo(const VerdictRow& row, std::ostream* os)
{
    *os << "index " << row.AngleIndex << ", \"";
    // Control characters are written as hex, so the NUL of "5\0" shows up as \x0. Without the cast
    // to unsigned char, the UTF-8 bytes from 0x80 up would be negative where char is signed and
    // would be taken for control characters. std::dec puts the stream back for later numbers.
    for (const char c : row.Text) {
        if (static_cast<unsigned char>(c) < 0x20)
            *os << "\\x" << std::hex << static_cast<int>(c) << std::dec;
        else
            *os << c;
    }
    *os << "\"";
}

class VerdictTest : public testing::TestWithParam<VerdictRow> {};

TEST_P(VerdictTest, JudgesTheTextAsTyped)
{
    const VerdictRow& row = GetParam();
    EXPECT_EQ(CheckAnswer(row.AngleIndex, row.Text), row.Verdict);
}

// The text is compared as written, not as a number: "8,50", "08,5" and "10,0" are Wrong although
// their values match. An empty text is NoResult whatever the index, also for −1 and 5, which have
// no angle.
INSTANTIATE_TEST_SUITE_P(
    Table, VerdictTest,
    testing::Values(VerdictRow{-1, "", AnswerVerdict::NoResult}, VerdictRow{0, "", AnswerVerdict::NoResult},
                    VerdictRow{1, "", AnswerVerdict::NoResult}, VerdictRow{4, "", AnswerVerdict::NoResult},
                    VerdictRow{5, "", AnswerVerdict::NoResult}, VerdictRow{-1, "5", AnswerVerdict::Wrong},
                    VerdictRow{0, "5", AnswerVerdict::Correct}, VerdictRow{4, "5", AnswerVerdict::Correct},
                    VerdictRow{2, "5", AnswerVerdict::Wrong}, VerdictRow{1, "8,5", AnswerVerdict::Correct},
                    VerdictRow{3, "8,5", AnswerVerdict::Correct}, VerdictRow{1, "8,50", AnswerVerdict::Wrong},
                    VerdictRow{1, "8,6", AnswerVerdict::Wrong}, VerdictRow{1, "8,66", AnswerVerdict::Wrong},
                    VerdictRow{1, "08,5", AnswerVerdict::Wrong}, VerdictRow{1, "8.5", AnswerVerdict::Wrong},
                    VerdictRow{1, "8,5,5", AnswerVerdict::Wrong}, VerdictRow{2, "10", AnswerVerdict::Correct},
                    VerdictRow{2, "10,", AnswerVerdict::Wrong}, VerdictRow{2, "10,0", AnswerVerdict::Wrong}));

// The explicit length 2 keeps the NUL in the view; without it the text would end at "5" and be
// Correct. The last row is "8", a fullwidth comma (EF BC 8C) and "5", written as two literals
// because a hex escape runs on over following hex digits and would take the 5 into \x8C.
INSTANTIATE_TEST_SUITE_P(
    Wider, VerdictTest,
    testing::Values(VerdictRow{0, " 5", AnswerVerdict::Wrong}, VerdictRow{0, "5 ", AnswerVerdict::Wrong},
                    VerdictRow{3, "8.5", AnswerVerdict::Wrong}, VerdictRow{3, "8,5,5", AnswerVerdict::Wrong},
                    VerdictRow{5, "5", AnswerVerdict::Wrong}, VerdictRow{-2, "5", AnswerVerdict::Wrong},
                    VerdictRow{INT32_MIN, "5", AnswerVerdict::Wrong}, VerdictRow{0, "пять", AnswerVerdict::Wrong},
                    VerdictRow{1, "8,5 м", AnswerVerdict::Wrong}, VerdictRow{2, "010", AnswerVerdict::Wrong},
                    VerdictRow{2, "10.0", AnswerVerdict::Wrong}, VerdictRow{2, "1e1", AnswerVerdict::Wrong},
                    VerdictRow{0, "8,5", AnswerVerdict::Wrong}, VerdictRow{1, "10", AnswerVerdict::Wrong},
                    VerdictRow{4, "5,0", AnswerVerdict::Wrong},
                    VerdictRow{0, std::string_view("5\0", 2), AnswerVerdict::Wrong},
                    VerdictRow{1,
                               "8\xEF\xBC\x8C"
                               "5",
                               AnswerVerdict::Wrong}));

// ---------------------------------------------------------------------------------------------------------

struct KeyRow {
    std::string_view Name;
    std::string_view Text;  // the entry before the keystroke, UTF-8
    char32_t Key;
    // std::nullopt means the key is swallowed. The value can differ from Key: a full stop is
    // handed on as a comma.
    std::optional<char32_t> Passed;
};

void PrintTo(const KeyRow& row, std::ostream* os)
{
    *os << row.Name;
}

class KeyFilterTest : public testing::TestWithParam<KeyRow> {};

TEST_P(KeyFilterTest, HandsOnOrSwallows)
{
    const KeyRow& row = GetParam();
    EXPECT_EQ(FilterRangeKey(row.Text, row.Key), row.Passed);
}

// Slash and colon are the code points right before '0' and right after '9', so they catch a range
// check that is off by one. Only a comma already in the text blocks another separator; a pasted
// full stop does not. Separators and digits of other scripts are swallowed, not converted.
const KeyRow kKeys[] = {
    {"backspace on empty", "", 8, 8},
    {"backspace with comma", "8,5", 8, 8},
    {"backspace on pasted text", "abc", 8, 8},
    {"digit 0", "", U'0', U'0'},
    {"digit 9 after comma", "8,", U'9', U'9'},
    {"digit with comma and more", "8,5", U'5', U'5'},
    {"slash below digits", "", U'/', std::nullopt},
    {"colon above digits", "", U':', std::nullopt},
    {"comma first", "", U',', U','},
    {"comma after digits", "10", U',', U','},
    {"full stop becomes comma", "8", U'.', U','},
    {"full stop first becomes comma", "", U'.', U','},
    {"second comma", "8,", U',', std::nullopt},
    {"full stop after comma", "8,5", U'.', std::nullopt},
    {"comma with comma first", ",5", U',', std::nullopt},
    {"comma with pasted comma in the middle", "1,2,3", U',', std::nullopt},
    {"comma after pasted full stop", "8.5", U',', U','},
    {"comma after Cyrillic text", "пять", U'.', U','},
    {"Enter", "8", 13, std::nullopt},
    {"Tab", "8", 9, std::nullopt},
    {"Escape", "8", 27, std::nullopt},
    {"NUL", "", 0, std::nullopt},
    {"Ctrl+V as a character", "", 22, std::nullopt},
    {"DEL", "8", 127, std::nullopt},
    {"space", "8", U' ', std::nullopt},
    {"minus", "", U'-', std::nullopt},
    {"plus", "", U'+', std::nullopt},
    {"Latin small", "", U'a', std::nullopt},
    {"Latin capital e", "1", U'E', std::nullopt},
    {"Cyrillic small ya", "", U'я', std::nullopt},
    {"Cyrillic capital yo", "", U'Ё', std::nullopt},
    {"Cyrillic small be", "", U'б', std::nullopt},
    {"fullwidth comma", "8", U'，', std::nullopt},
    {"Arabic decimal separator", "8", U'٫', std::nullopt},
    {"fullwidth digit", "", U'５', std::nullopt},
    {"Arabic-Indic digit", "", U'٥', std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyFilterTest, testing::ValuesIn(kKeys));

// ---------------------------------------------------------------------------------------------------------

struct TypingRow {
    std::string_view Name;
    std::string_view Start;  // pasted or earlier text, UTF-8
    // One element is one keystroke, so a Cyrillic letter counts as a single key although it takes
    // two bytes in the entry.
    std::u32string_view Keys;
    std::string_view Result;  // UTF-8
};

void PrintTo(const TypingRow& row, std::ostream* os)
{
    *os << row.Name;
}

class TypingTest : public testing::TestWithParam<TypingRow> {};

// Start goes in unfiltered, so a row with pasted text may end with characters that the filter
// would not hand on, as "8.5," does.
TEST_P(TypingTest, EntryHoldsOnlyDigitsAndOneComma)
{
    const TypingRow& row = GetParam();
    EXPECT_EQ(Type(std::string(row.Start), row.Keys), row.Result);
}

// Deleting the comma allows a new one: "8,5" and two backspaces leave "8", then the full stop
// comes in as a comma and 5 makes "8,5". The control character row is split into two literals so
// that \x01 does not take in the digit 1 after it.
const TypingRow kTyping[] = {
    {"digit then full stop", "", U"8.", "8,"},
    {"further separators dropped", "", U"8.,.,", "8,"},
    {"answer with full stop", "", U"8.5", "8,5"},
    {"second comma after the fraction", "", U"8,5,5", "8,55"},
    {"comma again after deleting it", "", U"8,\b,5", "8,5"},
    {"comma again after deleting the fraction too", "", U"8,5\b\b.5", "8,5"},
    {"comma first", "", U",5", ",5"},
    {"control characters dropped", "",
     U"\r\t\x1b\x01"
     U"1\r0\n",
     "10"},
    {"backspace passes", "", U"10\b", "1"},
    {"backspace on empty", "", U"\b\b5", "5"},
    {"signs and space dropped", "", U"-8 +,5", "8,5"},
    {"letters dropped", "", U"a8Zб,ё5Я", "8,5"},
    {"pasted full stop does not block a comma", "8.5", U",", "8.5,"},
    {"pasted comma blocks", "8,5", U".,1", "8,51"},
    {"backspace removes a pasted Cyrillic letter", "8я", U"\b,5", "8,5"},
    {"backspace removes the whole pasted text", "м,", U"\b\b\b.", ","},
};

INSTANTIATE_TEST_SUITE_P(Sequences, TypingTest, testing::ValuesIn(kTyping));

}  // namespace
