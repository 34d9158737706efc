#include "world/game_view.h"

#include "data/level/classic_data_source.h"
#include "rules/project.h"
#include "world/script_stage.h"

namespace halvren::world {

namespace {

// The level's data source, released whichever way the caller leaves.
struct OpenSource {
    data::DataSource source;
    explicit OpenSource(data::DataSource opened) : source(std::move(opened)) {}
    ~OpenSource() {
        if (source.release) source.release(source.state);
    }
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
    OpenSource level(std::move(opened));
    auto world = std::make_unique<state::World>();
    world->levelName = levelName;
    const rules::LoadedProject* project = rules::loadedProject();
    // The level's own classic sources come with the world's objects.
    static core::SourceNameContext noClassicSources;
    HV_TRY(runScriptStage(*world, project != nullptr && project->loaded ? &project->sources : nullptr,
                          LevelStartOptions{}, noClassicSources));
    if (level.source.levelGeometry) {
        HV_TRY_ASSIGN(data::LevelGeometry geometry, level.source.levelGeometry(level.source.state));
        for (data::LevelArea& area : geometry.areas) world->areas.push_back(std::move(area.name));
    }
    view.world = std::move(world);
    view.clock = WorldClock{};
    return {};
}

Status loadLevelView(GameView& view, const std::string& datFolder) {
    if (!view.world) return Error::NotFound;
    HV_TRY_ASSIGN(data::DataSource opened, data::openClassicDataSource(datFolder, view.world->levelName));
    OpenSource level(std::move(opened));
    if (level.source.backgroundSize) {
        const data::BackgroundSize size = level.source.backgroundSize(level.source.state);
        if (size.found) {
            view.backgroundWidth = size.width;
            view.backgroundHeight = size.height;
        }
    }
    view.viewLoaded = true;
    return {};
}

void closeGameView(GameView& view) {
    view.world.reset();
    view.viewLoaded = false;
    view.backgroundWidth = 0;
    view.backgroundHeight = 0;
    view.clock = WorldClock{};
}

}  // namespace halvren::world
