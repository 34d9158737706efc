/*
 * Brings the game from the command-line options to its first view and then runs it, either as a
 * batch that writes pictures or as the interactive loop. startView opens the archive viewer or the
 * level and sets the overlays and scroll; runBatch and runInteractive work on the view it leaves
 * in the App. The batch ticks the world directly by count, without the world clock. Failures to
 * enter a level are only logged, so later steps look at view_loaded to learn whether there is one.
 */
#include "app/loop/run_modes.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <limits>

#include "app/app.h"
#include "ui/archive_viewer.h"
#include "app/input/input_script.h"
#include "app/hosts/level_up_sheet.h"
#include "app/hosts/level_view_entry.h"
#include "app/loop/perf_report.h"
#include "app/loop/run_loop.h"
#include "app/loop/update_steps.h"
#include "app/hosts/video_host.h"
#include "base/log.h"
#include "base/text.h"
#include "rules/project_lookup.h"
#include "rules/rows/game_rows.h"
#include "rules/rules.h"
#include "app/hosts/camera_host.h"
#include "app/hosts/console_host.h"
#include "app/loop/frame.h"
#include "ui/frame_png.h"
#include "app/hosts/save_games.h"
#include "world/tick/placement.h"
#include "world/tick/world_tick.h"
#include "world/view/camera.h"
#include "world/levels/start_area.h"
#include "world/view/view_scroll.h"

