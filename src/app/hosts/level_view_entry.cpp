/*
 * Gathers the App's parts into the structs the world floor takes, and enters or changes level
 * views with them. The sources and the entry hold pointers into the App, so they must not outlive
 * it.
 */
#include "app/hosts/level_view_entry.h"

#include "app/app.h"
#include "ui/archive_viewer.h"
#include "world/levels/game_view.h"

namespace halvren::app {

world::LevelViewSources levelViewSources(App& app) {
    world::LevelViewSources sources;
    sources.renderer = app.renderer;
    sources.datFolder = app.dataFolder;
    sources.soundOutput = world::state::SoundOutput{data::outputOf(app.audio), app.audio.tunables};
    sources.modelSource = app.models ? &*app.models : nullptr;
    sources.textureSource = app.textures ? &*app.textures : nullptr;
    return sources;
}

world::LevelViewEntry levelViewEntry(App& app) {
    world::LevelViewEntry entry;
    entry.sources = levelViewSources(app);
    entry.levelArchives = &app.levelArchives;
    entry.archiveIndex = &app.screens.viewer.archiveIndex;
    entry.playMode = app.playMode;
    entry.frameLink = &app.frame;
    return entry;
}

Status enterLevelView(App& app, bool useCache) {
    HV_TRY(world::enterLevelView(app.gameView, levelViewEntry(app), useCache));
    return {};
}

Status selectLevelView(App& app, std::size_t index) {
    const bool wasLoaded = world::selectLevelView(app.gameView);
    HV_TRY(ui::openViewerArchive(app.screens.viewer, app.renderer, app.dataFolder, app.levelArchives, index));
    // Without a view loaded before, opening the archive is the whole job, and so it is for an
    // archive that yields no level name.
    if (!wasLoaded) return {};
    std::optional<std::string> level = ui::levelNameOfArchive(app.levelArchives[index]);
    if (!level) return {};
    world::LevelStartRequest request;
    request.startFlag = 1;
    HV_TRY(world::switchLevel(app.gameView, app.dataFolder, *level, request));
    return enterLevelView(app, false);
}

// With 5 entries, a step of -1 from 0 gives 4 and a step of 1 from 4 gives 0. An index past the
// end steps back to the last entry, and a count of 0 gives 0.
std::size_t adjacentArchive(std::size_t index, std::size_t count, int step) {
    if (count == 0) return 0;
    if (step < 0) return index == 0 || index >= count ? count - 1 : index - 1;
    return (index + 1) % count;
}

}  // namespace halvren::app
