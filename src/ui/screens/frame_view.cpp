#include "ui/screens/frame_view.h"

#include <SDL3/SDL.h>

#include "ui/draw_frame.h"
#include "ui/screens.h"
#include "ui/screens/frame_ops.h"
#include "world/levels/game_view.h"

namespace halvren::ui {

Status drawUiText(GameUi&, SDL_Renderer*, std::string_view, float, float, float, std::uint8_t, std::uint8_t,
                  std::uint8_t) {
    return {};
}

Status drawPointerCursor(GameUi& ui, SDL_Renderer* renderer, const FrameSources& sources) {
    return drawSpriteFrame(ui.cursor, renderer, 0, sources.gameView.camera.pointer_x, sources.gameView.camera.pointer_y);
}

Status drawLevelScene(SDL_Renderer* renderer, const FrameSources&) {
    if (!SDL_SetRenderViewport(renderer, nullptr)) return Error::Sdl;
    return {};
}

SDL_Texture* spriteTextureOf(const data::TextureSet& set, SDL_Renderer*, std::size_t frame) {
    return frame < set.textures.size() ? set.textures[frame].get() : nullptr;
}

std::uint32_t spriteUpscaleOf(const data::TextureSet&, std::size_t) { return 1; }

}  // namespace halvren::ui
