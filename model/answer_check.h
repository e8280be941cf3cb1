// SPDX-License-Identifier: GPL-3.0-or-later
// Answer logic of the lab: the filter on characters typed into the range entry, the expected range of each
// angle and the judgement of a typed range. Standard library only; texts are UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace model {

enum class AnswerVerdict {
    NoResult,  // nothing typed
    Correct,   // the text is the expected range of the chosen angle
    Wrong,     // any other text, also while no angle is chosen
};

// Expected range [m] of an angle index 0 … 4 (15 … 75 degrees), written with a decimal comma;
// empty outside 0 … 4.
std::string_view ExpectedRange(int32_t angleIndex);

// Backspace as a typed character: its control code, which FilterRangeKey hands on so that the entry can delete.
inline constexpr char32_t kBackspace = 8;

// The character to hand on to the range entry for a typed character (a Unicode code point, Backspace as
// kBackspace), or none to swallow it. currentText is the whole text of the entry before the keystroke.
std::optional<char32_t> FilterRangeKey(std::string_view currentText, char32_t key);

// Judges the entry's text against the expected range of the chosen angle index (−1: none chosen).
AnswerVerdict CheckAnswer(int32_t angleIndex, std::string_view text);

}  // namespace model
