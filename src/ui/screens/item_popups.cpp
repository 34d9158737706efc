/*
 * Draws two popups over the play view, the actions for an examined object and a container's item
 * groups above three buttons. Both drawing functions take one path: ask the world for the rows,
 * place them, draw sprite frames straight to the renderer, and gather the text in a frame-sized
 * image that is laid on top at the end. They share that image and its texture in InventoryUi, so
 * the image is wiped before use. The action popup also stores its place in the play view, where
 * the next frame finds it again.
 */
#include "ui/screens/item_popups.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "base/text.h"
#include "classic/classic_texts.h"
#include "core/item_queries.h"
#include "rules/project_lookup.h"
#include "rules/rows/game_rows.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "ui/draw_frame.h"
#include "ui/screens.h"
#include "ui/screens/frame_view.h"
#include "ui/screens/play_pieces.h"
#include "ui/text/cached_text.h"
#include "ui/text/icon_cache.h"
#include "ui/text/wrapped_text.h"
#include "ui/ui_assets.h"
#include "ui/ui_text_keys.h"
#include "world/interact/area_actions.h"
#include "world/levels/game_view.h"
#include "world/state/object_tests.h"

namespace halvren::ui {

using script::runtime::ScriptObject;

namespace {

constexpr UiColor kTextColour{210, 210, 192};
constexpr UiColor kShadowColour{10, 10, 10};
constexpr UiColor kRowColour{177, 177, 149};
constexpr float kWrapWidth = 141.0f;

// The width of a line as the layout measures it: (glyph width − 1) for each
// present glyph one pixel wide or more.
std::uint32_t lineWidth(const data::BitmapFont& font, std::string_view line) {
    std::uint32_t width = 0;
    for (char c : line) {
        const data::BitmapGlyph& glyph = font.glyphs[static_cast<unsigned char>(c)];
        // The subtraction is guarded because a width of 0 would wrap around in unsigned
        // arithmetic. Glyphs of widths 6, 4 and 1 add 5, 3 and 0, so the line measures 8.
        if (glyph.present && glyph.width >= 1) width += glyph.width - 1;
    }
    return width;
}

// The next line of the text wrapped at the width, the text after it (its
// leading blanks skipped).
std::string_view nextLine(const data::BitmapFont& font, std::string_view& rest, float width) {
    std::string_view line = rest;
    // Cuts the line back to its last blank until it measures less than the width, so 140 pixels
    // fit and 141 do not. A word too wide on its own stays whole, and a blank at the very start is
    // not a cut, so text that is not empty gives a line that is not empty. That is what lets
    // wrappedLineCount finish.
    while (static_cast<float>(lineWidth(font, line)) >= width) {
        const std::size_t blank = line.rfind(' ');
        if (blank == std::string_view::npos || blank == 0) break;
        line = line.substr(0, blank);
    }
    rest.remove_prefix(line.size());
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    return line;
}

// Logs at the point of failure because a later SDL call can replace the stored error text.
Status sdl(bool ok) {
    if (ok) return {};
    logSdlError();
    return Error::Sdl;
}

// A frame of the set at its own size.
Status frameAt(data::TextureSet& set, SDL_Renderer* renderer, std::size_t frame, float x, float y,
               const FrameSources& s) {
    return drawSpriteFrame(set, renderer, frame, x, y, spriteUpscaleOf(s));
}

std::string_view uiText(std::int32_t id, std::string_view fallback) { return classic::textById(id, fallback); }

// The five-step choice of a row's text id.
constexpr std::string_view kBuiltinVerbs[] = {"Open",      "Close",   "Take",     "Use",    "Cancel",   "Ok",
                                              "Explore",   "TakeAll", "TakeSelected", "TurnOn", "TurnOff", "SwitchOn",
                                              "SwitchOff", "PullOn",  "PullOff",  "Up",     "Down",     "Heal"};
// A number without a row is itself the text id, with "?" as fallback. Otherwise the row label's
// key among the UI texts comes first, then the row's own text number, and a label without a known
// key gives id 0. A row with neither keeps v, except in project mode, where it gets 0 unless its
// name is a builtin verb. The row's name is the fallback in these cases.
std::string_view actionLabel(std::int32_t v) {
    const rules::ActionRow* row = world::actionRowOf(v);
    if (row == nullptr) return uiText(v, "?");
    std::int32_t id = v;
    if (const std::optional<std::uint32_t> key = uiTextIdByKey(row->label)) {
        id = static_cast<std::int32_t>(*key);
    } else if (row->text != 0) {
        id = row->text;
    } else if (!row->label.empty()) {
        id = 0;
    } else if (rules::projectMode()) {
        id = 0;
        for (std::string_view verb : kBuiltinVerbs)
            if (text::equalsNoCase(verb, row->name)) id = v;
    }
    return uiText(id, row->name);
}

Status drawOverlay(SDL_Renderer* renderer, platform::TextureHandle& slot, const data::RgbaImage& image) {
    HV_TRY_ASSIGN(SDL_Texture * texture, uploadImageTexture(renderer, slot, image));
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_Rect viewport{};
    // With no viewport set SDL still reports the full area, so this flag decides between putting
    // back the rectangle and the default. Putting back the rectangle there would pin the viewport
    // to its current size.
    const bool hadViewport = SDL_RenderViewportSet(renderer);
    SDL_GetRenderViewport(renderer, &viewport);
    SDL_SetRenderViewport(renderer, nullptr);
    const Status drawn = sdl(SDL_RenderTexture(renderer, texture, nullptr, nullptr));
    // Restored before the result is returned, so a failed draw does not change where later drawing
    // lands.
    SDL_SetRenderViewport(renderer, hadViewport ? &viewport : nullptr);
    return drawn;
}

// Alpha goes to zero too, so pixels without text let the popup's frames show through when blended.
void clearImage(data::RgbaImage& image) { std::fill(image.pixels.begin(), image.pixels.end(), std::uint8_t{0}); }

// The overlay image of the frame's size, made when missing or of another size.
data::RgbaImage* overlayOf(InventoryUi& ui, const FrameSources& s) {
    // A 640 by 480 area plus a margin on both sides: marginX 100 and marginY 0 give 840 by 480.
    // When the allocation fails the old image stays in place and the caller gets null.
    const auto w = static_cast<std::uint32_t>(640.0f + 2.0f * s.marginX);
    const auto h = static_cast<std::uint32_t>(480.0f + 2.0f * s.marginY);
    if (ui.buffer.width != w || ui.buffer.height != h) {
        auto made = data::makeRgbaImage(w, h);
        if (!made) return nullptr;
        ui.buffer = std::move(*made);
    }
    return &ui.buffer;
}

// Holds the pointer now and where the press began, so that a button shows as pressed just when
// both lie on it.
struct PointerState {
    float x = 0, y = 0, pressX = 0, pressY = 0;
    bool pressed = false;
};
PointerState pointerOf(const FrameSources& s) {
    PointerState p{s.gameView.camera.pointer_x, s.gameView.camera.pointer_y};
    if (s.playView != nullptr) {
        const world::state::InventoryScreen& inv = s.playView->inventory;
        p.pressed = inv.press != 0;
        p.pressX = inv.press_x;
        p.pressY = inv.press_y;
    }
    return p;
}

}  // namespace

// The view points into the shared table and holds as long as that entry does.
std::string_view examineText(const SharedUiAssets& shared, ScriptObject& object) {
    const data::InfTable& table = world::isItemOrWeapon(object) ? shared.examine : shared.areaExamine;
    const auto found = table.find(script::runtime::classicIdValue(object));
    return found != table.end() ? std::string_view(found->second) : std::string_view();
}

// Without a font, or for empty text, the count is 0 and layoutPopup falls to its smallest block.
std::uint64_t wrappedLineCount(const data::BitmapFont* font, std::string_view text) {
    if (font == nullptr) return 0;
    std::uint64_t lines = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
        (void)nextLine(*font, rest, kWrapWidth);
        ++lines;
    }
    return lines;
}

