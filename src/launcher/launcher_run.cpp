/*
 * Opens the launcher window, runs its event loop and reports how it ended. runLauncher builds
 * everything into one LauncherResources record, whose destructor undoes it on every return,
 * including a failed step. Each pass of the loop waits for events, applies them to LauncherState,
 * takes a finished folder dialog's answer, draws a frame and presents it. Events and widgets end
 * the loop only by setting flags, which launcherOutcome then turns into the result. When a shot
 * path is given, a hidden window draws a few frames and writes a PNG, and the loop is not entered.
 */
#include "launcher/launcher_run.h"

#include <SDL3/SDL.h>
#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/embedded.h"
#include "base/log.h"
#include "data/image/png_writer.h"
#include "launcher/folder_check.h"
#include "launcher/panes.h"
#include "launcher/widgets.h"
#include "platform/sdl_handles.h"
#include "ui/frame_png.h"

namespace halvren::launcher {

namespace {

constexpr int windowWidth = 900;
constexpr int windowHeight = 620;
// Layout queries answer from the frame before, so a single draw would have no earlier boxes to go
// by.
constexpr int shotFrames = 3;
// Also the longest the loop sleeps without input: a dialog answer or an expired note is noticed at
// the next wake-up.
constexpr Sint32 eventWaitMilliseconds = 100;

// What set-up made, released in the reverse order of its making.
struct LauncherResources {
    bool videoStarted = false;
    platform::WindowHandle window;
    platform::RendererHandle renderer;  // after the window, before what draws with it
    std::unique_ptr<FontAtlas> atlas;
    std::unique_ptr<std::byte[]> arena;
    layout::Layout layout;
    std::unique_ptr<LauncherState> state;

