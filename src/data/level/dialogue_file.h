#pragma once

// Vardun's dialogue files: lines for a speaker and edition.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

// Vardun's .dlg conversations.
namespace halvren::data {

struct DialogueLine {
    std::string who;
    std::string text;
    std::string voice;  // empty when no name can be formed
    std::int32_t cam[2] = {0, 0};
    bool hasCam = false;
};

// The edition whose port_meet_bt.dlg carries one extra, unvoiced entry.
inline constexpr std::uint32_t skipMarkEditionLanguage = 3;

// name + ".dlg", NoSpaceLeft when it does not fit a 112-byte buffer.
Result<std::string> dialogFileName(std::string_view name);

// Whether the asked name and edition read with the skip mark at entry 7.
bool dialogueHasSkipMark(std::string_view askedName, std::uint32_t editionLanguage);

// Parses a dialogue's text. `askedName` forms the voice file names.
std::vector<DialogueLine> parseDialogue(std::string_view text, std::string_view askedName, bool skipMark);

// The index of the entry to read for the asked name among the names of an
// archive's entries (the bare name, then with ".dlg"), or NotFound.
Result<std::size_t> findDialogEntry(const std::vector<std::string_view>& entryNames, std::string_view askedName);

}  // namespace halvren::data
