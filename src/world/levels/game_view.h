#pragma once

// The game view: the world clock, the level views and the level switch.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "world/levels/level_start.h"
#include "world/state/level_snapshot.h"
#include "world/state/view/level_view.h"
#include "world/state/view/view_camera.h"
#include "world/state/world.h"

namespace halvren::world {

// The run's world clock (all times in ms of SDL_GetTicks or the fixed-step clock).
struct WorldClock {
    std::uint64_t lastTick = 0;    // 0: not running
    std::uint64_t lastUpdate = 0;
    bool paused = false;           // toggled by the console and a key
    bool stopped = false;          // set after a failed tick
    std::uint32_t speed = 1;       // world ticks per 33 ms step; 0 freezes
};

// A loaded game's levels, held until each is entered.
struct LoadedSnapshot {
    state::LevelSnapshot snapshot;  // a level's name is blanked once it is used
    bool present = false;
};

// The location the party left for a battle, frozen, and the battle it was made for.
struct BattleReturn {
    state::LevelSnapshot snapshot;
    std::string battle;
    bool present = false;
};

// The view of the current location.
struct GameView {
    std::unique_ptr<state::World> world;  // none at start
    // Counts each time `world` is replaced or dropped, so that records outside
    // the view holding its objects can tell they must let go of them.
    std::uint64_t world_changes = 0;
    // Worlds of locations left, and those made on demand for other levels'
    // calls, by lower-cased level name.
    std::map<std::string, std::unique_ptr<state::World>> kept_worlds;
    std::map<std::string, std::unique_ptr<state::World>> demand_worlds;
    std::string previous_level;
    LoadedSnapshot loaded;
    state::ObjectRowCache row_cache;
    std::uint32_t backgroundWidth = 0;   // of the first background; 0 without
    std::uint32_t backgroundHeight = 0;
    WorldClock clock;
    // The dialogue font's glyph widths, set at start-up when the font loaded.
    const std::array<std::int32_t, 256>* dialog_glyph_widths = nullptr;
    // The App's model cache, which each World started here borrows; none: no models.
    const void* model_cache = nullptr;
    // Scroll, zoom and the camera's motion.
    state::ViewCamera camera;
    // The `dat` folder the view's levels start from (set by switchLevel), for
    // the levels the other-World lookup starts on demand.
    std::string level_folder;
    // The level view of `world`; cleared (a default record) while not loaded.
    state::LevelView view;
    bool view_loaded = false;
    // Views of levels left, by the exact bytes of the level name.
    std::unordered_map<std::string, state::LevelView> view_cache;
    // The World tick at which the camera last stepped.
    std::uint64_t step_tick = 0;
    // World ticks the party has stood about for, toward the next idle chatter.
    std::uint64_t idle_chatter_ticks = 0;
    // --- level switch ---
    // The party carried into the current battle, which its retry carries again.
    std::shared_ptr<PartyCarry> party_carry;
    BattleReturn battle_return;
};

// The World's side of opening another level archive: a loaded level view is
// torn down and the World destroyed. Answers whether a view was loaded.
bool selectLevelView(GameView& view);

// Frees the view's world, then starts the named level of Vardun's `dat`
// folder (or of the loaded project) as its new world; the level view is not
// loaded yet. The request's game view, lookup and row cache are the view's;
// a requested hero that exists becomes the selected hero. On an error the
// view has no world. With `restoreFrom` the saved level is laid over the new
// world and used up (its name emptied); a failed restore leaves the world.
Result<state::World*> switchLevel(GameView& view, const std::string& datFolder, std::string_view levelName,
                                  LevelStartRequest request, state::SavedLevel* restoreFrom = nullptr);

// Destroys every World the view holds, its previous level name and loaded
// game, and zeroes its row cache.
void resetGameView(GameView& view);

// Tears the level view and the cached views down, destroys the World, then
// resets the game view.
void closeGameView(GameView& view);

}  // namespace halvren::world
