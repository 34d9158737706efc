/*
 * Draws the popup for choosing how many of a stack to move. The window, the pressed button, the
 * item's icon and the amount go straight to the renderer in that order; the name, the maximum and
 * the button labels are then written into the shared text buffer, which is laid over everything
 * last. The code only reads the prompt and the pointer, so changing the amount is left to others.
 */
#include "ui/hud/quantity_popup.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "core/item_queries.h"
#include "render/scene/sprite_frames.h"
#include "ui/hud/hud_text.h"
#include "ui/screens/frame_ops.h"
#include "ui/ui_assets.h"
#include "world/interact/hud_items.h"

namespace halvren::ui {

namespace {

constexpr UiColor kTextColour{210, 210, 192};

struct PressedPlace {
    float x, y;
};
// Indexed by button number, in the order amountPopupButtonAt uses; the pressed look of button b is
// frame b + 1 of the same sheet.
constexpr PressedPlace kPressedAt[] = {{270, 221}, {362, 221}, {275, 273}, {334, 273}};

std::int32_t centredLeft(const data::BitmapFont& font, std::string_view text, std::int32_t centre) {
    return centre - static_cast<std::int32_t>(measureText(font, text).width / 2);
}

// The amount in the digit sheet's glyphs, by their advances alone.
Status drawAmount(InventoryUi& ui, SDL_Renderer* renderer, std::int32_t amount, std::uint32_t upscale) {
    if (ui.atlas.textures.size() < 2 || ui.atlas.sizes.size() < 2) return {};
    std::array<char, 16> buffer{};
    const std::string_view digits = decimalText(buffer, std::max(amount, 0));
    // A first pass sums the advances to centre the number on x 334: a width of 25 starts it at 334
    // - 12 = 322. Both passes must skip the same missing glyphs, or the number would sit off
    // centre.
    std::int64_t width = 0;
    for (const char c : digits)
        if (const data::FontRect& g = ui.hpFont[static_cast<std::uint8_t>(c)]; g.present) width += g.advance;
    float x = 334.0f - std::trunc(static_cast<float>(width) / 2.0f);
    const render::FrameTexture sheet = render::spriteFrameTexture(ui.atlas, renderer, 1, upscale);
    if (sheet.texture == nullptr) return {};
    for (const char c : digits) {
        const data::FontRect& g = ui.hpFont[static_cast<std::uint8_t>(c)];
        if (!g.present) continue;
        if (const GlyphCut cut = clipGlyph(g, ui.atlas.sizes[1]); cut.w > 0 && cut.h > 0) {
            const SDL_FRect src{cut.x * sheet.factor, cut.y * sheet.factor, cut.w * sheet.factor, cut.h * sheet.factor};
            const SDL_FRect dst{x + cut.dx, 229.0f + cut.dy, cut.w, cut.h};
            if (!SDL_RenderTexture(renderer, sheet.texture, &src, &dst)) return sdlFailed();
        }
        // The pen moves on even when the glyph's cut is empty, matching the width summed above.
        x += static_cast<float>(g.advance);
    }
    return {};
}

}  // namespace

std::int32_t pressedAmountButton(const PopupPointer& pointer) {
    if (!pointer.pressed) return world::kAmountNone;
    const std::int32_t at = world::amountPopupButtonAt(pointer.x, pointer.y);
    // Pressing one button and dragging onto another shows neither as pressed; dragging back shows
    // the first again.
    return at == world::amountPopupButtonAt(pointer.pressX, pointer.pressY) ? at : world::kAmountNone;
}

Status drawAcceptCancel(InventoryUi& ui, SDL_Renderer* renderer, const world::state::QuantityPrompt& prompt,
                        const PopupPointer& pointer, std::uint32_t upscale) {
    if (prompt.open == 0) return {};
    HV_TRY(drawSpriteFrame(ui.giveMan, renderer, 0, 260.0f, 140.0f, upscale));
    // Frames 1 to 4 are the pressed looks, so the sheet needs five textures; with fewer, the
    // window is drawn without them.
    if (const std::int32_t b = pressedAmountButton(pointer); b != world::kAmountNone && ui.giveMan.textures.size() >= 5) {
        const PressedPlace at = kPressedAt[b];
        HV_TRY(drawSpriteFrame(ui.giveMan, renderer, static_cast<std::size_t>(b) + 1, at.x, at.y, upscale));
    }
    if (prompt.item != nullptr) {
        // Frame 1 of the icon set is the one shown here, centred on (334, 182), hence the need for
        // two textures.
        if (data::TextureSet* icon = itemIconSpriteByName(ui, renderer, iconValue(*prompt.item));
            icon != nullptr && icon->textures.size() >= 2) {
            const data::TextureSize size = icon->sizes[1];
            HV_TRY(drawSpriteFrame(*icon, renderer, 1, 334.0f - std::trunc(static_cast<float>(size.width) / 2.0f),
                                   182.0f - std::trunc(static_cast<float>(size.height) / 2.0f), upscale));
        }
    }
    HV_TRY(drawAmount(ui, renderer, prompt.value, upscale));
    // Without a text buffer the popup still shows its window, icon and amount, and only the texts
    // are left out.
    if (ui.buffer.pixels.empty()) return {};
    // The buffer keeps its pixels between calls, so last frame's text must be wiped to zero alpha
    // before new text is drawn.
    std::fill(ui.buffer.pixels.begin(), ui.buffer.pixels.end(), std::uint8_t{0});
    const data::BitmapFont* fontA = ui.smallFont;
    const data::BitmapFont* fontB = ui.systemFont != nullptr ? ui.systemFont : fontA;
    if (fontB != nullptr && prompt.item != nullptr) {
        const std::string_view name = displayNameOf(*prompt.item);
        drawShadowedText(*fontB, ui.buffer, centredLeft(*fontB, name, 334), 197, name, {255, 255, 255});
    }
    if (fontA != nullptr) {
        std::array<char, 16> buffer{};
        const std::string_view total = decimalText(buffer, prompt.maximum);
        const auto width = static_cast<std::int32_t>(measureText(*fontA, total).width);
        // The start moves left by one and a half widths: a 20 pixel number begins at 394 - 20 - 10
        // = 364 and ends at 384.
        drawShadowedText(*fontA, ui.buffer, 394 - width - width / 2, 160, total, kTextColour);
        const std::string_view accept = core::textByIdIn(ui.texts, 512, "Accept");
        const std::string_view cancel = core::textByIdIn(ui.texts, 5, "Cancel");
        drawShadowedText(*fontA, ui.buffer, centredLeft(*fontA, accept, 305), 279, accept, kTextColour);
        drawShadowedText(*fontA, ui.buffer, centredLeft(*fontA, cancel, 365), 279, cancel, kTextColour);
    }
    return drawOverlayImage(renderer, ui.bufferTexture, ui.buffer);
}

}  // namespace halvren::ui
