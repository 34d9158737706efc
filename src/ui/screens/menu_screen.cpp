/*
 * Advances and paints the menu pages. Once a frame drawMenuScreen takes the clock and the pointer
 * and hands them to the credits page or, for the other pages, first to runMenuSteps and then to
 * drawMenuPage. The steps change ScreenState, where a page's cursor, its scroll, the hover timer
 * and the flash phase live, and the drawing reads them, so this order makes hover and scrolling
 * show in the same frame. The painting goes from back to front with the blend modes of
 * MenuResources, which makes the order of its pieces part of the look.
 */
#include "ui/screens/menu_screen.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>

#include "app/config/tuning.h"
#include "base/log.h"
#include "base/text.h"
#include "data/archive/asset_reader.h"
#include "data/image/texture_3df_loader.h"
#include "render/model_cache.h"
#include "render/raster/model_pose.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/menu_rows.h"
#include "render/overlays/battle_overlays.h"
#include "render/scene/sprite_frames.h"
#include "render/scene/text_draw.h"
#include "ui/draw_frame.h"
#include "ui/menu_pages.h"
#include "ui/screens.h"
#include "ui/screens/frame_pieces.h"
#include "ui/text/cached_text.h"
#include "ui/ui_assets.h"
#include "world/levels/game_view.h"