world::PopupLayout layoutPopup(const data::BitmapFont* textFont, std::string_view text, world::state::World& world,
                               world::state::PopupPlacement& placement, ScriptObject& object, std::size_t rows,
                               float scrollX) {
    world::PopupLayout layout;
    layout.lines = wrappedLineCount(textFont, text);
    // In 64 bits: a font's tallest height plus one does not wrap to 0.
    const std::uint64_t lineHeight = textFont != nullptr ? std::uint64_t{textFont->tallest} + 1 : 1;
    // Five lines in a font whose tallest glyph is 11 take 60 pixels, so m is 92; 47 pixels round
    // down to 40 and give 72. Up to 29 pixels m stays at 52. The tens matter because
    // drawActionPopup fills the block with strips 10 pixels apart.
    const std::uint64_t h = layout.lines * lineHeight;
    layout.m = h <= 29 ? 52.0f : static_cast<float>(h / 10 * 10 + 32);
    // The stored x holds for the same object, so a walking hero or a scrolling view does not shift
    // an open popup from side to side. Another object, compared by address, gets a new place.
    if (placement.valid && placement.object == &object) {
        layout.x = placement.x;
    } else {
        float t = 320.0f;
        // A hero that is missing, is no actor or has no valid screen box leaves t at 320, which
        // gives x = 102.
        ScriptObject* hero = world.runtime ? script::runtime::objectByName(*world.runtime, world.selected_hero) : nullptr;
        if (hero != nullptr && world::state::isActor(hero) && hero->engine != nullptr && hero->engine->screen_box.valid != 0) {
            const world::state::ScreenBox& box = hero->engine->screen_box;
            // The middle of the hero's box on screen: left 250, right 290 and scroll 50 give 200 +
            // 20 = 220, so the popup goes to the right at 280. A middle of 500 puts it to the left
            // at 282.
            t = std::trunc(box.left - scrollX) + std::trunc((box.right - box.left) * 0.5f);
        }
        layout.x = t < 320.0f ? t + 60.0f : t - 218.0f;
        placement = {&object, layout.x, true};
    }
    // Centres the text block and the rows in a height of 400: three rows and m = 52 give (400 − 90
    // − 52) / 2 = 129. The signed type lets a popup taller than 400 come out negative, where an
    // unsigned row count would wrap.
    const auto y = static_cast<std::int64_t>(400 - 30 * static_cast<std::int64_t>(rows) - static_cast<std::int64_t>(layout.m)) / 2;
    layout.y = static_cast<float>(y);
    return layout;
}