namespace halvren::app {

namespace {

// The first whole number of milliseconds that makes a tick: 34 × 30 / 1000 is 1, while 33 gives 0.
constexpr std::uint64_t minTimeForTick = 34;
constexpr std::uint64_t settleCameraSteps = 300;

void clampScroll(App& app, const config::CommandLineOptions& options) {
    // The start's scroll is not a scroll by the player: the follow flag stays.
    world::scrollViewBy(app.gameView.camera, shownPictureSize(app), nullptr, options.scrollX, options.scrollY);
}

}  // namespace

namespace {

void enterLevel(App& app, const std::string& level) {
    world::LevelStartRequest request;
    request.startFlag = 1;
    if (auto entered = world::switchLevel(app.gameView, app.dataFolder, level, request); !entered) {
        logErrorf("level ", level, ": ", errorName(entered.error()));
        return;
    }
    if (Status loaded = enterLevelView(app, false); !loaded) {
        logErrorf("level ", level, ": ", errorName(loaded.error()));
        // The level is already open when its view fails to load, so it is closed again; otherwise
        // a half-entered level would stay behind.
        world::closeGameView(app.gameView);
    }
}

// The --start target when it is a level or battle of the loaded project that
// Vardun's folder has no archive of: such a level is entered by its name,
// without the viewer's archive.
std::optional<std::string> projectOnlyStartLevel(const App& app, const config::CommandLineOptions& options) {
    if (options.start.empty() || !rules::projectMode()) return std::nullopt;
    // An archive that can be found goes the usual way through the viewer, even in project mode.
    if (ui::findLevelArchive(app.levelArchives, options.archive)) return std::nullopt;
    std::optional<std::string> level = ui::levelNameOfArchive(options.archive);
    if (!level || !rules::findDeclaration({"level", "battle"}, *level)) return std::nullopt;
    return level;
}

}  // namespace

void togglePlayView(App& app) {
    if (app.gameView.view_loaded) {
        world::closeGameView(app.gameView);
        return;
    }
    // Also covers an empty archive list, where every index is out of range.
    if (app.screens.viewer.archiveIndex >= app.levelArchives.size()) return;
    std::optional<std::string> level = ui::levelNameOfArchive(app.levelArchives[app.screens.viewer.archiveIndex]);
    if (level) enterLevel(app, *level);
}

namespace {

void runConsoleCommands(App& app, const config::CommandLineOptions& options) {
    for (std::size_t i = 0; i < options.consoleCommandsToRun(); ++i) {
        runConsoleLine(app, options.consoleCommands[i]);
    }
}


}  // namespace

std::uint64_t ticksForTime(std::uint64_t ms) {
    if (ms < minTimeForTick) return 0;
    // ⌊ms × 30 / 1000⌋ without overflowing for any 64-bit ms.
    return ms / 1000 * 30 + (ms % 1000) * 30 / 1000;
}

std::uint64_t quitDeadline(std::uint64_t nowMs, std::uint64_t seconds) {
    constexpr std::uint64_t maxValue = std::numeric_limits<std::uint64_t>::max();
    // Compares by division, since seconds * 1000 could itself overflow. Too long a time becomes
    // the largest value, a deadline that in practice never comes.
    if (seconds > (maxValue - nowMs) / 1000) return maxValue;
    return nowMs + seconds * 1000;
}

void queueStartupVideos(App& app, const config::CommandLineOptions& options) {
    // A shot run queues nothing, so no start-up video can cover the picture.
    if (!app.screenState || !options.shotPath.empty()) return;
    const auto campaigns = rules::activeRules().view<rules::CampaignRow>();
    if (campaigns.empty() || campaigns[0].startup.empty()) return;
    data::queueVideos(app.video, nullptr, campaigns[0].startup);
    data::VideoHost host = videoHostOf(app);
    data::playNextVideo(app.video, host);
}

void startInTheLevel(App& app, const config::CommandLineOptions& options) {
    // The menu goes only if all of this holds; otherwise the start-up videos and the menu stay as
    // they are.
    if (!options.play || !options.level || options.archive.empty() || !app.screenState) return;
    app.screenState->menu_open = 0;
    data::VideoHost host = videoHostOf(app);
    data::finishVideo(app.video, host, true);
}

void skipVideosForScript(App& app, const config::CommandLineOptions& options) {
    // Runs with a script or a time limit don't sit through the start-up videos.
    if (options.inputScript.empty() && !options.quitAfterSeconds) return;
    data::VideoHost host = videoHostOf(app);
    data::finishVideo(app.video, host, true);
}

Status startView(App& app, const config::CommandLineOptions& options, const std::optional<std::string>& startArea) {
    // 1. The start-up videos over the menus, unless a shot is taken.
    queueStartupVideos(app, options);
    if (options.shotPath.empty()) SDL_HideCursor();

    const std::optional<std::string> projectLevel = projectOnlyStartLevel(app, options);
    // A level known only to the project has no archive for the viewer to open, so the viewer is
    // left out.
    if (!projectLevel)
        HV_TRY(ui::startArchiveViewer(app.screens.viewer, app.renderer, app.dataFolder, app.levelArchives, options));
    world::selectLevelView(app.gameView);
    // Zeroed before the level is entered, so that no earlier scroll remains when clampScroll adds
    // the options' offset at the end.
    app.gameView.camera.scroll_x = app.gameView.camera.scroll_y = 0.0f;
    if (options.level) {
        // togglePlayView takes the archive the viewer has selected, so the viewer must have been
        // started first.
        if (projectLevel) enterLevel(app, *projectLevel);
        else togglePlayView(app);
    }

    if (startArea && app.gameView.view_loaded && app.gameView.world) world::placePartyAtStartArea(*app.gameView.world, *startArea);
    // 4. Straight into the level: no menu, no videos.
    startInTheLevel(app, options);
    if (app.gameView.view_loaded) {
        app.screens.showObjects = !options.hideObjects;
        app.screens.showAreas = options.areas;
    }
    // Values above 2 turn the overlay off instead of being an error.
    app.screens.walkOverlay = options.walkLayer <= 2 ? options.walkLayer : 0;
    clampScroll(app, options);

    // This also catches a level that failed to open above: that was only logged, and here it ends
    // a --frames run with an error.
    if (options.frames != 0 && !app.gameView.view_loaded) {
        logErrorf("--frames needs a level: pass an archive and --level");
        return Error::Usage;
    }
    return {};
}

Status runVideoShot(App& app, const config::CommandLineOptions& options) {
    data::VideoHost host = videoHostOf(app);
    // The player stays in the App, where the next renderFrame finds it.
    HV_TRY_ASSIGN(app.video.player, data::openVideoForShot(host, options.videoName, options.timeMs));
    return {};
}

namespace {

// A failed write names the file: "error: NoSpaceLeft" alone says nothing of where.
Status savePicture(App& app, std::string_view what, const std::string& path) {
    Status saved = renderFrame(app, FrameRequest{false, path});
    if (!saved) logErrorf(what, " ", path, ": ", errorName(saved.error()));
    return saved;
}

}  // namespace

Status runBatch(App& app, const config::CommandLineOptions& options) {
    const std::string output = options.shotPath;
    app.gameView.camera.edge_scroll_off = 1;
    if (options.loadSlot) {
        // Slots count from 1 on the command line and from 0 in loadGame.
        HV_TRY(loadGame(app, *options.loadSlot - 1));
        if (app.screenState) app.screenState->menu_open = 0;
    } else if (app.screenState && app.screenState->menu_open != 0 &&
               app.screenState->menu_screen == world::state::MenuScreen::credits) {
        // A shot of the credits shows them scrolled as far as --time.
        app.screenState->credits_offset = options.timeMs;
    }

    if (app.gameView.view_loaded && app.gameView.world) {
        if (options.heroes)
            world::placePartyInView(*app.gameView.world, app.gameView.camera.scroll_x, app.gameView.camera.scroll_y);
        // Goes through no clock, so --time 1000 always asks for 30 ticks, however long they take.
        // The first failing tick ends the run.
        for (std::uint64_t i = ticksForTime(options.timeMs); i > 0; --i) HV_TRY(tickWorld(app));
        // After the ticks, so the commands act on the world as it stands at --time.
        runConsoleCommands(app, options);
        world::pumpBattlePopups(*app.gameView.world);
        const std::size_t count = options.consoleCommandsToRun();
        // The picture shows the console open after any commands, unless the last one was "close".
        if (count > 0 && !text::equalsNoCase(options.consoleCommands[count - 1], "close")) app.console.open = true;
        // Without a scroll of its own the camera starts at the hero and settles first.
        if (options.scrollX == 0.0f && options.scrollY == 0.0f) {
            world::scrollToSelectedHero(app.gameView.camera, *app.gameView.world, app.gameView.backgroundWidth,
                                        app.gameView.backgroundHeight);
            stepCamera(app, settleCameraSteps);
        }
    }
    if (!options.videoName.empty()) HV_TRY(runVideoShot(app, options));

    if (options.frames != 0 && !options.framesFolder.empty() && app.gameView.view_loaded) {
        // Each frame is encoded and written while the next one is drawn.
        ui::FramePngSeries series;
        // Writing overlaps with drawing, so an error can belong to an earlier frame than the
        // current one; the series knows the path that failed, the loop doesn't.
        const auto failed = [&series](Status status) {
            logErrorf("frame ", series.failedPath(), ": ", errorName(status.error()));
            return status;
        };
        for (std::uint32_t i = 0; i < options.frames; ++i) {
            // Numbered from 000.png, which shows the state before the first tick of this loop.
            HV_TRY_ASSIGN(std::string path, numberedPngPath(options.framesFolder, i, 3));
            openLevelUpSheet(app);
            HV_TRY(renderFrame(app, FrameRequest{false, std::nullopt}));
            if (Status saved = series.save(app.renderer, std::move(path)); !saved) return failed(saved);
            // Ticks after the picture is taken: one tick and one camera step lie between
            // neighbouring frames.
            if (app.gameView.world) {
                HV_TRY(tickWorld(app));
                stepCamera(app, 1);
            }
        }
        // The last frame may still be being written, so its error can only surface here.
        if (Status finished = series.finish(); !finished) return failed(finished);
        return {};
    }
    openLevelUpSheet(app);
    // Also reached when frames are asked for without a folder or a loaded level; one picture is
    // then written.
    return savePicture(app, "shot", output);
}

namespace {
std::function<void(App&)>& loopEndHook() {
    // A function-local static, so the hook can be set at any time, even during static
    // initialisation.
    static std::function<void(App&)> hook;
    return hook;
}
}  // namespace

void setLoopEndHook(std::function<void(App&)> hook) { loopEndHook() = std::move(hook); }

Status runInteractive(App& app, const config::CommandLineOptions& options, LoopContext& context, SDL_AudioStream* stream,
                      bool audioOn) {
    InputScript script;
    if (!options.inputScript.empty()) {
        HV_TRY_ASSIGN(script.text, readInputScriptText(options.inputScript));
        script.active = true;
        // The script's own flag makes the loop feed it; this one switches the loop to fixed steps.
        app.inputScriptActive = true;
    }
    skipVideosForScript(app, options);
    // Only scripted or time-limited runs load the slot here.
    if ((!options.inputScript.empty() || options.quitAfterSeconds) && options.loadSlot) {
        HV_TRY(loadGame(app, *options.loadSlot - 1));
        if (app.screenState) app.screenState->menu_open = 0;
    }
    runConsoleCommands(app, options);
    std::optional<std::uint64_t> deadline;
    // Counted from here, so loading and the console commands don't use up the time.
    if (options.quitAfterSeconds) deadline = quitDeadline(SDL_GetTicks(), *options.quitAfterSeconds);

    std::vector<float> mixSamples;
    if (!options.mixDumpPath.empty()) context.mixDump = &mixSamples;
    // Start-up work may already have added phase times.
    perfCounters() = PerfCounters{};  // the report covers this loop alone
    // The result is kept rather than returned at once, so that the report and the mix dump still
    // come out after an error.
    Status result = runGameLoop(app, context, script, stream, audioOn, deadline);
    // The samples are local to this function, so the context must not keep pointing at them.
    context.mixDump = nullptr;
    // The hook runs only after a loop that ended without an error.
    if (result && loopEndHook()) loopEndHook()(app);

    if (options.perf) printLine(formatPerfReport());
    if (!options.mixDumpPath.empty()) {
        if (Status written = writeMixDump(options.mixDumpPath, mixSamples); !written) {
            // A failed dump is only a warning and doesn't change the loop's result.
            warnMixDumpFailed(options.mixDumpPath, written.error());
        }
    }
    return result;
}

}  // namespace halvren::app