    LauncherResources() = default;
    LauncherResources(const LauncherResources&) = delete;
    LauncherResources& operator=(const LauncherResources&) = delete;
    // The order is spelt out because textures must go before their renderer, the renderer before
    // its window, and SDL's video last. The state goes first, since it borrows from the others.
    ~LauncherResources() {
        if (state) freeLauncher(*state);
        state.reset();
        arena.reset();
        if (atlas) releaseFontAtlas(*atlas);
        atlas.reset();
        renderer.reset();
        window.reset();
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

layout::Dimensions windowSize(SDL_Window* window) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Steps round the three settings tabs, 1 to 3. Forward from 3 gives 3 % 3 + 1 = 1, and back from 1
// gives (1 + 1) % 3 + 1 = 3. The play value is no settings tab and counts as 1.
config::LauncherTab nextTab(config::LauncherTab tab, bool forward) {
    int index = tab == config::LauncherTab::play ? 1 : static_cast<int>(tab);  // 1 to 3
    index = forward ? index % 3 + 1 : (index + 1) % 3 + 1;
    return static_cast<config::LauncherTab>(index);
}

Status writeShot(SDL_Renderer* renderer, const std::string& path) {
    platform::SurfaceHandle surface = ui::readFrameRgba(renderer);
    if (!surface) {
        logSdlError();
        return Error::ReadPixels;
    }
    const auto width = static_cast<std::uint32_t>(surface->w);
    const auto height = static_cast<std::uint32_t>(surface->h);
    std::vector<std::uint8_t> rgba;
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    const auto* source = static_cast<const std::uint8_t*>(surface->pixels);
    // Copied row by row because a surface's pitch may be larger than width × 4, while the PNG data
    // has no gaps between rows.
    for (std::uint32_t y = 0; y < height; ++y) {
        std::memcpy(rgba.data() + static_cast<std::size_t>(y) * width * 4,
                    source + static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->pitch),
                    static_cast<std::size_t>(width) * 4);
    }
    return data::writePngFile(path, {width, height, rgba});
}

}  // namespace

void initLauncherState(LauncherState& state, const config::CommandLineOptions& options, const config::Settings& settings,
                       const config::SettingsPaths& paths) {
    state.settings = settings;
    state.settingsFilePath = paths.file ? *paths.file : "halvren.cfg";
    state.settingsFolder = paths.folder ? *paths.folder : "";
    state.pointer = {-1, -1};
    state.hasAviFolder = true;
    state.settingsTab = config::LauncherTab::play;
    state.settingsOpen = false;
    // The play value stands for no tab asked for, so the launcher then starts on the home pane.
    if (options.launcherTab != config::LauncherTab::play) {
        state.settingsOpen = true;
        state.settingsTab = options.launcherTab;
    }
    // Overrides the working copy alone; the caller's settings stay as they were.
    if (!options.gameFolder.empty()) setPathField(state.settings.gamePath, options.gameFolder);
}

void handleLauncherEvent(LauncherState& state, const SDL_Event& event, LoopInput& input) {
    switch (event.type) {
    case SDL_EVENT_QUIT:
    case SDL_EVENT_WINDOW_CLOSE_REQUESTED:
        state.quitRequested = true;
        state.finished = true;
        break;
    case SDL_EVENT_WINDOW_RESIZED:
    case SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
        // Only noted here, so a burst of resize events costs one size query after the queue is
        // drained.
        input.resized = true;
        break;
    case SDL_EVENT_WINDOW_MOUSE_LEAVE:
        // Moves the pointer off the window, so that nothing stays lit as hovered.
        state.pointer = {-1, -1};
        break;
    case SDL_EVENT_MOUSE_MOTION:
        state.pointer = {event.motion.x, event.motion.y};
        break;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
        // pointerPressed is left set on release, so a press and release that arrive in one batch
        // still count as a click.
        if (event.button.button == SDL_BUTTON_LEFT) state.pointerPressed = state.pointerDown = true;
        break;
    case SDL_EVENT_MOUSE_BUTTON_UP:
        if (event.button.button == SDL_BUTTON_LEFT) state.pointerDown = false;
        break;
    case SDL_EVENT_MOUSE_WHEEL:
        // Summed, since several wheel events can arrive before one frame.
        input.wheel += event.wheel.y;
        break;
    case SDL_EVENT_KEY_DOWN:
        switch (event.key.key) {
        case SDLK_RIGHT:
        case SDLK_DOWN:
            if (state.settingsOpen) state.settingsTab = nextTab(state.settingsTab, true);
            break;
        case SDLK_LEFT:
        case SDLK_UP:
            if (state.settingsOpen) state.settingsTab = nextTab(state.settingsTab, false);
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // Enter works in both panes, but is ignored until play is allowed.
            if (playAllowed(state)) state.finished = true;
            break;
        case SDLK_ESCAPE:
            if (state.settingsOpen) {
                state.settingsOpen = false;
            } else {
                state.quitRequested = true;
                state.finished = true;
            }
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

LauncherOutcome launcherOutcome(const LauncherState& state) {
    LauncherOutcome outcome;
    if (state.finished && !state.quitRequested) {
        outcome.end = LauncherEnd::play;
        outcome.settings = state.settings;
    }
    return outcome;
}

void loadWindowIcon(SDL_Window* window) {
    const auto bytes = findEmbeddedAsset("launcher/window_icon.png");
    // The decoder takes its length as an int, so a larger asset is refused before the cast.
    if (!window || !bytes || bytes->size() > static_cast<std::size_t>(INT32_MAX)) return;
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                            static_cast<int>(bytes->size()), &width, &height, &channels, 4);
    if (!pixels) return;
    // The surface borrows the decoded pixels. Its scope ends with the if, before they are freed
    // below.
    if (platform::SurfaceHandle surface{SDL_CreateSurfaceFrom(width, height, SDL_PIXELFORMAT_RGBA32, pixels, width * 4)}) {
        SDL_SetWindowIcon(window, surface.get());
    }
    stbi_image_free(pixels);
}

Result<LauncherOutcome> runLauncher(const config::CommandLineOptions& options, const config::Settings& settings,
                                    const config::SettingsPaths& paths) {
    const bool shot = !options.launcherShotPath.empty();
    LauncherResources made;

    // 1-3. The video subsystem, the window and the renderer.
    if (!SDL_InitSubSystem(SDL_INIT_VIDEO)) {
        logSdlError();
        return Error::SdlInit;
    }
    // Set only after success, so the destructor does not shut down a subsystem that failed to
    // start.
    made.videoStarted = true;
    SDL_WindowFlags flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY;
    if (shot) flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* madeWindow = nullptr;
    SDL_Renderer* madeRenderer = nullptr;
    const bool created =
        SDL_CreateWindowAndRenderer("Halvren", windowWidth, windowHeight, flags, &madeWindow, &madeRenderer);
    // Both handles take ownership before the result is looked at, so whatever was made is released
    // on failure too.
    made.window.reset(madeWindow);
    made.renderer.reset(madeRenderer);
    if (!created) {
        logSdlError();
        return Error::SdlWindow;
    }
    SDL_SetWindowMinimumSize(made.window.get(), 760, 540);
    loadWindowIcon(made.window.get());
    SDL_SetRenderDrawBlendMode(made.renderer.get(), SDL_BLENDMODE_BLEND);
    SDL_SetRenderVSync(made.renderer.get(), 1);

    // 4. All layout is in logical pixels.
    const float density = SDL_GetWindowPixelDensity(made.window.get());
    const float uiScale = density > 1 ? density : 1;
    SDL_SetRenderScale(made.renderer.get(), uiScale, uiScale);

    // 5. The fonts, baked at most at scale 4.
    made.atlas.reset(new (std::nothrow) FontAtlas);
    if (!made.atlas) return Error::OutOfMemory;
    // Above scale 4 the atlas stays at 4 while the renderer keeps the full scale: a density of 5
    // enlarges glyphs baked for 4.
    HV_TRY(bakeLauncherFonts(*made.atlas, made.renderer.get(), std::min(uiScale, 4.0f)));

    // 6. The layout over its arena.
    layout::Dimensions size = windowSize(made.window.get());
    const std::size_t arenaSize = layout::Layout::minMemorySize();
    made.arena.reset(new (std::nothrow) std::byte[arenaSize]);
    if (!made.arena) return Error::OutOfMemory;
    // The layout keeps pointers into the arena, and the measure function below gets the atlas, so
    // both must outlive every frame.
    HV_TRY(made.layout.init({made.arena.get(), arenaSize}, size, {layout::onClayError, nullptr}));
    made.layout.setMeasureTextFunction(measureTextCallback, made.atlas.get());

    // 7-8. The record.
    made.state = std::make_unique<LauncherState>();
    LauncherState* state = made.state.get();
    state->renderer = made.renderer.get();
    state->window = made.window.get();
    state->fontAtlas = made.atlas.get();
    state->layout = &made.layout;
    initLauncherState(*state, options, settings, paths);

    // 9-10. The art and the folder.
    if (auto art = findEmbeddedAsset(homeArtAssetName)) state->homeArt = loadImageTexture(*state, *art);
    // Comes after initLauncherState, which puts the command line's folder into the settings copy.
    checkGameFolder(*state);

    if (shot) {
        // The frames are not presented, because the shot reads the renderer's current target,
        // which need not survive a present.
        for (int i = 0; i < shotFrames; ++i) drawLauncher(*state, size, 0);
        HV_TRY(writeShot(made.renderer.get(), options.launcherShotPath));
        LauncherOutcome outcome;
        outcome.end = LauncherEnd::shotWritten;
        return outcome;
    }

    while (!state->finished) {
        // Cleared once per pass, before the events, so that one press acts on one frame only.
        state->pointerPressed = false;
        LoopInput input;
        SDL_Event event;
        // Sleeps until a first event or the time-out, then drains the queue, so a burst of mouse
        // motion leads to one redraw.
        if (SDL_WaitEventTimeout(&event, eventWaitMilliseconds)) {
            handleLauncherEvent(*state, event, input);
            while (SDL_PollEvent(&event)) handleLauncherEvent(*state, event, input);
        }
        if (input.resized) size = windowSize(made.window.get());
        // Taken before drawing, so this frame already shows the new folder.
        takeFolderDialogResult(*state);
        drawLauncher(*state, size, input.wheel);
        SDL_RenderPresent(made.renderer.get());
    }
    return launcherOutcome(*state);
}

}  // namespace halvren::launcher
