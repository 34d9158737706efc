/*
 * Draws two scrolling lists: the selected hero's backpack, four rows at a time, and the sliding
 * weapon skills panel, three rows at a time. Each drawing clamps its scroll position to the
 * current number of entries before using it, since the list may have shrunk. Sprites go straight
 * to the renderer, while texts are collected in the shared ui.frame image and laid over them
 * afterwards. The skills panel's drawing and its pointer test both build their rows with
 * listedSkillsOf and measure from the sliding x in panel.timer, so a hit matches the row on
 * screen.
 */
#include "ui/hud/short_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battle/controls/battle_panel.h"
#include "core/item_queries.h"
#include "render/scene/sprite_frames.h"
#include "rules/rows/menu_rows.h"
#include "script/runtime/runtime.h"
#include "ui/hud/hero_panel.h"
#include "ui/hud/hud_text.h"
#include "ui/screens/frame_ops.h"
#include "ui/ui_assets.h"
#include "world/state/effects/windows_row.h"
#include "world/state/item_kinds.h"

namespace halvren::ui {

namespace {

using script::runtime::ScriptObject;

constexpr UiColor kListTextColour{210, 210, 192};
constexpr std::size_t kShortListRows = 4;
// Caps the catch-up after a long pause, so a single call never runs more than 30 slide steps.
constexpr std::uint64_t kMostSkillTicks = 30;

struct Band {
    float top, bottom;
};
// Tops and bottoms relative to the list's y of 185; the first row therefore covers 194 to 246 on
// screen.
constexpr Band kListRows[kShortListRows] = {{9, 61}, {61, 114}, {114, 166}, {166, 219}};
// Relative to the panel's y. The bounds are inclusive in the pointer test, and a y between two
// bands, such as 168.5, hits no row.
constexpr Band kSkillRows[3] = {{100, 168}, {169, 236}, {237, 305}};

const data::BitmapFont* panelFont(const GameUi& ui) { return ui.systemFont != nullptr ? ui.systemFont : ui.smallFont; }

}  // namespace

Status drawShortList(GameUi& ui, SDL_Renderer* renderer, world::state::World& world,
                     world::state::GameUiState& state, std::uint32_t upscale) {
    if (state.quick_list.open == 0 || ui.itemList.empty()) return {};
    ScriptObject* hero = actorNamed(world, world.selected_hero);
    // A hero found here also proves that world.runtime is set, since actorNamed returns none
    // without it; the code below dereferences it unchecked.
    if (hero == nullptr) return {};
    HV_TRY(drawSpriteFrame(ui.itemList, renderer, 0, 83.0f, 185.0f, upscale));
    core::ItemListStorage storage;
    const std::span<core::ItemListEntry> entries = core::backpackItemsOf(world.runtime->objects, *hero, storage);
    const std::size_t n = entries.size();
    // The last useful top row leaves the window full: 7 items give 3, so a stored row of 5 is
    // pulled back to 3. Up to 4 items give 0.
    const std::uint32_t last = n > kShortListRows ? static_cast<std::uint32_t>(n - kShortListRows) : 0;
    const std::uint32_t first = std::min(state.quick_list.first_row, last);
    battle::storeListScroll(state, world, first);
    // The thumb travels 146 pixels from y 211. With 7 items and top row 1 it stands at 1 / 3 * 146
    // + 211, cut to 259. The test for 5 items also keeps the divisor n - 4 above zero.
    if (n >= 5 && ui.itemList.textures.size() >= 2)
        HV_TRY(drawSpriteFrame(ui.itemList, renderer, 1, 163.0f,
                               std::trunc(static_cast<float>(first) / static_cast<float>(n - 4) * 146.0f + 211.0f),
                               upscale));
    if (ui.frame.pixels.empty()) return {};
    std::fill(ui.frame.pixels.begin(), ui.frame.pixels.end(), std::uint8_t{0});
    const data::BitmapFont* font = panelFont(ui);
    for (std::size_t i = 0; i < kShortListRows && first + i < n; ++i) {
        const core::ItemListEntry& entry = entries[first + i];
        const Band band = kListRows[i];
        if (data::TextureSet* icon = iconSpriteByName(ui, renderer, iconValue(*entry.object));
            icon != nullptr && icon->textures.size() >= 2) {
            const data::TextureSize size = icon->sizes[1];
            // Centres the icon in a column 74 wide starting at x 89: an icon 32 wide is moved in
            // by 21, to x 110.
            HV_TRY(drawIconFrame(*icon, renderer, 1, 89.0f + std::trunc((74.0f - static_cast<float>(size.width)) * 0.5f),
                                 185.0f + band.top +
                                     std::trunc((band.bottom - band.top - static_cast<float>(size.height)) * 0.5f),
                                 upscale));
        }
        // Frame 43 of the panel set is laid over the icon just drawn when weaponShownFor says no
        // for this hero, so it has to come after the icon.
        if (!core::weaponShownFor(*world.runtime, *hero, *entry.object) && ui.panel.textures.size() >= 44)
            HV_TRY(drawSpriteFrame(ui.panel, renderer, 43, 89.0f, 185.0f + band.top, upscale));
        // A single item shows no number, except ammunition, whose count is shown even at 1.
        if (font != nullptr && (entry.count >= 2 || core::kindValue(*entry.object) == world::state::kAmmoItemKind)) {
            std::array<char, 16> buffer{};
            drawShadowedText(*font, ui.frame, 149, static_cast<std::int32_t>(185.0f + band.top) + 7,
                             decimalText(buffer, entry.count), kListTextColour);
        }
    }
    return drawOverlayImage(renderer, ui.frameTexture, ui.frame);
}

// Here panel.timer is the panel's current x, not a time: it slides towards panel.x while shown and
// towards closedX while hidden. Returns false only on the step that finishes closing, which also
// clears active.
bool stepSkillsPanel(world::state::PanelText& panel, std::uint64_t tick, float closedX) {
    // A second call within the same tick must not move the panel again, so speed follows ticks and
    // not drawn frames.
    if (tick == panel.last_tick) return true;
    const std::uint64_t n = std::min<std::uint64_t>(tick - panel.last_tick, kMostSkillTicks);
    // Set to the current tick even when the cap cut the step count: after 50 ticks, 30 steps run
    // and the other 20 are dropped rather than carried over.
    panel.last_tick = tick;
    for (std::uint64_t i = 0; i < n; ++i) {
        if (slideTowards(panel.timer, panel.shown != 0 ? panel.x : closedX) && panel.shown == 0) {
            panel.active = 0;
            return false;
        }
    }
    return true;
}

// Keeps the order of the hero's skills and leaves out those at level 0 or below and those without
// an icon. Row indices count the kept entries only, so they must not be used on weaponSkills
// itself.
ListedSkills listedSkillsOf(world::state::World& world, ScriptObject& hero) {
    ListedSkills listed;
    if (hero.engine == nullptr) return listed;
    for (const world::state::WeaponSkill& skill : hero.engine->weaponSkills) {
        // Stops before the fixed array would be overrun; further skills are not listed.
        if (listed.count == kMostListedSkills) break;
        if (skill.level <= 0) continue;
        const std::string_view icon = skillIconName(world, static_cast<std::int32_t>(skill.weaponClass));
        if (icon.empty()) continue;
        listed.rows[listed.count++] = {icon, skill.weaponClass, skill.level};
    }
    return listed;
}

std::optional<std::uint32_t> skillsPanelClassAt(world::state::World& world, const world::state::PanelText& panel,
                                                std::uint32_t firstRow, float x, float y) {
    if (panel.active == 0 || !world.runtime) return std::nullopt;
    const float dx = x - panel.timer, dy = y - panel.y;
    // The negated form also turns away a NaN position.
    if (!(dx >= 14.0f && dx <= 113.0f)) return std::nullopt;
    std::size_t row = 0;
    while (row < std::size(kSkillRows) && !(dy >= kSkillRows[row].top && dy <= kSkillRows[row].bottom)) ++row;
    if (row == std::size(kSkillRows)) return std::nullopt;
    ScriptObject* hero = actorNamed(world, panel.text);
    if (hero == nullptr) return std::nullopt;
    const ListedSkills listed = listedSkillsOf(world, *hero);
    // With firstRow 2, a pointer 200 below the panel's top is in the second band, row 1, and gives
    // index 3. An index past the list means an empty row and yields none.
    const std::size_t index = std::size_t{firstRow} + row;
    if (index >= listed.count) return std::nullopt;
    return listed.rows[index].weaponClass;
}

Status drawWeaponSkillsPanel(GameUi& ui, SDL_Renderer* renderer, world::state::World& world,
                             const classic::ClassicTextTable* table, world::state::PanelText& panel,
                             std::uint32_t& firstRow, std::uint32_t upscale) {
    if (panel.active == 0) return {};
    // The slide is stepped before the sprites and the hero are looked up, so a closing panel still
    // reaches its hidden place and turns inactive when either is absent.
    if (!stepSkillsPanel(panel, world.tick, world::state::windowsRow().skills.from.x)) return {};
    if (ui.skills.empty()) return {};
    ScriptObject* hero = actorNamed(world, panel.text);
    if (hero == nullptr) return {};
    const float x = panel.timer, y = panel.y;
    HV_TRY(drawSpriteFrame(ui.skills, renderer, 0, x, y, upscale));
    const core::HeroDisplayInfo info = core::heroDisplayInfo(*world.runtime, *hero);
    if (data::TextureSet* portrait = iconSpriteByName(ui, renderer, info.portrait);
        portrait != nullptr && portrait->textures.size() >= 2)
        HV_TRY(drawSpriteFrame(*portrait, renderer, 1, x + 14.0f, y + 16.0f, upscale));

    const ListedSkills listed = listedSkillsOf(world, *hero);
    const std::size_t count = listed.count;
    // Written back to the caller so that the scrollbar and later pointer tests start from the same
    // row: 5 skills allow at most 2, and 3 or fewer force 0.
    firstRow = std::min<std::uint32_t>(firstRow, count > 3 ? static_cast<std::uint32_t>(count - 3) : 0);

    const data::BitmapFont* font = panelFont(ui);
    if (ui.frame.pixels.empty() || font == nullptr) return {};
    std::fill(ui.frame.pixels.begin(), ui.frame.pixels.end(), std::uint8_t{0});
    // The slide leaves fractions in x, while text is placed on whole pixels of the image.
    const auto ix = static_cast<std::int32_t>(std::trunc(x)), iy = static_cast<std::int32_t>(std::trunc(y));
    const std::string_view name =
        core::textByIdIn(table, static_cast<std::uint32_t>(script::runtime::classicIdValue(*hero)), hero->name);
    // Aligns the name to the right at x + 125: a name 40 pixels wide starts at x + 85.
    drawShadowedText(*font, ui.frame, ix - static_cast<std::int32_t>(measureText(*font, name).width) + 125, iy + 77,
                     name, kListTextColour);
    const std::string_view lv = core::textByIdIn(table, 577, "Lv.");
    for (std::size_t k = 0; k < 3 && firstRow + k < count; ++k) {
        const ListedSkill& row = listed.rows[firstRow + k];
        const Band band = kSkillRows[k];
        if (data::TextureSet* icon = iconSpriteByName(ui, renderer, row.icon);
            icon != nullptr && icon->textures.size() >= 2) {
            const data::TextureSize size = icon->sizes[1];
            HV_TRY(drawIconFrame(*icon, renderer, 1,
                                 std::trunc(x) + 14.0f + std::trunc((99.0f - static_cast<float>(size.width)) * 0.5f),
                                 std::trunc(y) + band.top +
                                     std::trunc((band.bottom - band.top - static_cast<float>(size.height)) * 0.5f),
                                 upscale));
        }
        std::array<char, 64> buffer{};
        // The precision argument is needed because a string_view need not end in a zero.
        const int n = std::snprintf(buffer.data(), buffer.size(), "%.*s%d", static_cast<int>(lv.size()), lv.data(),
                                    row.level);
        // snprintf returns the length it wanted, so a result of 64 or more means the text was cut,
        // and the row then goes without it.
        if (n > 0 && n < static_cast<int>(buffer.size()))
            drawShadowedText(*font, ui.frame, static_cast<std::int32_t>(std::trunc(x + 83.0f)),
                             static_cast<std::int32_t>(std::trunc(y + band.top + 10.0f)),
                             {buffer.data(), static_cast<std::size_t>(n)}, kListTextColour);
    }
    HV_TRY(drawOverlayImage(renderer, ui.frameTexture, ui.frame));
    // Drawn after the overlay, so the scrollbar lies above the texts; it gets the clamped firstRow
    // and the full count.
    return drawScrollbar({3, std::trunc(y) + 117.0f, 175.0f}, renderer, ui.scrollbar, std::trunc(x) + 117.0f, firstRow,
                         count, upscale);
}

}  // namespace halvren::ui
