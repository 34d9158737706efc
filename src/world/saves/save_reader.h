#pragma once

// Reads save texts into level snapshots and lays a loaded game over the running one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "script/arena.h"
#include "script/value.h"
#include "world/levels/game_view.h"
#include "world/state/level_snapshot.h"

namespace halvren::world {

// The most a save file may hold.
inline constexpr std::size_t kSaveFileLimit = 64u << 20;
// Lists and maps nested deeper than this are refused.
inline constexpr std::size_t kSaveValueDepthLimit = 256;

// A backslash and "n" or "r" give a line feed or a carriage return, a
// backslash and any other byte that byte; a backslash at the end stays.
std::string_view unescapeSaveText(script::Arena& arena, std::string_view text);

struct ParsedSaveText {
    std::string_view text;
    std::size_t end = 0;  // the position after the closing quote
};
// `at` is the position of the opening double quote.
Result<ParsedSaveText> parseQuotedSaveString(script::Arena& arena, std::string_view text, std::size_t at);

struct ParsedSaveValue {
    script::ScriptValue value;
    std::size_t end = 0;  // the position after the value
};
// A value of a "v:" variable, lists and maps read without recursion.
Result<ParsedSaveValue> parseSaveValue(script::Arena& arena, std::string_view text, std::size_t at);

// The save format's kind words, compared exactly.
std::optional<state::ObjectKind> parseObjectKindName(std::string_view word);

// What has been read since the last object line, waiting for that object.
struct PendingSaveParts {
    std::vector<state::SavedVar> vars;
    std::vector<state::SavedSkill> skills;
    std::vector<state::SavedComponent> components;
};
// Hands the pending parts to the last object of `objects` and empties them.
void finishSavedObject(PendingSaveParts& pending, std::vector<state::SavedObject>& objects);

// The save text as a snapshot: its lines read and the end checks made.
// `presetHero` is the selected hero until a "hero" line names one.
Result<state::LevelSnapshot> readSaveText(std::string_view text, std::string_view presetHero);

// Reads the file (at most kSaveFileLimit bytes) and then its text.
Result<state::LevelSnapshot> readSaveFile(const std::string& path, std::string_view presetHero);

// The running game replaced by a loaded one: the game view closed and reset,
// the snapshot kept as its loaded game, the immunities taken, and the saved
// current level started and restored. From here on the old game is gone.
Status replaceRunningGame(GameView& view, const std::string& datFolder, state::LevelSnapshot&& snapshot);

// Puts the loaded game into the game view, replacing one kept before.
void keepLoadedSnapshot(GameView& view, state::LevelSnapshot&& snapshot);

// Reads slot `slotIndex` (0 to 29) of the saves folder and replaces the
// running game with it; without a slot path nothing happens. The level view
// is entered by the caller.
Status loadGame(GameView& view, const std::string& datFolder, const std::optional<std::string>& savesFolder,
                std::uint64_t slotIndex);

// "load: <Error>" and "retry: <Error>" at error level.
void logLoadError(Error error);
void logRetryError(Error error);

}  // namespace halvren::world
