/*
 * Swaps, resets and closes the Worlds a game view holds. switchLevel drops the current World,
 * completes the start request with the view's own state and stores what startLevel yields.
 * selectLevelView and closeGameView close the level view before they destroy the World.
 * resetGameView also empties the kept and demand Worlds, the previous level, the loaded snapshot
 * and the row cache.
 */
#include "world/game_view.h"

#include "data/level/classic_data_source.h"
#include "world/level_view.h"

namespace halvren::world {

namespace {

Result<data::DataSource> openLevelSource(void* datFolder, std::string_view levelName) {
    return data::openClassicDataSource(*static_cast<const std::string*>(datFolder), levelName);
}

}  // namespace

bool selectLevelView(GameView& view) {
    // Read before closeLevelView runs, so the result tells how the view stood on entry.
    const bool loaded = view.view_loaded;
    closeLevelView(view);
    state::destroyWorld(view.world);
    return loaded;
}

Result<state::World*> switchLevel(GameView& view, const std::string& datFolder, std::string_view levelName,
                                  LevelStartRequest request) {
    // The old World goes even when startLevel then fails; in that case the clock keeps its old
    // value.
    state::destroyWorld(view.world);
    request.gameView = &view;
    request.lookup = nullptr;  // the other-World lookup comes with the kept levels
    request.lookupFlag = 1;
    request.rowCache = &view.row_cache;
    LevelStartInputs inputs;
    inputs.opener = &openLevelSource;
    // The context is an untyped pointer, so const is cast away here and restored in
    // openLevelSource.
    inputs.openerContext = const_cast<std::string*>(&datFolder);
    inputs.levelName = levelName;
    inputs.dialogGlyphWidths = view.dialog_glyph_widths;
    inputs.modelCache = view.model_cache;
    HV_TRY_ASSIGN(view.world, startLevel(inputs, request));
    view.clock = WorldClock{};
    return view.world.get();
}

void resetGameView(GameView& view) {
    state::destroyWorld(view.world);
    for (auto* worlds : {&view.kept_worlds, &view.demand_worlds}) {
        for (auto& [name, world] : *worlds) state::destroyWorld(world);
        worlds->clear();
    }
    view.previous_level.clear();
    if (view.loaded.present) view.loaded = LoadedSnapshot{};
    view.row_cache = state::ObjectRowCache{};
}

void closeGameView(GameView& view) {
    closeLevelView(view);
    state::destroyWorld(view.world);
    closeCachedViews(view);
    resetGameView(view);
    view.clock = WorldClock{};
}

}  // namespace halvren::world
