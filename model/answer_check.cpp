// Answer logic of the lab: key filter, expected ranges and check.
#include "model/answer_check.h"

#include <array>

namespace model {

namespace {

constexpr char32_t kBackspace = 8;
constexpr char32_t kComma = U',';
constexpr char32_t kFullStop = U'.';

// The ranges at which the five flights bring the ball to rest, as the pupil reads them off the ruler.
constexpr std::array<std::string_view, 5> kExpectedRanges{"5", "8,5", "10", "8,5", "5"};

}  // namespace

std::string_view ExpectedRange(int32_t angleIndex)
{
    if (angleIndex < 0 || angleIndex >= static_cast<int32_t>(kExpectedRanges.size()))
        return {};
    return kExpectedRanges[static_cast<std::size_t>(angleIndex)];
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
