// SPDX-License-Identifier: GPL-3.0-or-later
// Answer logic of the lab: key filter, expected ranges and check.
#include "model/answer_check.h"

#include "model/lab_angles.h"

namespace model {

namespace {

constexpr char32_t kComma = U',';
constexpr char32_t kFullStop = U'.';

}  // namespace

std::string_view ExpectedRange(int32_t angleIndex)
{
    const LabAngle* const angle = AngleOfItem(angleIndex);
    return angle == nullptr ? std::string_view{} : angle->ExpectedRange;
}

std::optional<char32_t> FilterRangeKey(std::string_view currentText, char32_t key)
{
    if (key == kBackspace)
        return key;
    if (key == kComma || key == kFullStop) {
        // The decimal separator is always the comma, whatever the regional settings; only one is allowed,
        // wherever the caret or the selection is. A comma never occurs inside a multi-byte UTF-8 sequence.
        if (currentText.find(',') != std::string_view::npos)
            return std::nullopt;
        return kComma;
    }
    if (key >= U'0' && key <= U'9')
        return key;
    return std::nullopt;
}

AnswerVerdict CheckAnswer(int32_t angleIndex, std::string_view text)
{
    // Compared as text, byte for byte: "8,50" or " 8,5" are not the reading of the ruler.
    const std::string_view expected = ExpectedRange(angleIndex);
    const bool matches = !expected.empty() && text == expected;
    if (text.empty())
        return AnswerVerdict::NoResult;
    return matches ? AnswerVerdict::Correct : AnswerVerdict::Wrong;
}

}  // namespace model
