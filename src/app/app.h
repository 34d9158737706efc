#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/archive_viewer.h"
#include "app/frame_target.h"
#include "app/screen_resources.h"
#include "app/settings.h"
#include "console/console.h"
#include "data/mixer.h"
#include "data/sound_cache.h"
#include "data/video_queue.h"
#include "world/game_view.h"

struct SDL_Window;
struct SDL_Renderer;

namespace halvren::app {

// Sound director settings from the start tunables.
struct SoundTunables {
    float volumeStart = 320.0f;
    float volumeFalloff = 0.004f;
    float panStart = 320.0f;
    float panFactor = 0.0008f;
    bool dialogSoundControl = true;
};

// What the last drawn frame showed; an equal key skips the redraw.
struct RedrawKey {
    const world::World* world = nullptr;
    std::uint64_t tick = 0;
    float scrollX = 0.0f, scrollY = 0.0f;
    float pointerX = 0.0f, pointerY = 0.0f;
    float zoom = 0.0f;
    std::uint32_t factor = 0;
    float layout = 0.0f;  // margin x + world zoom + margin y × 1,000
    bool operator==(const RedrawKey&) const = default;
};

struct StatusMessage {
    std::string text;
    std::uint64_t until = 0;  // ms
};

struct BackgroundPause {
    std::uint64_t since = 0;
    bool paused = false;
};

// The record of the whole run.
struct App {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::string dataFolder;
    std::vector<std::string> levelArchives;
    std::string startPath;

    ArchiveViewer viewer;
    std::optional<RedrawKey> lastDrawn;
    StatusMessage status;
    std::uint64_t animationTick = 0;
    std::uint64_t lastWheelTime = 0;
    BackgroundPause pause;
    std::uint64_t fixedStepClock = 1;
    console::Console console;
    std::uint32_t inputMarker = 0;
    world::GameView gameView;
    std::optional<std::string> savesFolder;
    SoundTunables soundTunables;
    // Set when the sound cache exists, with or without a device stream.
    bool soundOn = false;
    bool muteSfxAndVoice = false;  // --no-sfx or HALVREN_NO_SFX, for the mixer
    data::Mixer mixer;
    std::unique_ptr<data::SoundCache> soundCache;  // none without the sound archives
    std::string currentMusic;
    data::VideoPlayback video;  // the queue and the playing video
    Settings settings;
    FrameTarget frame;
    SettingsPaths settingsPaths;
    float scrollX = 0.0f;
    float scrollY = 0.0f;
    float gammaTableSource = -1.0f;
    float gamma = 100.0f;
    float zoomWanted = 1.0f;
    float pointerX = 320.0f;
    float pointerY = 240.0f;
    std::uint32_t recordFrameNumber = 0;
    std::optional<std::string> recordFolder;
    std::optional<std::string> windowShotPath;  // input script command S
    float modelScale = 1.0f;
    bool layerCache = true;
    bool noDepth = false;
    bool shadowDebug = false;
    float currentZoom = 1.0f;
    std::array<std::uint8_t, 256> gammaTable{};
    bool debugOverlays = false;
    bool quit = false;
    bool perfOverlay = false;
    bool playMode = false;
    bool batch = false;
    bool shadows = true;
    bool inputScriptActive = false;
    bool showObjects = true;
    bool showAreas = false;
    std::uint8_t gridMode = 0;
    std::array<std::uint32_t, 6> blendModes{};  // SDL_BlendMode by an effect's blend kind
    ScreenResources screens;
};

}  // namespace halvren::app
