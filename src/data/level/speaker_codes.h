#pragma once

// The speaker codes of voice files.

#include <array>
#include <string_view>

namespace halvren::data {

// A speaking character of Vardun's dialogues and the two-letter code its
// voice files carry.
struct SpeakerCode {
    std::string_view name;
    std::string_view code;
};

// The code of a speaker that has none of its own.
inline constexpr std::string_view noSpeakerCode = "xx";

// The one table of speakers with voices; names match ASCII case-insensitively.
extern const std::array<SpeakerCode, 15> speakerCodes;

// The code of the first row whose name matches, or none.
const SpeakerCode* findSpeakerCode(std::string_view speaker);

}  // namespace halvren::data
