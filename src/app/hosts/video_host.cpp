/*
 * Supplies the video queue with its rows, its files and its hooks into the level's sound, and
 * moves the playing video along with the clock. The host is a short-lived bundle built for each
 * call, while the rows it points to live in a static table that is rebuilt when the rules change.
 */
#include "app/hosts/video_host.h"

#include "app/app.h"
#include "base/fs.h"
#include "data/archive/asset_roots.h"
#include "rules/project.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/music_rows.h"
#include "world/view/sound_director.h"

namespace halvren::app {

// The package is preferred over the assets folder, and a project with neither finds nothing. The
// empty result covers a missing project and a missing asset alike.
std::optional<data::VideoFile> findProjectVideoFile(const std::string& startPath, std::string_view logicalPath) {
    const rules::LoadedProject* project = rules::loadedProject();
    if (project == nullptr || !project->loaded) return std::nullopt;
    const rules::ProjectDescription& description = project->description;
    data::AssetRoots roots;
    if (description.package) {
        roots.roots.emplace_back(data::PackageRoot{description.package.get()});
    } else if (description.assetsFolder) {
        roots.roots.emplace_back(data::FolderRoot{*description.assetsFolder});
    } else {
        return std::nullopt;
    }
    std::optional<data::AssetLocation> found = data::findAsset(roots, logicalPath);
    if (!found) return std::nullopt;
    if (found->kind == data::AssetLocationKind::package && found->packageEntry != nullptr) {
        // The package file is the start path; the video is a stored slice of it.
        return data::VideoFile(startPath, found->packageEntry->offset, found->packageEntry->size);
    }
    if (found->kind == data::AssetLocationKind::folder && found->folder != nullptr) {
        return data::VideoFile(fs::join(found->folder->folder, found->resolvedPath));
    }
    return std::nullopt;
}

const std::vector<data::VideoRow>* activeVideoRows() {
    static std::vector<data::VideoRow> rows;
    static std::uint64_t builtFor = ~std::uint64_t{0};
    // The generation and the store flag share one key: generation 5 gives 11 with the store
    // current and 10 without, so a change in either rebuilds the rows. The all-ones start value
    // makes the first call build them.
    const std::uint64_t now = (std::uint64_t{rules::rulesGeneration()} << 1) | (rules::extraStoreCurrent() ? 1 : 0);
    if (now != builtFor) {
        rows.clear();
        for (const rules::ExeVideoRow& row : rules::extraRows<rules::ExeVideoRow>())
            rows.push_back({std::string(row.name), row.x, row.y, row.doubled, row.caption});
        builtFor = now;
    }
    return &rows;
}

data::VideoHost videoHostOf(App& app) {
    data::VideoHost host;
    host.rows = activeVideoRows();
    host.renderer = app.renderer;
    host.gamePath = app.startPath;
    host.mixer = &app.audio.mixer;
    host.soundOn = app.audio.on;
    // The start path is captured by copy, but the two level hooks below hold the App by reference
    // and read the view when they are called.
    host.findAssetFile = [startPath = app.startPath](std::string_view logicalPath) {
        return findProjectVideoFile(startPath, logicalPath);
    };
    host.interruptLevel = [&app] {
        world::GameView& view = app.gameView;
        if (!view.view_loaded) return false;
        world::interruptLevelSound(view.view.sound, view.world.get());
        return true;
    };
    host.resumeLevel = [&app](bool restartMusic) {
        world::GameView& view = app.gameView;
        if (!view.view_loaded || !view.world) return;
        world::resumeLevelSound(view.view.sound, *view.world, restartMusic);
    };
    return host;
}

bool stepPlayingVideo(App& app, std::uint64_t nowMs) {
    if (!app.video.player) return false;
    data::VideoPlayer& player = *app.video.player;
    if (!player.finished) {
        // A clock not yet past the start tick counts as 0, as the unsigned subtraction would wrap.
        // A start at 1000 and a clock of 3500 give 2.5 seconds.
        const std::uint64_t since = nowMs > player.startTick ? nowMs - player.startTick : 0;
        data::advanceVideo(player, static_cast<double>(since) / 1000.0);
    }
    // Tested again because advanceVideo may just have reached the end; the queue then goes on in
    // the same step.
    if (player.finished) {
        data::VideoHost host = videoHostOf(app);
        data::finishVideo(app.video, host, false);
    }
    return true;
}

}  // namespace halvren::app
