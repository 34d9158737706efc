#pragma once

// Composes each frame by mode: the level transition, the game-over screen,
// a video, the menu, the archive viewer, the safe keypad, the inventory and
// the play view.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/sound/audio_output.h"
#include "platform/sdl_handles.h"
#include "ui/screens/frame_ops.h"

struct SDL_Renderer;

namespace halvren::console {
struct Console;
}
namespace halvren::data {
struct VideoPlayback;
}
namespace halvren::render {
struct FrameTarget;
struct ModelCache;
struct GridDisplay;
}
namespace halvren::world {
struct GameView;
namespace state {
struct ScreenState;
struct PlayView;
}  // namespace state
}  // namespace halvren::world

namespace halvren::ui {

struct Screens;

// The level transition as the frame sees it: its step, and the slot of the
// old level's last frame, captured by the first frame of the transition.
struct TransitionFrame {
    platform::TextureHandle* capture = nullptr;
    std::uint32_t step = 0;
    bool active = false;
};

// What one frame reads and writes.
struct FrameSources {
    FrameSources(Screens& screens_, world::GameView& gameView_, console::Console& console_,
                 const data::VideoPlayback& video_, world::state::ScreenState* screenState_, data::AudioOutput audio_)
        : screens(screens_), gameView(gameView_), console(console_), video(video_), screenState(screenState_),
          audio(audio_) {}

    Screens& screens;
    world::GameView& gameView;
    console::Console& console;  // the overlay stores its clamped scroll offset back
    const data::VideoPlayback& video;
    // The menus' state, play mode only; the menu frame plays its UI sounds.
    world::state::ScreenState* screenState = nullptr;
    data::AudioOutput audio;
    // The play view's cursor, keypad, inventory and game-UI state.
    world::state::PlayView* playView = nullptr;
    // The program-wide display state of the battle grid's lines; none: no lines.
    render::GridDisplay* grid = nullptr;
    TransitionFrame transition;
    // The frame target (its margins and sprite upscale); none: margins 0, upscale 1.
    render::FrameTarget* frame = nullptr;
    // The frame target's wide margins.
    float marginX = 0.0f;
    float marginY = 0.0f;
    // The models' scale (1 is 100 percent), for the info overlay.
    float modelScale = 1.0f;
    // The info overlay's entry list: the level archives, the viewer's one current.
    const std::vector<std::string>* levelArchives = nullptr;
    // The models the menu's title model is looked up in; none: no title model.
    render::ModelCache* menuModels = nullptr;
    // The console cursor's blink clock in ms.
    std::uint64_t consoleClockMs = 0;
    // The play view's scene alone, without what is drawn over it (the HUD,
    // the hover info, the overlays and the cursor): the battle frame
    // benchmark's reference.
    bool sceneOnly = false;
};

// The modes in their order of precedence.
enum class FrameMode : std::uint8_t { transition = 1, gameOver, video, menu, viewer, safe, inventory, play };

// The first mode whose condition holds.
FrameMode frameModeOf(const FrameSources& sources);

// Composes one frame into the current render target (the frame target) and
// serves the pending captures (the transition's, the game-over
// background's). Sdl after a failed draw, or a piece's error.
Status drawFrame(SDL_Renderer* renderer, const FrameSources& sources);

}  // namespace halvren::ui
