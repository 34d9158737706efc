/*
 * Finds the World of another level by name, first among the Worlds the game view already holds,
 * then among the levels of its loaded game. findWorldIn does the search and hands a matching saved
 * level to startOnDemand, which starts it, restores it and stores it in the view's demand_worlds.
 * That start gets lookupOtherWorld as its own lookup, so a search can run again over the same view
 * before the first one has returned.
 */
#include "world/levels/other_worlds.h"

#include <memory>
#include <string>

#include "base/memory_boundary.h"
#include "base/text.h"
#include "data/level/classic_data_source.h"
#include "world/levels/level_names.h"
#include "world/levels/level_restore.h"
#include "world/levels/level_start.h"

namespace halvren::world {

namespace {

// The loaded game's levels: the one place that reads the view's loaded snapshot.
std::vector<state::SavedLevel>* loadedLevels(GameView& view) { return view.loaded.present ? &view.loaded.snapshot.levels : nullptr; }

// `folder` must point to a std::string, since the cast is unchecked; startOnDemand passes the
// view's level_folder.
Result<data::DataSource> openFolderLevel(void* folder, std::string_view levelName) {
    return data::openClassicDataSource(*static_cast<const std::string*>(folder), levelName);
}

// A fresh start of the saved level, laid over with it and kept under `key`.
Result<state::World*> startOnDemand(GameView& view, const std::string& key, std::string_view levelName,
                                    const state::SavedLevel& saved) {
    LevelStartInputs inputs;
    inputs.opener = &openFolderLevel;
    inputs.openerContext = &view.level_folder;
    inputs.levelName = levelName;
    inputs.modelCache = view.model_cache;
    inputs.dialogGlyphWidths = view.dialog_glyph_widths;
    LevelStartRequest request;
    request.gameView = &view;
    request.lookup = &lookupOtherWorld;
    request.lookupFlag = 1;
    request.rowCache = &view.row_cache;
    request.startFlag = 1;
    HV_TRY_ASSIGN(std::unique_ptr<state::World> world, startLevel(inputs, request));
    // Taken before the move into the map, which leaves `world` empty; the map then owns the World
    // and the caller gets this plain pointer.
    state::World* made = world.get();
    Status done = restoreLevel(saved, *world);
    if (done) {
        done = withMemoryBoundary([&]() -> Status {
            view.demand_worlds.insert_or_assign(key, std::move(world));
            return {};
        });
    }
    if (!done) {
        freeWorld(world);
        return done.error();
    }
    return made;
}

Result<state::World*> findWorldIn(GameView& view, std::string_view name, std::vector<state::SavedLevel>* saved) {
    // A name of 64 bytes is still searched for; one of 65 gives no World and no error.
    if (name.size() > kOtherWorldNameLimit) return nullptr;
    HV_TRY_ASSIGN(const std::string key, withMemoryBoundary([&]() -> Result<std::string> { return text::toLowerAscii(name); }));
    // A kept World wins over one made on demand, and an entry holding a null pointer counts as not
    // found.
    for (auto* worlds : {&view.kept_worlds, &view.demand_worlds})
        if (auto found = worlds->find(key); found != worlds->end() && found->second) return found->second.get();
    if (saved == nullptr) return nullptr;
    for (state::SavedLevel& level : *saved) {
        if (level.name.empty() || !text::equalsNoCase(level.name, name)) continue;
        const std::string_view levelName = level.name;
        level.name = {};
        Result<state::World*> started = startOnDemand(view, key, levelName, level);
        if (!started) level.name = levelName;
        return started;
    }
    return nullptr;
}

}  // namespace

Result<state::World*> findNameInMaps(GameView& view, std::string_view name) { return findWorldIn(view, name, loadedLevels(view)); }

// A null game view gives no World rather than an error, and the flag plays no part in the search.
Result<state::World*> lookupOtherWorld(void* gameView, std::string_view name, std::uint32_t) {
    if (gameView == nullptr) return nullptr;
    return findNameInMaps(*static_cast<GameView*>(gameView), name);
}

}  // namespace halvren::world