// An item label lives in the caller's buffer and holds until the buffer is used again.
std::string_view popupRowLabel(const world::ExamineRow& row, std::size_t rowCount, std::array<char, 96>& buffer) {
    switch (row.kind) {
    case world::ExamineRowKind::close: return rowCount == 1 ? uiText(6, "Ok") : uiText(5, "Cancel");
    case world::ExamineRowKind::item_use: {
        const std::string_view use = uiText(4, "Use");
        const std::string_view name = row.item != nullptr ? displayNameOf(*row.item) : std::string_view();
        // The verb, a blank and the name have to fit in 96 bytes, so with "Use" the name may take
        // 92; a longer one is left off, not cut.
        if (use.size() + 1 + name.size() > buffer.size()) return use;
        std::memcpy(buffer.data(), use.data(), use.size());
        buffer[use.size()] = ' ';
        std::memcpy(buffer.data() + use.size() + 1, name.data(), name.size());
        return {buffer.data(), use.size() + 1 + name.size()};
    }
    case world::ExamineRowKind::action: return actionLabel(row.number);
    }
    return {};
}

Status drawActionPopup(SDL_Renderer* renderer, const FrameSources& s) {
    InventoryUi& ui = s.screens.resources.inventory;
    if (!ui.present || !s.gameView.world || s.playView == nullptr) return {};
    world::state::World& world = *s.gameView.world;
    const world::state::ExamineScreen& examine = world.examine_screen;
    if (examine.open == 0 || examine.target == nullptr || ui.examine.textures.size() <= 6) return {};
    ScriptObject& object = *examine.target;
    const float scrollX = s.gameView.camera.scroll_x;
    const std::vector<world::ExamineRow> rows = world::objectActions(world, object, examine.accepted);
    const std::string_view text = examineText(s.screens.resources.shared, object);
    const world::PopupLayout layout =
        layoutPopup(ui.smallFont, text, world, s.playView->popup_place, object, rows.size(), scrollX);
    const float x = layout.x, y = layout.y, m = layout.m;
    data::TextureSet& set = ui.examine;
    HV_TRY(frameAt(set, renderer, 0, x, y, s));
    // m = 52 gives 3 strips and m = 92 gives 7. Laid from y + 9, they end at m − 13, where frame 5
    // starts, 13 pixels above the first row.
    const auto strips = static_cast<std::int64_t>(std::trunc((m - 22.0f) / 10.0f));
    for (std::int64_t k = 0; k < strips; ++k)
        HV_TRY(frameAt(set, renderer, 1 + static_cast<std::size_t>(k % 3), x, y + 9.0f + 10.0f * static_cast<float>(k), s));
    HV_TRY(frameAt(set, renderer, 5, x, y + 9.0f + 10.0f * static_cast<float>(std::max<std::int64_t>(strips, 0)), s));
    const float r0 = y + m;
    const PointerState p = pointerOf(s);
    // Rows stand 30 pixels apart but accept points from 2 to 30 below their top, so with r0 = 200
    // a point at 215 hits row 0, 231 hits none and 232 hits row 1.
    const auto rowAt = [&](float px, float py) -> std::int64_t {
        if (px < x + 1.0f || px > x + 158.0f) return -1;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const float top = r0 + 30.0f * static_cast<float>(i);
            if (py >= top + 2.0f && py <= top + 30.0f) return static_cast<std::int64_t>(i);
        }
        return -1;
    };
    const std::int64_t hovered = rowAt(p.x, p.y);
    const std::int64_t pressed = p.pressed ? rowAt(p.pressX, p.pressY) : -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const float top = r0 + 30.0f * static_cast<float>(i);
        HV_TRY(frameAt(set, renderer, 6, x, top, s));
        // The mark needs the press and the pointer on one row, so dragging off takes it away.
        // Frame 7 is optional, unlike the seven frames tested at the start.
        if (static_cast<std::int64_t>(i) == pressed && pressed == hovered && set.textures.size() >= 8)
            HV_TRY(frameAt(set, renderer, 7, x + 6.0f, top + 8.0f, s));
    }
    data::RgbaImage* image = overlayOf(ui, s);
    if (image == nullptr) return Error::OutOfMemory;
    clearImage(*image);
    const auto ox = static_cast<std::int32_t>(s.marginX), oy = static_cast<std::int32_t>(2.0f * s.marginY);
    if (ui.smallFont != nullptr && !text.empty()) {
        const auto tx = static_cast<std::int32_t>(std::trunc(x + 9.0f)), ty = static_cast<std::int32_t>(std::trunc(y + 14.0f));
        const auto bottom = static_cast<std::int32_t>(std::trunc(y + m));
        drawWrappedText(*image, *ui.smallFont, ox + tx + 1, oy + ty + 1, text, kShadowColour, 140, oy + bottom + 1);
        drawWrappedText(*image, *ui.smallFont, ox + tx, oy + ty, text, kTextColour, 140, oy + bottom);
    }
    if (ui.systemFont != nullptr) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            std::array<char, 96> buffer{};
            const std::string_view label = popupRowLabel(rows[i], rows.size(), buffer);
            const auto w = static_cast<std::int32_t>(measureText(*ui.systemFont, label).width);
            // Centres the label on x + 79: x = 102 and a width of 45 give 181 − 22 = 159.
            const auto lx = static_cast<std::int32_t>(std::trunc(x + 79.0f)) - w / 2;
            const auto ly = static_cast<std::int32_t>(std::trunc(r0 + 30.0f * static_cast<float>(i) + 11.0f));
            drawShadowedText(*ui.systemFont, *image, ox + lx, oy + ly, label, kRowColour);
        }
    }
    return drawOverlay(renderer, ui.popupTexture, *image);
}

