#include "data/level/speaker_codes.h"

#include "base/text.h"

namespace halvren::data {

// Stand-in rows: no copy of the game's dialogues is at hand to take the real
// speaker names from; the codes must match the voice files' names.
const std::array<SpeakerCode, 15> speakerCodes = {{
    {"Bertram", "bt"},
    {"Oskel", "os"},
    {"Marla", "ma"},
    {"Tobin", "tb"},
    {"Elsa", "el"},
    {"Grisk", "gr"},
    {"Hedda", "he"},
    {"Ivo", "iv"},
    {"Jorun", "jo"},
    {"Kasimir", "ka"},
    {"Lenka", "le"},
    {"Mirek", "mi"},
    {"Nadja", "na"},
    {"Radek", "ra"},
    {"HQ", "hq"},
}};

const SpeakerCode* findSpeakerCode(std::string_view speaker) {
    for (const SpeakerCode& row : speakerCodes) {
        if (text::equalsNoCase(row.name, speaker)) return &row;
    }
    return nullptr;
}

}  // namespace halvren::data
