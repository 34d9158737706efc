// Seam: the screens, the HUD and the scene are not built yet; a frame is the
// playing video, or the archive viewer or the cleared target with the
// console's last lines when it is open. Every frame plays the UI sounds
// the menus left for it.
#include "ui/draw_frame.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <string>

#include "console/console.h"
#include "data/video/video_queue.h"
#include "ui/screens.h"
#include "world/levels/game_view.h"
#include "world/view/sound_director.h"
#include "base/log.h"

namespace halvren::ui {

namespace {

constexpr float debugCharSize = SDL_DEBUG_TEXT_FONT_CHARACTER_SIZE;

void drawConsole(SDL_Renderer* renderer, const console::Console& console) {
    const auto& lines = console.scrollback;
    const std::size_t shown = std::min<std::size_t>(lines.size(), 20);
    float y = 4.0f;
    for (std::size_t i = lines.size() - shown; i < lines.size(); ++i) {
        drawDebugLine(renderer, 4.0f, y, lines[i]);
        y += debugCharSize + 4.0f;
    }
}

// A frame larger than the view is fitted and centred; otherwise it keeps its
// place, line-doubled when asked.
void drawVideo(SDL_Renderer* renderer, const data::VideoPlayer& player) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (!player.texture || player.framesShown == 0) return;
    const float w = static_cast<float>(player.width);
    const float h = static_cast<float>(player.height);
    SDL_FRect target{player.x, static_cast<float>(player.y), w, player.doubled ? 2.0f * h : h};
    if (w > 640.0f || h > 480.0f) {
        const float s = std::min(640.0f / w, 480.0f / h);
        target = SDL_FRect{(640.0f - w * s) / 2.0f, (480.0f - h * s) / 2.0f, w * s, h * s};
    }
    if (!SDL_RenderTexture(renderer, player.texture.get(), nullptr, &target)) logSdlError();
}

// The archive viewer: a checkerboard and the shown frame, centred unless it
// is at least as large as the view, when the scroll places it.
Status drawViewer(SDL_Renderer* renderer, const Screens& screens, const world::state::ViewCamera& camera) {
    for (int j = 0; j < 30; ++j) {
        for (int i = 0; i < 40; ++i) {
            const Uint8 grey = (i + j) % 2 ? 48 : 64;
            const SDL_FRect cell{i * 16.0f, j * 16.0f, 16.0f, 16.0f};
            if (!SDL_SetRenderDrawColor(renderer, grey, grey, grey, 255) || !SDL_RenderFillRect(renderer, &cell)) {
                logSdlError();
                return Error::Sdl;
            }
        }
    }
    const data::TextureSet& image = screens.viewer.image;
    const std::size_t frame = screens.viewer.shownFrame;
    if (frame >= image.textures.size()) return {};
    const float w = static_cast<float>(image.sizes[frame].width);
    const float h = static_cast<float>(image.sizes[frame].height);
    const SDL_FRect dst{w >= 640.0f ? -camera.scroll_x : (640.0f - w) / 2, h >= 480.0f ? -camera.scroll_y : (480.0f - h) / 2, w,
                        h};
    if (!SDL_RenderTexture(renderer, image.textures[frame].get(), nullptr, &dst)) {
        logSdlError();
        return Error::Sdl;
    }
    return {};
}

}  // namespace

Status drawFrame(SDL_Renderer* renderer, const FrameSources& sources) {
    world::playPendingUiSounds(sources.audio, sources.screenState);
    if (!SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255) || !SDL_RenderClear(renderer)) {
        logSdlError();
        return Error::Sdl;
    }
    if (sources.video.player) {
        drawVideo(renderer, *sources.video.player);
        return {};
    }
    if (!sources.gameView.view_loaded) HV_TRY(drawViewer(renderer, sources.screens, sources.gameView.camera));
    if (sources.console.open) drawConsole(renderer, sources.console);
    return {};
}

void drawDebugLine(SDL_Renderer* renderer, float x, float y, std::string_view text) {
    std::string line(text);
    SDL_FRect box{x - 2.0f, y - 2.0f, static_cast<float>(line.size()) * debugCharSize + 4.0f, debugCharSize + 4.0f};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 160);
    SDL_RenderFillRect(renderer, &box);
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderDebugText(renderer, x, y, line.c_str());
}

}  // namespace halvren::ui
