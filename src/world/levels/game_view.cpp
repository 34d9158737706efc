/*
 * Swaps the World a game view holds for that of another level, or drops it. Wherever the view's
 * World is destroyed the change counter goes up too, which records outside the view rely on.
 * switchLevel links the request to the view, leaves the start to startLevel and then lays a save
 * over the result if one is given.
 */
#include "world/levels/game_view.h"

#include "data/level/classic_data_source.h"
#include "world/levels/other_worlds.h"
#include "world/levels/level_restore.h"
#include "world/view/level_view.h"

namespace halvren::world {

namespace {

// The context must point at a std::string, as the one switchLevel passes does.
Result<data::DataSource> openLevelSource(void* datFolder, std::string_view levelName) {
    return data::openClassicDataSource(*static_cast<const std::string*>(datFolder), levelName);
}

}  // namespace

bool selectLevelView(GameView& view) {
    const bool loaded = view.view_loaded;
    closeLevelView(view);
    state::destroyWorld(view.world);
    ++view.world_changes;
    return loaded;
}

Result<state::World*> switchLevel(GameView& view, const std::string& datFolder, std::string_view levelName,
                                  LevelStartRequest request, state::SavedLevel* restoreFrom) {
    // The old World goes before the new one starts. levelName is a view read after this, so it
    // must not point into the old World.
    state::destroyWorld(view.world);
    ++view.world_changes;
    request.gameView = &view;
    request.lookup = &lookupOtherWorld;
    request.lookupFlag = 1;
    view.level_folder = datFolder;
    request.rowCache = &view.row_cache;
    LevelStartInputs inputs;
    inputs.opener = &openLevelSource;
    inputs.openerContext = const_cast<std::string*>(&datFolder);
    inputs.levelName = levelName;
    inputs.dialogGlyphWidths = view.dialog_glyph_widths;
    inputs.modelCache = view.model_cache;
    HV_TRY_ASSIGN(view.world, startLevel(inputs, request));
    view.clock = WorldClock{};
    if (restoreFrom != nullptr) {
        HV_TRY(restoreLevel(*restoreFrom, *view.world));
        // Reached after a successful restore, so a failed one does not use the save up.
        restoreFrom->name = {};
        // Looked up after the restore, because the hero may be an object that the save has just
        // added.
        if (!request.requestedHero.empty()) {
            const script::runtime::ScriptObject* hero =
                script::runtime::objectByName(*view.world->runtime, request.requestedHero);
            if (hero != nullptr) view.world->selected_hero = std::string(hero->name);
        }
    }
    return view.world.get();
}

void resetGameView(GameView& view) {
    state::destroyWorld(view.world);
    ++view.world_changes;
    for (auto* worlds : {&view.kept_worlds, &view.demand_worlds}) {
        for (auto& [name, world] : *worlds) state::destroyWorld(world);
        worlds->clear();
    }
    view.previous_level.clear();
    if (view.loaded.present) view.loaded = LoadedSnapshot{};
    view.party_carry.reset();
    view.battle_return = BattleReturn{};
    view.row_cache = state::ObjectRowCache{};
}

void closeGameView(GameView& view) {
    // The view is torn down while its World still stands. resetGameView then meets an empty
    // holder, but still raises the counter and clears the rest.
    closeLevelView(view);
    state::destroyWorld(view.world);
    closeCachedViews(view);
    resetGameView(view);
    view.clock = WorldClock{};
}

}  // namespace halvren::world
