#pragma once

// Starting a level: the World made from its data source, its objects, its
// camera, the start hooks, and the level shown and entered.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "data/level/data_source.h"
#include "world/state/world.h"

namespace halvren::world {

struct PartyCarry;

// The other-World lookup kept in a new World.
using OtherWorldLookup = Result<state::World*> (*)(void* gameView, std::string_view name, std::uint32_t flag);

// What the level switch asks of a start besides the level's name.
struct LevelStartRequest {
    const PartyCarry* carried = nullptr;  // none at a new game
    void* gameView = nullptr;
    OtherWorldLookup lookup = nullptr;
    std::uint32_t lookupFlag = 0;
    std::string requestedHero;  // empty: none
    state::ObjectRowCache* rowCache = nullptr;  // none: the World's own
    std::uint8_t startFlag = 0;
};

// Opens the named level's data source.
using LevelSourceOpener = Result<data::DataSource> (*)(void* context, std::string_view levelName);

struct LevelStartInputs {
    LevelSourceOpener opener = nullptr;
    void* openerContext = nullptr;
    std::string_view levelName;
    const void* modelCache = nullptr;
    // The dialogue font's glyph widths; none: every dialog line is one row.
    const std::array<std::int32_t, 256>* dialogGlyphWidths = nullptr;
};

// The new World, or the error of the step that failed; a failed start
// leaves no World and releases the data source once.
Result<std::unique_ptr<state::World>> startLevel(const LevelStartInputs& inputs, const LevelStartRequest& request);

// Level.OnShown after the level's after_select_gui; marks the videos they queued.
Status showLevel(state::World& world);
// Level.OnEnter, then Game.OnLevelEnter with the level object.
Status announceLevelEnter(state::World& world);

}  // namespace halvren::world
