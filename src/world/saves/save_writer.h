#pragma once

// The save file's text written from a snapshot, the slot and thumbnail paths,
// and writing a slot.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/image/rgba_image.h"
#include "script/value.h"
#include "world/levels/game_view.h"
#include "world/saves/save_slots.h"
#include "world/state/level_snapshot.h"

namespace halvren::world {

// The classic ids the snapshot's immunity masks belong to, by index.
inline constexpr std::array<std::int32_t, state::kImmunityClasses> kImmunityClassIds = {
    125, 105, 107, 124, 101, 113, 114, 131, 122, 118, 128, 108, 138, 120, 100, 115, 116, 129,
    135, 137, 119, 139, 130, 121, 132, 106, 126, 136, 117, 109, 123, 110, 102, 133, 127};

// The class word of an object without a class (the game object's): the
// class field is one word, so the empty class needs a word of its own.
inline constexpr std::string_view kNoClassWord = "-";

// "level", "animation", … "other"; a kind past the table writes "other".
std::string_view objectKindWord(state::ObjectKind kind);

// The whole save text into `out` (cleared first). A single-word field holding
// a blank, or a raw text holding a line break, cannot be read back: BadSave
// with a "save: " warning naming the text.
Status writeSaveText(const state::LevelSnapshot& snapshot, std::string_view saveName, std::string& out);
// The "var" lines; BadSave for a variable name that is no single word.
Status writeSaveVars(std::string& out, const std::vector<state::SavedVar>& vars);

// Line feeds, carriage returns and backslashes as "\n", "\r" and "\\".
void escapeSaveText(std::string& out, std::string_view text);
// Quoted, its double quotes escaped too.
void writeSaveString(std::string& out, std::string_view text);
// The shortest decimal that reads back as the same float, never an exponent.
void writeSaveFloat(std::string& out, float value);
// Nested lists and maps are walked with a stack of their own.
void writeSaveValue(std::string& out, const script::ScriptValue& value);

// A fresh snapshot of the game written into the slot, then its thumbnail
// (none: the old thumbnail is deleted). Gives the slot file's path, none when
// the slot has no path (nothing is written). On an error a slot file already
// moved into place stays; the previous one is untouched until the move.
Result<std::optional<std::string>> writeSaveSlot(GameView& view, const std::optional<std::string>& savesFolder,
                                                 std::uint64_t slotIndex, std::string_view saveName,
                                                 const data::RgbaImage* thumbnail);

}  // namespace halvren::world
