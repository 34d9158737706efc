#include "world/game_view.h"

#include <optional>

#include "data/level/classic_data_source.h"
#include "world/other_worlds.h"
#include "world/level_restore.h"

namespace halvren::world {

namespace {

// A source opened only for a look at the level, released whichever way the caller leaves.
struct OpenSource {
    data::DataSource source;
    explicit OpenSource(data::DataSource opened) : source(std::move(opened)) {}
    ~OpenSource() { state::releaseDataSource(source); }
    OpenSource(const OpenSource&) = delete;
    OpenSource& operator=(const OpenSource&) = delete;
};

Result<data::DataSource> openLevelSource(void* datFolder, std::string_view levelName) {
    return data::openClassicDataSource(*static_cast<const std::string*>(datFolder), levelName);
}

}  // namespace

Status selectLevelView(GameView& view, std::size_t) {
    closeGameView(view);
    return {};
}

Result<state::World*> switchLevel(GameView& view, const std::string& datFolder, std::string_view levelName,
                                  LevelStartRequest request, state::SavedLevel* restoreFrom) {
    state::destroyWorld(view.world);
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
        restoreFrom->name = {};
        if (!request.requestedHero.empty()) {
            const script::runtime::ScriptObject* hero =
                script::runtime::objectByName(*view.world->runtime, request.requestedHero);
            if (hero != nullptr) view.world->selected_hero = std::string(hero->name);
        }
    }
    return view.world.get();
}

Status loadLevelView(GameView& view, const std::string& datFolder) {
    if (!view.world) return Error::NotFound;
    // The World's own source when it kept one; else one opened for the look.
    std::optional<OpenSource> opened;
    const data::DataSource* source = &view.world->data_source;
    if (source->release == nullptr && source->backgroundSize == nullptr) {
        HV_TRY_ASSIGN(data::DataSource fresh, data::openClassicDataSource(datFolder, view.world->level_name));
        source = &opened.emplace(std::move(fresh)).source;
    }
    if (source->backgroundSize) {
        const data::BackgroundSize size = source->backgroundSize(source->state);
        if (size.found) {
            view.backgroundWidth = size.width;
            view.backgroundHeight = size.height;
        }
    }
    view.viewLoaded = true;
    return {};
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
    view.viewLoaded = false;
    view.backgroundWidth = 0;
    view.backgroundHeight = 0;
    state::destroyWorld(view.world);
    resetGameView(view);
    view.clock = WorldClock{};
}

}  // namespace halvren::world
