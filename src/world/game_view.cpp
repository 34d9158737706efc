#include "world/game_view.h"

#include <optional>

#include "data/level/classic_data_source.h"
#include "rules/project.h"
#include "world/script_stage.h"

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

}  // namespace

Status selectLevelView(GameView& view, std::size_t) {
    closeGameView(view);
    return {};
}

Status switchLevel(GameView& view, const std::string& datFolder, const std::string& levelName) {
    closeGameView(view);
    HV_TRY_ASSIGN(data::DataSource opened, data::openClassicDataSource(datFolder, levelName));
    // The World keeps the source from here on and releases it, also when the start fails.
    auto world = std::make_unique<state::World>();
    world->data_source = std::move(opened);
    world->level_name = levelName;
    const rules::LoadedProject* project = rules::loadedProject();
    HV_TRY(runScriptStage(*world, project != nullptr && project->loaded ? &project->sources : nullptr,
                          LevelStartOptions{}, world->source_names));
    if (world->data_source.levelGeometry) {
        HV_TRY_ASSIGN(world->geometry, world->data_source.levelGeometry(world->data_source.state));
        world->path_objects.assign(world->geometry.paths.size(), nullptr);
    }
    world->row_cache = &view.row_cache;
    view.world = std::move(world);
    view.clock = WorldClock{};
    return {};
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