Status drawLootScreen(SDL_Renderer* renderer, const FrameSources& s) {
    InventoryUi& ui = s.screens.resources.inventory;
    if (!ui.present || !s.gameView.world || s.playView == nullptr) return {};
    world::state::World& world = *s.gameView.world;
    const world::state::LootScreen& loot = world.loot_screen;
    // Four frames are needed: 0 the slot, 1 the button, 2 its pressed look and 3 the check mark.
    if (loot.open == 0 || loot.box == nullptr || ui.examineBox.textures.size() <= 3) return {};
    const float scrollX = s.gameView.camera.scroll_x;
    const std::vector<world::ItemGroup> rows = world::containerItems(world, *loot.box);
    const float x0 = world::lootScreenLeft(world, *loot.box, scrollX);
    const std::int32_t y0 = world::lootScreenTop(rows.size());
    data::TextureSet& set = ui.examineBox;
    data::RgbaImage* image = overlayOf(ui, s);
    if (image == nullptr) return Error::OutOfMemory;
    clearImage(*image);
    const auto ox = static_cast<std::int32_t>(s.marginX), oy = static_cast<std::int32_t>(2.0f * s.marginY);
    const std::uint16_t mask = s.playView->inventory.loot_mask;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const world::ItemGroup& row = rows[i];
        const float yi = static_cast<float>(y0 + 68 * static_cast<std::int32_t>(i));
        HV_TRY(frameAt(set, renderer, 0, x0, yi, s));
        // The bit is chosen by row.variable, not by the row's place in the list.
        if (((mask >> row.variable) & 1u) != 0 && set.sizes.size() > 3) {
            const data::TextureSize size = set.sizes[3];
            // Centres the mark in a 19 by 20 box at 12, 24 of the slot: a 15 by 14 mark lands at
            // x0 + 14, yi + 27.
            HV_TRY(frameAt(set, renderer, 3, x0 + 12.0f + (19.0f - static_cast<float>(size.width)) * 0.5f,
                           yi + 24.0f + (20.0f - static_cast<float>(size.height)) * 0.5f, s));
        }
        ScriptObject* first = row.items[0];
        // A group whose first item is missing still shows its empty slot, and the later rows keep
        // their places.
        if (first == nullptr) continue;
        if (data::TextureSet* icon = itemIconSpriteByName(ui, renderer, iconValue(*first));
            icon != nullptr && icon->sizes.size() >= 2 && icon->textures.size() >= 2) {
            const data::TextureSize size = icon->sizes[1];
            HV_TRY(drawIconFrame(*icon, renderer, 1, std::trunc((93.0f - static_cast<float>(size.width)) * 0.5f) + x0 + 47.0f,
                                 std::trunc((52.0f - static_cast<float>(size.height)) * 0.5f) + yi + 8.0f,
                                 spriteUpscaleOf(s)));
        }
        if (ui.smallFont != nullptr) {
            const std::string_view name = displayNameOf(*first);
            const auto w = static_cast<std::int32_t>(measureText(*ui.smallFont, name).width);
            drawShadowedText(*ui.smallFont, *image, ox + static_cast<std::int32_t>(std::trunc(x0 + 79.0f)) - w / 2,
                             oy + static_cast<std::int32_t>(std::trunc(yi + 50.0f)), name, kTextColour);
        }
        if (ui.systemFont != nullptr) {
            drawShadowedText(*ui.systemFont, *image, ox + static_cast<std::int32_t>(std::trunc(x0 + 135.0f)),
                             oy + static_cast<std::int32_t>(std::trunc(yi + 11.0f)), text::cat(row.total), kTextColour);
        }
    }
    const float b0 = static_cast<float>(y0 + 68 * static_cast<std::int32_t>(rows.size()));
    const PointerState p = pointerOf(s);
    const auto buttonAt = [&](float px, float py) -> std::int64_t {
        // The lower edge is left out, so the division gives 0, 1 or 2: a point 65 below b0 is
        // button 2, and one 90 below is none. Unlike the action rows, the buttons have no gap
        // between them.
        if (px < x0 || px > x0 + 158.0f || py < b0 || py >= b0 + 90.0f) return -1;
        return static_cast<std::int64_t>(std::trunc((py - b0) / 30.0f));
    };
    const std::int64_t hovered = buttonAt(p.x, p.y);
    const std::int64_t pressed = p.pressed ? buttonAt(p.pressX, p.pressY) : -1;
    const std::string_view labels[3] = {uiText(8, "Take All"), uiText(9, "Take Selected"), uiText(5, "Cancel")};
    for (std::int64_t k = 0; k < 3; ++k) {
        const float top = b0 + 30.0f * static_cast<float>(k);
        HV_TRY(frameAt(set, renderer, 1, x0, top, s));
        if (k == pressed && pressed == hovered) HV_TRY(frameAt(set, renderer, 2, x0, top, s));
        if (ui.systemFont != nullptr) {
            const auto w = static_cast<std::int32_t>(measureText(*ui.systemFont, labels[k]).width);
            drawShadowedText(*ui.systemFont, *image, ox + static_cast<std::int32_t>(std::trunc(x0 + 79.0f)) - w / 2,
                             oy + static_cast<std::int32_t>(std::trunc(top + 11.0f)), labels[k], kTextColour);
        }
    }
    return drawOverlay(renderer, ui.popupTexture, *image);
}

}  // namespace halvren::ui
