#include "app/start/session.h"
#include "app/start/level_archives.h"
#include "app/start/start_messages.h"
#include "app/start/start_target.h"

#include <SDL3/SDL.h>

#include <utility>

#include "app/app.h"
#include "ui/menu_pages.h"
#include "app/loop/audio_stream.h"
#include "app/config/options_file.h"
#include "data/sound/audio_output.h"
#include "app/start/providers.h"
#include "app/loop/run_loop.h"
#include "app/loop/run_modes.h"
#include "app/hosts/save_games.h"
#include "app/start/shutdown.h"
#include "classic/classic_entities.h"
#include "rules/rules.h"
#include "ui/screen_resources.h"
#include "app/config/tuning.h"
#include "app/loop/window.h"
#include "base/fs.h"
#include "base/memory_boundary.h"
#include "data/sound/sound_source.h"
#include "platform/env.h"

namespace halvren::app {

namespace {

void setUpApp(App& app, SessionInputs& inputs) {
    const config::CommandLineOptions& options = inputs.options;
    app.dataFolder = inputs.start.dataFolder;
    app.levelArchives = inputs.start.levelArchives;
    app.startPath = inputs.start.startPath;
    app.settingsPaths = inputs.settingsPaths;
    app.settings = inputs.settings;
    if (options.upscale) app.settings.upscale = *options.upscale;
    if (options.fps) app.settings.fpsLimit = *options.fps;
    app.frame.requested = options.hires;
    const bool fixedRun = options.frames > 0 || !options.shotPath.empty() || !options.inputScript.empty();
    app.frame.autoAllowed = fixedRun ? options.autoDetail : true;
    app.scene.modelScale = options.modelScale;
    app.scene.layerCache = options.layerCache;
    app.scene.noDepth = options.noDepth;
    app.scene.shadowDebug = options.shadowDebug;
    app.playMode = options.play;
    app.batch = !options.shotPath.empty() || options.frames > 0;
    app.windowHidden = windowHidden(options);
    app.audio.muteSfxAndVoice = sfxAndVoiceMuted(options, platform::hasEnv("HALVREN_NO_SFX"));
    data::applyNoSfx(app.audio.mixer, app.audio.muteSfxAndVoice);
}

// The sound cache over the sound archives: with a device stream, or for the
// mix dump without one. Missing archives leave the game silent, unreported.
void setUpSoundCache(App& app, const config::CommandLineOptions& options, bool streamOpen) {
    if (!streamOpen && options.mixDumpPath.empty()) return;
    // A boundary of its own: out of memory here leaves play going on silent.
    Status opened = withMemoryBoundary([&]() -> Status {
        HV_TRY_ASSIGN(data::SoundSource source, data::openSoundSource(app.dataFolder));
        app.audio.cache = std::make_unique<data::SoundCache>(std::move(source));
        return {};
    });
    if (!opened) return;
    app.audio.on = true;
}

// The start tunables; the sound director's only with a sound cache.
void readStartTunables(App& app) {
    app.gridDisplay.display = clampGridMode(config::tunableInt("grid_mode", 0));
    app.scene.shadows = config::tunableInt("disable_shadows", 0) == 0;
    if (app.audio.cache) {
        app.audio.tunables.volumeStart = config::tunableFloat("sound_volume_start", 320.0f);
        app.audio.tunables.volumeFalloff = config::tunableFloat("sound_volume_falloff", 0.004f);
        app.audio.tunables.panStart = config::tunableFloat("sound_pan_start", 320.0f);
        app.audio.tunables.panFactor = config::tunableFloat("sound_pan_factor", 0.0008f);
        app.audio.tunables.dialogSoundControl = config::tunableInt("dialog_sound_control", 1) != 0;
    }
}

// Play mode only: the saves folder and options.cfg over the start values.
void settleSavesAndOptions(App& app) {
    app.screens.debugOverlays = app.settings.debug;
    if (!app.playMode) return;
    app.screenState.emplace();
    app.savesFolder = config::findSavesFolder();
    config::OptionValues values;
    values.shadows = app.scene.shadows;
    values.gamma = app.gamma.value;
    config::readOptionsFile(app.savesFolder, values);
    app.audio.mixer.categoryVolume[static_cast<int>(data::SoundCategory::sfx)] = values.sfx;
    app.audio.mixer.categoryVolume[static_cast<int>(data::SoundCategory::music)] = values.music;
    app.audio.mixer.categoryVolume[static_cast<int>(data::SoundCategory::voice)] = values.voice;
    app.scene.shadows = values.shadows;
    app.gamma.value = values.gamma;
    loadSaveSlotList(app);
    // The menu's sliders and toggle move the live values; its hit test measures in its font.
    world::state::ScreenState& screen = *app.screenState;
    for (int i = 0; i < data::soundCategoryCount; ++i) screen.volumes[static_cast<std::size_t>(i)] = &app.audio.mixer.categoryVolume[static_cast<std::size_t>(i)];
    screen.gamma = &app.gamma.value;
    screen.shadows = &app.scene.shadows;
    ui::takeMenuGlyphs(screen, app.screens.resources.menu.menuFont);
    // The main page is shown before a game runs.
    screen.menu_open = 1;
    screen.menu_screen = world::state::MenuScreen::main;
}

Status runMode(App& app, SessionInputs& inputs, SessionResources& resources) {
    const config::CommandLineOptions& options = inputs.options;
    HV_TRY(startView(app, options, inputs.start.startArea));
    if (!options.shotPath.empty() || options.frames != 0) return runBatch(app, options);
    LoopContext context;
    context.window = app.window;
    context.renderer = app.renderer;
    context.options = &options;
    return runInteractive(app, options, context, resources.audioStream.get(), resources.audioStream != nullptr);
}

// Steps 12 to 17: the App, the providers, the assets, saves and options, and
// one run mode.
Status runSteps(App& app, SessionInputs& inputs, SessionResources& resources) {
    // 12. The App.
    setUpApp(app, inputs);
    setUpSoundCache(app, inputs.options, resources.audioStream != nullptr);
    if (app.settings.fullscreen && inputs.options.shotPath.empty()) SDL_SetWindowFullscreen(app.window, true);

    // 13. Start tunables, the model and texture sources and the render resources.
    readStartTunables(app);
    openProviders(app);

    // 14 and 15. Texts, classes, fonts and images.
    classic::loadTextsAndEntities(app.dataFolder, rules::projectMode());
    ui::loadScreenResources(app.screens.resources, app.renderer, app.dataFolder, app.playMode);
    if (const ui::DialogueFont& dialogue = app.screens.resources.shared.dialogueFont; dialogue.present)
        app.gameView.dialog_glyph_widths = &dialogue.widths;

    // 16. Saves folder and options.
    settleSavesAndOptions(app);

    // 17. One run mode.
    return runMode(app, inputs, resources);
}

}  // namespace

Status runSession(SessionInputs& inputs) {
    const config::CommandLineOptions& options = inputs.options;
    App app;
    SessionResources resources;

    // 11. Window, renderer and audio stream.
    const bool rendererChosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    const bool headless = drawsHeadless(options, inputs.settings.fullscreen, rendererChosen);
    HV_TRY_ASSIGN(GameWindow window, openGameWindow(options, headless));
    resources.sdlStarted = true;
    app.window = window.window.get();
    app.renderer = window.renderer.get();
    resources.window = std::move(window);
    if (soundWanted(options, platform::hasEnv("HALVREN_MUTE"))) {
        // Without a device the run goes on silent; the warning is out.
        if (auto stream = openAudioStream()) resources.audioStream.reset(*stream);
    }

    // Out of memory anywhere in steps 12 to 17 still passes through the
    // release sequence.
    Status result = withMemoryBoundary([&] { return runSteps(app, inputs, resources); });

    // 18. Release everything.
    releaseSession(app, resources);
    return result;
}

}  // namespace halvren::app