namespace halvren::ui {

namespace {

using world::state::ScreenState;

// One step covers 33 ms, about 30 a second. The gap limit lets 200 ms through, so one frame
// catches up by at most 6 steps.
constexpr std::uint64_t kStepMs = 33;
constexpr std::uint64_t kStepGapMs = 201;
// The timer starts at 1 after a scroll and needs seven steps of 0.15 to fall below 0, so the
// eighth step, about a quarter of a second later, may scroll again.
constexpr float kHoverScrollStep = 0.15f;

enum Blend : std::size_t { additive = 0, darken = 1, screenBlend = 2, multiply = 3 };
enum MenuTexture : std::size_t { logo = 0, light = 1, backdrop = 2, flare = 3, lens = 4, lens2 = 5, arrow = 6, caret = 7 };

bool slotList(MenuScreen page) { return page == MenuScreen::load || page == MenuScreen::save; }

// The items drawn: the five-slot window on load and save, else all.
struct Window {
    std::uint64_t first = 0, end = 0;
};
Window windowOf(const ScreenState& screen) {
    const std::uint64_t count = menuPageTable(screen).size();
    if (!slotList(screen.menu_screen)) return {0, count};
    const std::uint64_t scroll = screen.scrolls[static_cast<std::size_t>(screen.menu_screen)];
    // Holds a scroll past the end to the last full window: with 31 items and five slots a scroll
    // of 40 becomes 26. A list shorter than the window starts at 0, since the unsigned subtraction
    // would wrap.
    const std::uint64_t first = std::min(scroll, count >= kSlotWindow ? count - kSlotWindow : 0);
    return {first, std::min(count, first + kSlotWindow)};
}

std::uint64_t& cursorOf(ScreenState& screen) { return screen.cursors[static_cast<std::size_t>(screen.menu_screen)]; }

// Clamps before narrowing, so a tuned 300 becomes 255 and not 44.
std::uint8_t clampGrey(std::int32_t v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// One step of hover scrolling on the slot lists.
void hoverScroll(ScreenState& screen, float px, float py) {
    const std::uint64_t count = menuPageTable(screen).size();
    std::uint64_t& cursor = cursorOf(screen);
    const Window window = windowOf(screen);
    const world::MenuHit hit = menuItemAt(screen, px, py);
    const bool onCursor = hit.found && hit.index == cursor;
    // Scrolling starts from the window's first or last item, and just when the list goes on beyond
    // it. This also keeps the modulo below from jumping from one end of the list to the other.
    const bool top = cursor == window.first && cursor > 0;
    const bool bottom = window.end > 0 && cursor == window.end - 1 && window.end < count;
    if (onCursor && screen.hover_scroll_timer < 0.0f && (top || bottom)) {
        cursor = top ? (cursor + count - 1) % count : (cursor + 1) % count;
        std::uint64_t& scroll = screen.scrolls[static_cast<std::size_t>(screen.menu_screen)];
        // Moves the window by the least that shows the cursor: scroll 0 and cursor 5 give scroll
        // 1.
        if (cursor < scroll) scroll = cursor;
        else if (cursor >= scroll + kSlotWindow) scroll = cursor - (kSlotWindow - 1);
        screen.menu_clicked = true;
        screen.hover_scroll_timer = 1.0f;
        return;
    }
    // Falls in each step that does not scroll, wherever the pointer is, so a pointer that comes to
    // an edge item after a while can scroll at once.
    screen.hover_scroll_timer -= kHoverScrollStep;
}

void menuStep(ScreenState& screen, float px, float py) {
    // The phase grows per step and not per frame, so the flash speed does not depend on the frame
    // rate.
    screen.flash_phase += config::tunableFloat("tile_flash_speed", 0.15f);
    if (slotList(screen.menu_screen)) hoverScroll(screen, px, py);
    // A held key goes before a held arrow. The arrow works just while the pointer is still on it,
    // so sliding off stops the change without clearing arrow_direction.
    if (screen.key_hold != 0) {
        adjustMenuSlider(screen);
    } else if (screen.arrow_direction != 0) {
        if (sliderArrowAt(menuSliderRect(screen), px, py) == screen.arrow_direction) adjustMenuSlider(screen);
    }
}

// The last index the cursor may take, not a count: 3 stands for four items. The in-game page gains
// one when saving is allowed. The credits page, and a value outside the enum, give 0.
std::uint64_t lastItemOf(const ScreenState& screen) {
    switch (screen.menu_screen) {
    case MenuScreen::main:
    case MenuScreen::options:
    case MenuScreen::sound: return 3;
    case MenuScreen::ingame: return screen.save_allowed != 0 ? 5 : 4;
    case MenuScreen::load:
    case MenuScreen::save: return 30;
    case MenuScreen::graphics: return 2;
    case MenuScreen::credits: break;
    }
    return 0;
}

Status menuSdl(bool ok) {
    if (ok) return {};
    logSdlError();
    return Error::Sdl;
}

// A texture drawn at a rectangle with a blend mode and a grey or colour modulation.
Status drawLit(SDL_Renderer* renderer, SDL_Texture* texture, SDL_BlendMode mode, std::array<std::uint8_t, 3> colour,
               SDL_FRect at, const SDL_FRect* source = nullptr) {
    // A renderer without custom blending (the software one) leaves the piece out
    // rather than drawing it opaque.
    if (texture == nullptr || !SDL_SetTextureBlendMode(texture, mode)) return {};
    // The texture keeps its blend mode and colour between draws, so both are set each time; the
    // logo, for one, is drawn twice a page in different modes.
    SDL_SetTextureColorMod(texture, colour[0], colour[1], colour[2]);
    return menuSdl(SDL_RenderTexture(renderer, texture, source, &at));
}

std::array<std::uint8_t, 3> grey(std::uint8_t v) { return {v, v, v}; }

// A menu text, left out where the renderer cannot blend it so.
Status menuText(const data::TextureFont& font, SDL_Renderer* renderer, std::string_view text, float x, float y,
                float scale, std::array<std::uint8_t, 3> colour, SDL_BlendMode mode) {
    // The font's pages are tried before a glyph is drawn, so a text is left out whole instead of
    // in part.
    for (SDL_Texture* page : font.pages)
        if (page != nullptr && !SDL_SetTextureBlendMode(page, mode)) return {};
    return render::drawMenuText(font, renderer, text, x, y, scale, colour, mode);
}

std::string_view pageTitle(const ScreenState& screen, float& extra) {
    const float space = menuHSpace();
    switch (screen.menu_screen) {
    case MenuScreen::options: extra = space; return menuTextById(screen, 302, "options");
    case MenuScreen::sound: extra = 2.0f * space; return menuTextById(screen, 309, "sound options");
    case MenuScreen::graphics: extra = 2.0f * space; return menuTextById(screen, 310, "graphics options");
    case MenuScreen::load: extra = space; return menuTextById(screen, 307, "load");
    case MenuScreen::save: extra = space; return menuTextById(screen, 301, "save");
    default: extra = 0.0f; return {};
    }
}

SDL_Texture* textureOf(const MenuResources& menu, MenuTexture which) { return menu.textures[which].get(); }

Status drawLens(SDL_Renderer* renderer, const MenuResources& menu, MenuTexture which, SDL_FPoint p, const char* distKey,
                float dist, const char* sizeKey, std::int32_t size, const char* intensityKey) {
    SDL_Texture* texture = textureOf(menu, which);
    if (texture == nullptr) return {};
    const float d = config::tunableFloat(distKey, dist);
    const float side = static_cast<float>(config::tunableInt(sizeKey, size));
    // Mirrors the pointer through the centre 320, 240 and scales the distance by d: from 120, 140
    // a d of 0.4 gives 400, 280 and a d of 1 gives 520, 340.
    const float cx = 320.0f + (320.0f - p.x) * d, cy = 240.0f + (240.0f - p.y) * d;
    return drawLit(renderer, texture, menu.blendModes[screenBlend], grey(clampGrey(config::tunableInt(intensityKey, 255))),
                   {cx - side / 2.0f + 0.5f, cy - side / 2.0f + 0.5f, side, side});
}

// The text after a texture path's last "/" or "\\".
std::string_view textureFileName(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Step 8: the title model posed by the menu clock, laid flat over the page
// and multiplied into it; parts without a texture are not drawn.
Status drawTitleModel(SDL_Renderer* renderer, MenuResources& menu, render::ModelCache* models, std::uint64_t now) {
    if (models == nullptr || !menu.title.scratch) return {};
    const rules::MainMenuRow& row = *rules::currentExtraRow<rules::MainMenuRow>();
    const data::Model* model = render::modelByName(*models, row.model);
    if (model == nullptr) return {};
    TitleModel& title = menu.title;
    // The model's mesh count and the places in title.parts can differ, so the smaller one bounds
    // the loops.
    const std::size_t parts = std::min<std::size_t>(model->meshes.size(), title.parts.size());
    if (!title.loaded) {
        // Set before the loading, so a texture that fails is logged once and not tried again each
        // frame; its part is left out. The clock starts here too, so the animation begins with the
        // first frame drawn.
        title.loaded = true;
        title.clockStart = now;
        if (title.loadTextures) {
            const data::AssetReader reader = data::assetReaderOf(menu.roots);
            for (std::size_t i = 0; i < parts; ++i) {
                const std::string_view name = textureFileName(model->meshes[i].textureName);
                if (name.empty()) continue;
                if (auto texture = data::loadTexture3df(renderer, reader, name)) title.parts[i] = std::move(*texture);
                else logWarningf("menu: title model texture ", name, ": ", errorName(texture.error()));
            }
        }
    }
    const std::uint32_t frame =
        titleModelFrame(*model, row.anim, static_cast<std::int64_t>(now) - static_cast<std::int64_t>(title.clockStart));
    render::raster::FrameArena& scratch = *title.scratch;
    // Empties the arena on the ways out below, errors included. The posed vertices and the arrays
    // taken from it in the loop are valid until then.
    struct Release {
        render::raster::FrameArena& arena;
        ~Release() { arena.reset(); }
    } release{scratch};
    HV_TRY_ASSIGN(const std::span<render::raster::SkinnedMesh> posed,
                  render::raster::skinModelVertices(scratch, model->meshes, render::raster::boneFramesOf(*model), frame));
    // A model of size 20 is scaled by 28; a size of 0 or less falls back to 32.2.
    const float s = model->size > 0.0f ? model->size * 1.4f : 32.2f;
    const SDL_BlendMode multiplyMode = menu.blendModes[multiply];
    for (std::size_t i = 0; i < parts && i < posed.size(); ++i) {
        SDL_Texture* texture = title.parts[i].get();
        const data::ModelMesh& mesh = model->meshes[i];
        if (texture == nullptr || mesh.triangles.empty()) continue;
        // Left out where the renderer cannot multiply, rather than drawn opaque.
        if (!SDL_SetTextureBlendMode(texture, multiplyMode)) continue;
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        // Positions come from the pose and texture coordinates from the mesh, so the count must
        // fit both.
        const std::size_t count = std::min<std::size_t>(posed[i].count, mesh.vertices.size());
        SDL_Vertex* vertices = scratch.array<SDL_Vertex>(count);
        int* indices = scratch.array<int>(mesh.triangles.size() * 3);
        if ((count > 0 && vertices == nullptr) || indices == nullptr) return Error::OutOfMemory;
        for (std::size_t v = 0; v < count; ++v) {
            const world::state::Vec3 p = posed[i].positions[v];
            // The model's y points up and the screen's down, hence the minus: with s = 28 a height
            // of 2 lands at 240 − 56 = 184. z is dropped, which makes the model flat.
            vertices[v].position = {320.0f + s * (p.x + model->offset[0]), 240.0f - s * (p.y + model->offset[1])};
            vertices[v].color = {1.0f, 1.0f, 1.0f, 1.0f};
            vertices[v].tex_coord = {mesh.vertices[v].u, mesh.vertices[v].v};
        }
        // A triangle that names a vertex past the posed ones is dropped.
        std::size_t n = 0;
        for (const auto& triangle : mesh.triangles) {
            if (triangle[0] >= count || triangle[1] >= count || triangle[2] >= count) continue;
            for (std::uint32_t corner : triangle) indices[n++] = static_cast<int>(corner);
        }
        if (n == 0) continue;
        HV_TRY(menuSdl(SDL_RenderGeometry(renderer, texture, vertices, static_cast<int>(count), indices, static_cast<int>(n))));
    }
    return {};
}

}  // namespace

// The first clip with the name, upper and lower case alike, is played at 30 frames a second in a
// loop: frames 10 to 39 at 1500 ms give 45 steps, 45 % 30 = 15 and so frame 25. A name that no
// clip has gives frame 0, and a time before the start holds the clip's first frame.
std::uint32_t titleModelFrame(const data::Model& model, std::string_view clipName, std::int64_t elapsedMs) {
    for (const data::ModelClip& clip : model.clips) {
        if (!text::equalsNoCase(clip.name, clipName)) continue;
        // A clip whose end lies before its start stands still; its span could otherwise be 0, and
        // the modulo would divide by it.
        if (clip.lastFrame < clip.firstFrame) return clip.firstFrame;
        const std::uint64_t span = std::uint64_t{clip.lastFrame} - clip.firstFrame + 1;
        const std::uint64_t steps = elapsedMs > 0 ? static_cast<std::uint64_t>(elapsedMs) * 30 / 1000 : 0;
        return clip.firstFrame + static_cast<std::uint32_t>(steps % span);
    }
    return 0;
}

std::uint8_t caretGrey(float flashLevel) {
    // NaN is sorted out first because clamp would let it through, and turning it into an integer
    // is undefined. A level of 0.5 gives 127.
    const float level = std::isnan(flashLevel) ? 0.0f : std::clamp(flashLevel, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(std::trunc(level * 255.0f)) % 256);
}

std::int32_t menuShadowShift(float pointer, float at) {
    const float scaled = std::trunc((pointer - at) * -10.0f);
    // The upper bound is the largest float below 2 to the 31st, so the conversion stays in range.
    const auto value = static_cast<std::int32_t>(std::clamp(scaled, -2147483648.0f, 2147483520.0f));
    // The shift divides by 256 and rounds down, so the two sides differ by a pixel: a pointer 300
    // to the right gives −3000 >> 8 = −12, one 300 to the left gives 11.
    return std::clamp(value >> 8, -20, 20);
}

void runMenuSteps(ScreenState& screen, float px, float py, std::uint64_t now) {
    // 1. Hover.
    if (!(px == screen.last_pointer_x) || !(py == screen.last_pointer_y)) {
        // The hover test waits for a moved pointer, so a cursor set by other means is not pulled
        // back by a resting one.
        screen.last_pointer_x = px;
        screen.last_pointer_y = py;
        const world::MenuHit hit = menuItemAt(screen, px, py);
        if (hit.found && hit.index != cursorOf(screen)) {
            cursorOf(screen) = hit.index;
            screen.menu_clicked = true;
        }
    }
    // 2. The step clock; a pause of 201 ms or more restarts it without a burst.
    if (screen.step_time != 0 && now >= screen.step_time && now - screen.step_time < kStepGapMs) {
        // Whole steps are taken and the rest stays in step_time: a call 100 ms late runs 3 steps
        // and carries 1 ms on.
        while (now - screen.step_time >= kStepMs) {
            screen.step_time += kStepMs;
            menuStep(screen, px, py);
        }
    } else {
        // Also the way for the first call, where step_time is 0, and for a clock that went back.
        screen.step_time = now;
    }
    // 3. The cursor cap.
    std::uint64_t& cursor = cursorOf(screen);
    // Comes after the hover and the steps, which can move the cursor, so the drawing gets the
    // capped one.
    cursor = std::min(cursor, lastItemOf(screen));
}

Status drawMenuPage(SDL_Renderer* renderer, MenuResources& menu, render::ModelCache* models, ScreenState& screen,
                    float pointerX, float pointerY, std::uint64_t now) {
    // 1. The background grey.
    const std::uint8_t fade = clampGrey(config::tunableInt("menu_fade_intensity", 60));
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, fade, fade, fade, 255);
    HV_TRY(menuSdl(SDL_RenderClear(renderer)));
    // 2. The pointer, capped from above only.
    const SDL_FPoint p{std::isnan(pointerX) ? 637.0f : std::min(pointerX, 637.0f),
                       std::isnan(pointerY) ? 477.0f : std::min(pointerY, 477.0f)};
    const auto& modes = menu.blendModes;
    // 3. The light, 4. the backdrop.
    if (SDL_Texture* texture = textureOf(menu, light)) {
        const float side = static_cast<float>(config::tunableInt("menu_fade_size", 400));
        const config::TunableColor c = config::tunableColor("menu_light_color", {255, 255, 150});
        HV_TRY(drawLit(renderer, texture, modes[additive], {c.red, c.green, c.blue},
                       {p.x - side / 2.0f + 0.5f, p.y - side / 2.0f + 0.5f, side, side}));
    }
    HV_TRY(drawLit(renderer, textureOf(menu, backdrop), modes[additive], grey(255), {-29.5f, -29.5f, 480.0f, 212.0f}));

    // 5. The cursor item's glow.
    const std::span<const world::MenuItem> items = menuPageTable(screen);
    const Window window = windowOf(screen);
    const std::uint64_t cursor = cursorOf(screen);
    // The cursor can lie outside the window; then no item gets the glow or the white text. The
    // test also keeps items[cursor] inside the table, since the window ends there at the latest.
    const bool cursorShown = cursor >= window.first && cursor < window.end;
    LabelBuffer buffer;
    if (cursorShown) {
        HV_TRY(menuText(menu.glowFont, renderer, menuItemLabel(screen, items[cursor], buffer), 320.0f,
                                    menuItemY(screen, cursor) + 10.0f, 2.0f, {255, 255, 255}, modes[additive]));
    }
    // 6. The shadows, moving against the pointer.
    const std::int32_t dx = menuShadowShift(p.x, 320.0f);
    for (std::uint64_t i = window.first; i < window.end; ++i) {
        const float y = menuItemY(screen, i);
        // Measured from the item's own line, so the shadows differ from line to line: a pointer at
        // 400 and an item at 240 give −1600 >> 8 = −7. dx is shared since the items are centred on
        // 320.
        const std::int32_t dy = menuShadowShift(p.y, y);
        HV_TRY(menuText(menu.menuFont, renderer, menuItemLabel(screen, items[i], buffer),
                                    320.0f + static_cast<float>(dx), y + static_cast<float>(dy), 1.0f, {255, 255, 255},
                                    modes[darken]));
    }
    // 7. The logo's shadow; 8. the title model; 9. the logo.
    SDL_Texture* logoTexture = textureOf(menu, logo);
    if (logoTexture != nullptr) {
        const auto lx = static_cast<float>(menuShadowShift(p.x, 210.0f));
        const auto ly = static_cast<float>(menuShadowShift(p.y, 76.0f));
        HV_TRY(drawLit(renderer, logoTexture, modes[darken], grey(200),
                       {10.0f + lx + 0.5f, 10.0f + ly + 0.5f, 400.0f, 132.0f}));
    }
    // Multiplies into what is already painted, so it has to come after the logo's shadow and
    // before the logo, which is then screened over it.
    HV_TRY(drawTitleModel(renderer, menu, models, now));
    HV_TRY(drawLit(renderer, logoTexture, modes[screenBlend], grey(200), {10.5f, 10.5f, 400.0f, 132.0f}));
    // 10. The page title, or the main page's caption.
    float extra = 0.0f;
    std::string_view title = pageTitle(screen, extra);
    if (screen.menu_screen == MenuScreen::main) title = menu.caption;
    if (!title.empty()) {
        HV_TRY(menuText(menu.menuFont, renderer, title, 320.0f, 170.0f + extra, 1.0f, {255, 255, 255},
                                    modes[screenBlend]));
    }
    // 11. The items, the cursor item last and white.
    for (std::uint64_t i = window.first; i < window.end; ++i) {
        if (i == cursor) continue;
        HV_TRY(menuText(menu.menuFont, renderer, menuItemLabel(screen, items[i], buffer), 320.0f,
                                    menuItemY(screen, i), 1.0f, {128, 128, 128}, modes[additive]));
    }
    if (cursorShown) {
        HV_TRY(menuText(menu.menuFont, renderer, menuItemLabel(screen, items[cursor], buffer), 320.0f,
                                    menuItemY(screen, cursor), 1.0f, {255, 255, 255}, modes[additive]));
    }
    // 12. The slider arrows: the left one mirrored.
    if (const SliderArrows arrows = menuSliderRect(screen); arrows.valid && textureOf(menu, arrow) != nullptr) {
        SDL_Texture* texture = textureOf(menu, arrow);
        SDL_SetTextureBlendMode(texture, modes[additive]);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        const SDL_FRect left{arrows.leftX, arrows.leftY, arrows.leftW, arrows.leftH};
        const SDL_FRect right{arrows.rightX, arrows.rightY, arrows.rightW, arrows.rightH};
        HV_TRY(menuSdl(SDL_RenderTextureRotated(renderer, texture, nullptr, &left, 0.0, nullptr, SDL_FLIP_HORIZONTAL)));
        HV_TRY(menuSdl(SDL_RenderTextureRotated(renderer, texture, nullptr, &right, 0.0, nullptr, SDL_FLIP_NONE)));
    }
    // 13. The slot preview.
    if (slotList(screen.menu_screen) && cursor < world::state::kSaveSlots && menu.save.textures.size() >= 2 &&
        menu.save.sizes.size() >= 2) {
        const data::TextureSize frame = menu.save.sizes[0];
        const SDL_FRect frameAt{407.0f, 5.0f, static_cast<float>(frame.width), static_cast<float>(frame.height)};
        HV_TRY(menuSdl(SDL_RenderTexture(renderer, menu.save.textures[0].get(), nullptr, &frameAt)));
        // While a name is typed the picture is screen.thumbnail; otherwise it is the slot's, found
        // by the item's value and not by its place in the list.
        SDL_Texture* picture = screen.typing != 0 ? screen.thumbnail.get() : screen.slot_thumbnails[items[cursor].value].get();
        if (picture != nullptr) {
            const SDL_FRect at{412.0f, 10.0f, 213.0f, 160.0f};
            HV_TRY(menuSdl(SDL_RenderTexture(renderer, picture, nullptr, &at)));
        } else {
            const data::TextureSize none = menu.save.sizes[1];
            const SDL_FRect at{412.0f, 10.0f, static_cast<float>(none.width), static_cast<float>(none.height)};
            HV_TRY(menuSdl(SDL_RenderTexture(renderer, menu.save.textures[1].get(), nullptr, &at)));
        }
    }
    // 14. The caret after the name being typed.
    if (screen.typing != 0 && textureOf(menu, caret) != nullptr && screen.selected_slot >= window.first &&
        screen.selected_slot < window.end) {
        const float w = menuTextWidth(screen, screen.save_name);
        // The name is centred on 320, so its end lies half its width to the right: 80 pixels put
        // the caret at 361.
        const float x = screen.save_name.empty() ? 321.0f : w / 2.0f + 321.0f;
        HV_TRY(drawLit(renderer, textureOf(menu, caret), modes[additive],
                       grey(caretGrey(render::tileFlashLevel(screen.flash_phase))),
                       {x, menuItemY(screen, screen.selected_slot) - 20.0f, 30.0f, 30.0f}));
    }
    // 15. The flare at the pointer; 16 and 17 the two lenses across the centre.
    if (SDL_Texture* texture = textureOf(menu, flare)) {
        float tw = 0.0f, th = 0.0f;
        SDL_GetTextureSize(texture, &tw, &th);
        const SDL_FRect source{0.0f, 0.0f, tw, std::max(th - 1.0f, 1.0f)};
        const auto w = static_cast<float>(config::tunableInt("menu_flare_width", 200));
        const auto h = static_cast<float>(config::tunableInt("menu_flare_height", 300));
        HV_TRY(drawLit(renderer, texture, modes[additive], grey(clampGrey(config::tunableInt("menu_flare_intensity", 255))),
                       {p.x - w / 2.0f + 0.5f, p.y - h / 2.0f + 0.5f, w, h}, &source));
    }
    HV_TRY(drawLens(renderer, menu, lens, p, "menu_lens_dist", 0.4f, "menu_lens_size", 100, "menu_lens_intensity"));
    HV_TRY(drawLens(renderer, menu, lens2, p, "menu_lens2_dist", 1.0f, "menu_lens2_size", 50, "menu_lens2_intensity"));
    return {};
}

// Scrolls the lines over a still picture and, once they have run out, goes back to previous_screen
// by itself. With ten lines this happens when first reaches 14, at a scroll of 1015 pixels or
// about 34 seconds.
Status drawCredits(SDL_Renderer* renderer, MenuResources& menu, ScreenState& screen, std::uint64_t now) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    HV_TRY(menuSdl(SDL_RenderClear(renderer)));
    if (!menu.credits.textures.empty() && !menu.credits.sizes.empty()) {
        const SDL_FRect at{0.0f, 0.0f, static_cast<float>(menu.credits.sizes[0].width),
                           static_cast<float>(menu.credits.sizes[0].height)};
        HV_TRY(menuSdl(SDL_RenderTexture(renderer, menu.credits.textures[0].get(), nullptr, &at)));
    }
    if (!menu.present || menu.buffer.width == 0) return {};
    data::RgbaImage& image = menu.buffer;
    std::fill(image.pixels.begin(), image.pixels.end(), std::uint8_t{0});
    // Signed, so a start time after now gives a negative scroll and not a huge one.
    const std::int64_t elapsed = static_cast<std::int64_t>(now + screen.credits_offset) - static_cast<std::int64_t>(screen.credits_start);
    const std::int64_t scroll = elapsed * 30 / 1000;
    const std::int64_t first = scroll / 35 - 15;
    const std::int64_t r = scroll % 35;
    const config::TunableColor titleColour = config::tunableColor("cftCreditsTitle", {104, 168, 136});
    const config::TunableColor normalColour = config::tunableColor("cftCreditsNormal", {112, 136, 88});
    const auto count = static_cast<std::int64_t>(menu.creditsLines.size());
    for (std::int64_t i = 0; i < count; ++i) {
        // Lines are 34 apart while r runs from 0 to 34. At r = 34 a line stands where it stands
        // again once first goes up by one and r is 0, so the list does not jump; it just rests for
        // one pixel step in 35.
        const std::int64_t y = 34 * (i - first) - r;
        if (y < -40 || y > 480) continue;
        const CreditsLine& line = menu.creditsLines[static_cast<std::size_t>(i)];
        // Language numbers above 9 share the last font. A line whose font is missing is skipped
        // but keeps its place in the scroll.
        const std::size_t fontIndex = std::min<std::size_t>(line.language, 9);
        if (!menu.creditsFontPresent[fontIndex]) continue;
        const data::BitmapFont& font = menu.creditsFonts[fontIndex];
        const config::TunableColor c = line.hasColon ? titleColour : normalColour;
        // Measured as it is laid out below, with glyphs overlapping by one pixel, so the line
        // comes out centred on 320.
        std::int64_t width = 0;
        for (char ch : line.text) {
            const data::BitmapGlyph& glyph = font.glyphs[static_cast<unsigned char>(ch)];
            if (glyph.present && glyph.width > 0) width += static_cast<std::int64_t>(glyph.width) - 1;
        }
        std::int64_t x = 320 - width / 2;
        for (char ch : line.text) {
            const data::BitmapGlyph& glyph = font.glyphs[static_cast<unsigned char>(ch)];
            if (!glyph.present) continue;
            for (std::uint32_t row = 0; row < glyph.height; ++row) {
                for (std::uint32_t column = 0; column < glyph.width; ++column) {
                    const std::size_t at = static_cast<std::size_t>(row) * glyph.width + column;
                    if (at >= glyph.values.size()) continue;
                    // The font's most frequent value is taken as its background and stays clear.
                    if (static_cast<std::uint8_t>(glyph.values[at]) == font.mostFrequentValue) continue;
                    const std::int64_t px = x + column, py = y + row;
                    // Clips per pixel, so lines crossing the top or bottom edge show in part.
                    if (px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
                    std::uint8_t* pixel = image.at(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py));
                    pixel[0] = c.red;
                    pixel[1] = c.green;
                    pixel[2] = c.blue;
                    pixel[3] = 255;
                }
            }
            x += static_cast<std::int64_t>(glyph.width) - 1;
        }
    }
    HV_TRY_ASSIGN(SDL_Texture * texture, uploadImageTexture(renderer, menu.creditsTexture, image));
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    HV_TRY(menuSdl(SDL_RenderTexture(renderer, texture, nullptr, nullptr)));
    // The credits have run out three lines after the last.
    if (count + 3 < first) screen.menu_screen = screen.previous_screen;
    return {};
}

Status drawMenuScreen(SDL_Renderer* renderer, const FrameSources& sources) {
    if (sources.screenState == nullptr) return {};
    ScreenState& screen = *sources.screenState;
    MenuResources& menu = sources.screens.resources.menu;
    const std::uint64_t now = sources.consoleClockMs;
    screen.menu_clock = now;
    const float px = sources.gameView.camera.pointer_x, py = sources.gameView.camera.pointer_y;
    // The credits take no steps, so after more than 200 ms there runMenuSteps finds a long gap and
    // restarts its clock.
    if (screen.menu_screen == MenuScreen::credits) return drawCredits(renderer, menu, screen, now);
    runMenuSteps(screen, px, py, now);
    return drawMenuPage(renderer, menu, sources.menuModels, screen, px, py, now);
}

}  // namespace halvren::ui
