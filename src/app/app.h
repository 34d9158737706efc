#pragma once

// The App bundle: the records of every subsystem that one program run holds.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/config/settings.h"
#include "app/loop/menu_music.h"
#include "console/builtin_words.h"
#include "console/console.h"
#include "data/image/rgba_image.h"
#include "data/sound/audio_output.h"
#include "data/video/video_queue.h"
#include "platform/sdl_handles.h"
#include "data/level/model_source.h"
#include "platform/worker_pool.h"
#include "render/frame_target.h"
#include "render/model_cache.h"
#include "render/overlays/grid_lines.h"
#include "render/scene/draw_context.h"
#include "ui/screens.h"
#include "world/levels/game_view.h"
#include "world/state/view/play_view.h"
#include "world/state/view/screen_state.h"

struct SDL_Window;
struct SDL_Renderer;

namespace halvren::app {

// What the last drawn frame showed; an equal key skips the redraw.
struct RedrawKey {
    const world::state::World* world = nullptr;
    std::uint64_t tick = 0;
    float scrollX = 0.0f, scrollY = 0.0f;
    float pointerX = 0.0f, pointerY = 0.0f;
    float zoom = 0.0f;
    std::uint32_t factor = 0;
    float layout = 0.0f;  // margin x + world zoom + margin y × 1,000
    bool operator==(const RedrawKey&) const = default;
};

struct BackgroundPause {
    std::uint64_t since = 0;
    bool paused = false;
};

// How often the update steps that play and the batch modes share have run;
// both count in the same functions, so the counts show which path drifted.
struct UpdateCounts {
    std::uint64_t worldTicks = 0;
    std::uint64_t cameraSteps = 0;
};

// The transition into a battle entered interactively, with the old level's
// last frame that the first frame of the transition captures.
struct LevelTransition {
    std::uint32_t step = 0;
    bool active = false;
    platform::TextureHandle capture;
};

// The run: the records each subsystem owns, and the shell's own state.
struct App {
    App() = default;
    // The console's table holds references into the App itself.
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    SDL_Window* window = nullptr;      // borrowed from the session's window
    SDL_Renderer* renderer = nullptr;  // borrowed from the session's window

    ui::Screens screens;
    render::FrameTarget frame;
    render::SceneOptions scene;
    render::Gamma gamma;
    world::GameView gameView;
    console::Console console;
    console::CommandTable consoleCommands = console::buildCommandTable(consoleTargets());
    data::Audio audio;
    data::VideoPlayback video;  // the queue and the playing video
    // Models, effects and 3DF textures: absent for the run without common/other.dat.
    std::optional<data::ModelSource> models;
    std::optional<data::TextureSource> textures;
    std::optional<render::DrawContext> drawContext;
    // The models the World's natives ask for, loaded on first use.
    std::optional<render::ModelCache> modelCache;
    // The threads the model layer rasterises on, made with the providers.
    std::unique_ptr<platform::WorkerPool> workerPool;
    config::Settings settings;
    config::SettingsPaths settingsPaths;

    std::string dataFolder;
    std::vector<std::string> levelArchives;
    std::string startPath;
    std::optional<std::string> savesFolder;

    std::optional<RedrawKey> lastDrawn;
    UpdateCounts updateCounts;
    std::uint64_t lastWheelTime = 0;
    BackgroundPause pause;
    std::uint64_t fixedStepClock = 1;
    std::uint32_t inputMarker = 0;
    std::uint32_t recordFrameNumber = 0;
    std::optional<std::string> recordFolder;
    std::optional<std::string> windowShotPath;  // input script command S
    bool quit = false;
    bool playMode = false;
    bool batch = false;
    bool inputScriptActive = false;
    // The window of a batch or scripted run, never shown.
    bool windowHidden = false;
    // The frame captured for the next save's thumbnail; none: no thumbnail.
    std::optional<data::RgbaImage> saveThumbnail;
    // The menus' state, play mode only.
    std::optional<world::state::ScreenState> screenState;
    // The menus' music and whether this credits visit queued its videos.
    MenuMusicState menuMusic;
    // --- level switch ---
    LevelTransition transition;
    // --- clicks ---
    // The play view's cursor, modes, marker, popup, keypad and inventory screen.
    world::state::PlayView playView;
    // The battle grid's lines, shown or hidden for the whole run (the grid key toggles them).
    render::GridDisplay gridDisplay;
    // The track that played before the level-up sheet's music, queued again once the sheet is gone.
    std::string levelUpResumeTrack;
    // --- player input ---
    // Wheel amounts add up until one step is due.
    float wheelAccumulator = 0.0f;

private:
    // The records the console's words change, bound once; members declared
    // later are only bound here, never read.
    console::WordTargets consoleTargets() {
        return console::WordTargets{gameView.clock,
                                    gameView,
                                    screens.walkOverlay,
                                    screens.cellsLayer,
                                    screens.showAreas,
                                    screens.showObjects,
                                    screens.debugOverlays,
                                    screens.perfOverlay,
                                    scene,
                                    audio.mixer,
                                    audio.on,
                                    screenState,
                                    transition.active,
                                    transition.step,
                                    screens.resources.game.present,
                                    playView,
                                    console::PrintPolicy{&batch, &inputScriptActive}};
    }
};

}  // namespace halvren::app
