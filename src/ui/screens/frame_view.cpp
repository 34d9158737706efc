/*
 * Passes the frame's sources on to the render layer's text, cursor and sprite calls. The play view
 * and the frame target are both optional, and each use has a fallback for a null pointer. Apart
 * from the cursor kind, which goes back to the play view's state, nothing is stored here.
 */
#include "ui/screens/frame_view.h"

#include <SDL3/SDL.h>

#include "render/frame_target.h"
#include "render/scene/text_draw.h"
#include "ui/draw_frame.h"
#include "ui/screens.h"
#include "world/levels/game_view.h"
#include "world/state/view/play_view.h"

namespace halvren::ui {

Status drawUiText(GameUi& ui, SDL_Renderer* renderer, std::string_view text, float x, float y, float scale,
                  std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Bytes become fractions of one, so 255 gives 1.0 and 51 gives 0.2.
    const render::TextColour colour{static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                                    static_cast<float>(b) / 255.0f};
    return render::drawText(ui.messageFont.text, renderer, text, x, y, scale, colour, 1.0f, SDL_BLENDMODE_BLEND,
                            false);
}

Status drawPointerCursor(GameUi& ui, SDL_Renderer* renderer, const FrameSources& sources) {
    static const render::FrameTarget kNoTarget{};
    world::state::GameUiState* state = sources.playView != nullptr ? &sources.playView->game_ui : nullptr;
    // Without a play view the cursor keeps kind 0 and mode 0.
    render::Cursor cursor{&ui.cursor, 0, 0};
    if (state != nullptr) {
        cursor.kind = state->cursor_kind;
        cursor.mode = state->cursor_mode;
    }
    const Status drawn = render::drawCursor(cursor, renderer, sources.gameView.camera.pointer_x,
                                            sources.gameView.camera.pointer_y,
                                            sources.frame != nullptr ? *sources.frame : kNoTarget);
    // The kind is copied back before the status is returned, so this happens after a failed draw
    // too; the mode only goes in.
    if (state != nullptr) state->cursor_kind = cursor.kind;
    return drawn;
}

Status drawLevelScene(SDL_Renderer* renderer, const FrameSources&) {
    if (!SDL_SetRenderViewport(renderer, nullptr)) return Error::Sdl;
    return {};
}

render::FrameTexture spriteTextureOf(data::TextureSet& set, SDL_Renderer* renderer, std::size_t frame,
                                     const FrameSources& sources) {
    return render::spriteFrameTexture(set, renderer, frame, spriteUpscaleOf(sources));
}

std::uint32_t spriteUpscaleOf(const FrameSources& sources) {
    return sources.frame != nullptr ? sources.frame->spriteUpscale : 1;
}

}  // namespace halvren::ui
