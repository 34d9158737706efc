/*
 * Draws the inventory screen at fixed coordinates and tells which part of it lies under a point.
 * inventorySlotAt serves the pressed buttons and the hover label of drawInventory, so hit areas
 * and drawing places have to be changed together. drawInventory first settles the world, the hero
 * and the scroll row, since the later steps index with them. Sprites go straight to the renderer,
 * while item details, counts and button texts are collected in inventory.buffer and laid over them
 * as one image. The dragged icon, the quantity prompt and the hover label follow, each above what
 * came before.
 */
#include "ui/screens/inventory_screen.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "combat/ai/walk_budget.h"
#include "core/abilities/fighter_setup.h"
#include "core/item_queries.h"
#include "rules/rows/menu_rows.h"
#include "script/runtime/item_places.h"
#include "ui/hud/hero_panel.h"
#include "ui/hud/hud_text.h"
#include "ui/screens/frame_ops.h"
#include "ui/text/wrapped_text.h"
#include "ui/ui_assets.h"
#include "world/interact/screen_services.h"
#include "world/state/effects/windows_row.h"
#include "world/state/item_kinds.h"

namespace halvren::ui {

namespace {

using script::runtime::ScriptObject;
using world::state::InventoryHit;

constexpr UiColor kTextColour{210, 210, 192};
constexpr UiColor kLabelColour{177, 177, 149};
constexpr UiColor kValueColour{255, 255, 255};
constexpr std::size_t kCells = 16;
constexpr std::size_t kPortraits = 5;

// Inclusive on both ends.
struct Area {
    float left, top, right, bottom;
    bool holds(float x, float y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
struct IconBox {
    float x, y, w, h;
};

// Entry p pairs with entry p of kPortraitRight. The widths vary between 37 and 39, so the right
// edges are listed instead of being worked out.
constexpr float kPortraitX[kPortraits] = {202, 252, 302, 351, 399};
constexpr float kPortraitRight[kPortraits] = {241, 291, 339, 389, 437};
constexpr Area kTabs[3] = {{18, 21, 63, 46}, {72, 21, 117, 46}, {127, 21, 172, 46}};
constexpr Area kBackpack{14, 68, 160, 437};
constexpr Area kArmour{222, 112, 299, 161};
constexpr Area kHand{222, 244, 299, 291};
constexpr Area kItemBox{203, 344, 437, 437};
constexpr Area kLeftButton{9, 453, 490, 475};
constexpr Area kRightButton{503, 454, 625, 475};
constexpr IconBox kArmourIcon{222, 112, 77, 49};
constexpr IconBox kHandIcon{222, 244, 77, 47};
constexpr IconBox kItemIcon{203, 344, 234, 93};

// Cells run down the left column from 0 to 7 and down the right one from 8 to 15. Cell 10 is the
// third of the right column: x 90, y 70 + 46 × 2 = 162.
float cellX(std::size_t i) { return i < 8 ? 13.0f : 90.0f; }
float cellY(std::size_t i) { return 70.0f + 46.0f * static_cast<float>(i % 8); }

// The half width is cut to a whole pixel: a text 51 wide around 320 starts at 320 - 25 = 295.
std::int32_t centredLeft(const data::BitmapFont& font, std::string_view text, std::int32_t centre) {
    return centre - static_cast<std::int32_t>(measureText(font, text).width / 2);
}

// The margin is cut to whole pixels: an icon 60 wide in a box 77 wide at x 222 gets 8.5, cut to 8,
// and starts at 230. An icon larger than its box gets a negative margin and sticks out on both
// sides. The frame is not checked here; callers ask iconOf for enough frames first.
Status drawIconCentred(data::TextureSet& set, SDL_Renderer* renderer, std::size_t frame, IconBox box, bool shadow,
                       std::uint32_t upscale) {
    const data::TextureSize size = set.sizes[frame];
    const float x = box.x + std::trunc((box.w - static_cast<float>(size.width)) * 0.5f);
    const float y = box.y + std::trunc((box.h - static_cast<float>(size.height)) * 0.5f);
    return shadow ? drawIconFrame(set, renderer, frame, x, y, upscale) : drawSpriteFrame(set, renderer, frame, x, y, upscale);
}

// A set with fewer than `least` frames counts as no icon, so a caller that draws frame 1 asks for
// 2. Callers leave out the icon on null.
data::TextureSet* iconOf(InventoryUi& inventory, SDL_Renderer* renderer, ScriptObject& item, std::size_t least) {
    data::TextureSet* set = itemIconSpriteByName(inventory, renderer, iconValue(item));
    return set != nullptr && set->textures.size() >= least ? set : nullptr;
}

// The fighter is matched by object address, not by name. Null means that no battle is on or that
// the hero is not among its fighters.
battle::state::FighterSlot* slotOf(world::state::World& world, const ScriptObject& hero) {
    if (!world.inBattle || world.battle == nullptr) return nullptr;
    for (battle::state::FighterSlot& slot : world.battle->fighters)
        if (slot.object == &hero) return &slot;
    return nullptr;
}

void resetPanel(world::state::HeroPanelState& panel, std::string_view hero) {
    // drawInventory calls this on each draw with a ui, so a panel already showing this hero has to
    // keep its slide and its points. Only a panel not yet shown, or one of another hero, starts
    // again.
    if (panel.shown != 0 && panel.hero == hero) return;
    const rules::RowVec2 at = world::state::windowsRow().statsInventory;
    panel.hero.assign(hero);
    panel.x = panel.target_x = at.x;
    panel.y = at.y;
    panel.sliding_in = 1;
    panel.shown = 1;
    panel.slides = 0;
    panel.level_up = 0;
    panel.points_open = 0;
    panel.points = 0;
    panel.added = {};
    panel.delay = 0;
    panel.ramp = -7.0f;
}

// Draws at most five portraits, however large the party is. The marks from the screen's own set go
// over the portrait, the one for the shown hero last. Sets with too few frames are passed over
// without an error.
Status drawPortraits(InventoryUi& inventory, SDL_Renderer* renderer, world::state::World& world,
                     const std::vector<ScriptObject*>& party, std::uint32_t shown, std::uint32_t upscale) {
    for (std::size_t p = 0; p < party.size() && p < kPortraits; ++p) {
        ScriptObject& hero = *party[p];
        const core::HeroDisplayInfo info = core::heroDisplayInfo(*world.runtime, hero);
        std::size_t frame = 2;
        const battle::state::FighterSlot* slot = slotOf(world, hero);
        const bool acted = slot != nullptr && slot->done;
        // `acted` also guards the slot, which is null outside battle. A hero who is done with a
        // budget of 0.5 gets frame 3, while one with exactly 1 keeps frame 2.
        if (acted && combat::ai::walkBudget(world, *slot) < 1.0f) frame = 3;
        const float x = kPortraitX[p];
        if (data::TextureSet* portrait = itemIconSpriteByName(inventory, renderer, info.portrait);
            portrait != nullptr && portrait->textures.size() >= 4)
            HV_TRY(drawSpriteFrame(*portrait, renderer, frame, x, 17.0f, upscale));
        // This mark depends on `acted` alone, so a hero with walk budget left gets it too.
        if (acted && inventory.inventory.textures.size() >= 4)
            HV_TRY(drawSpriteFrame(inventory.inventory, renderer, 3, x - 1.0f, 17.0f, upscale));
        if (p == shown && inventory.inventory.textures.size() >= 3)
            HV_TRY(drawSpriteFrame(inventory.inventory, renderer, 2, x - 1.0f, 18.0f, upscale));
    }
    return {};
}

void writeLine(data::RgbaImage& image, const data::BitmapFont& font, std::int32_t x, std::int32_t y,
               std::string_view text, UiColor colour) {
    drawShadowedText(font, image, x, y, text, colour);
}

void writeNumber(data::RgbaImage& image, const data::BitmapFont& font, std::int32_t x, std::int32_t y,
                 std::int64_t value, std::string_view tail = {}) {
    // The precision limits the tail to its own length, so it needs no zero byte at its end. A text
    // that does not fit the buffer is left out whole, not cut.
    std::array<char, 64> buffer{};
    const int n = std::snprintf(buffer.data(), buffer.size(), "%lld%.*s", static_cast<long long>(value),
                                static_cast<int>(tail.size()), tail.data());
    const std::string_view text = n > 0 && n < static_cast<int>(buffer.size())
                                      ? std::string_view(buffer.data(), static_cast<std::size_t>(n))
                                      : std::string_view{};
    writeLine(image, font, x, y, text, kValueColour);
}

// Fills the item box with the name, then values that depend on the item's kind, then the examine
// text at the right. The kind tests run in order, so ammo is settled before the weapon test. An
// item of none of these kinds gets only the name and the examine text.
void writeDetails(InventoryUi& inventory, const data::BitmapFont& font, ScriptObject& item,
                  const data::InfTable* examine) {
    data::RgbaImage& image = inventory.buffer;
    const classic::ClassicTextTable* table = inventory.texts;
    const std::string_view name = displayNameOf(item);
    writeLine(image, font, centredLeft(font, name, 320), 350, name, kValueColour);
    const std::int32_t kind = core::kindValue(item);
    if (kind == world::state::kAmmoItemKind) {
        writeLine(image, font, 210, 365, core::textByIdIn(table, 569, "Counter"), kLabelColour);
        writeNumber(image, font, 290, 365, core::countValue(item));
    } else if (item.engine != nullptr && item.engine->kind == world::state::ObjectKind::weapon) {
        // Text ids 570 to 573 label the rows at 365, 380, 395 and 410. The first row takes the
        // damage, the other three the armour values in the order of kArmours.
        for (std::uint32_t k = 0; k < 4; ++k)
            writeLine(image, font, 210, 365 + 15 * static_cast<std::int32_t>(k), core::textByIdIn(table, 570 + k, ""),
                      kLabelColour);
        writeNumber(image, font, 360, 365, core::maxDamageValue(item));
        static constexpr std::string_view kArmours[] = {"light_armor_pct", "medium_armor_pct", "heavy_armor_pct"};
        for (std::size_t k = 0; k < 3; ++k)
            writeNumber(image, font, 360, 380 + 15 * static_cast<std::int32_t>(k),
                        100 - static_cast<std::int64_t>(core::intVariableByName(item, kArmours[k])), " %");
    } else if (kind == world::state::kMedicineItemKind || kind == world::state::kArmorItemKind) {
        writeLine(image, font, 210, 365, core::textByIdIn(table, 560, ""), kLabelColour);
        writeNumber(image, font, 290, 365, core::intVariableByName(item, "hp"));
        writeLine(image, font, 210, 380, core::textByIdIn(table, 561, ""), kLabelColour);
        writeNumber(image, font, 290, 380, core::intVariableByName(item, "armor"));
        // The order is tied to the text ids: entry k is labelled with text 562 + k.
        static constexpr std::string_view kResists[] = {"resist_fire",   "resist_electricity", "resist_decoy",
                                                        "resist_energy", "resist_freeze",      "resist_sleep",
                                                        "resist_gas"};
        // y moves on only after a written line, so the list has no gaps. An item with just
        // resist_decoy and resist_gas set to 1 shows text 564 at 395 and text 568 at 410.
        std::int32_t y = 395;
        for (std::uint32_t k = 0; k < 7; ++k) {
            if (core::intVariableByName(item, kResists[k]) != 1) continue;
            writeLine(image, font, 210, y, core::textByIdIn(table, 562 + k, ""), kLabelColour);
            y += 15;
        }
    }
    if (examine == nullptr) return;
    const auto found = examine->find(script::runtime::classicIdValue(item));
    if (found == examine->end() || found->second.empty()) return;
    // The dark copy goes first, one pixel right and down, so that the coloured text lies over it
    // as over a shadow. Its last argument moves by the same pixel.
    drawWrappedText(image, font, 459, 371, found->second, {10, 10, 10}, 160, 471);
    drawWrappedText(image, font, 458, 370, found->second, kTextColour, 160, 470);
}

// The text and whether it is an item's (which brings the suffix).
struct HoverText {
    std::string_view text;
    bool item = false;
};

// Turns a hit into the label text. Cells, hand and armour look up an item first; the other kinds
// return their text directly. An empty text means no label, and drawInventory then draws none.
HoverText hoverText(InventoryUi& inventory, world::state::World& world, world::state::GameUiState& state,
                    world::state::InventoryScreen& screen, ScriptObject& hero,
                    const std::vector<ScriptObject*>& party, InventoryHit hit) {
    const classic::ClassicTextTable* table = inventory.texts;
    ScriptObject* item = nullptr;
    std::string_view fallback;
    switch (hit.kind) {
    case world::state::kInventoryCell:
        item = world::inventoryEntryAt(screen, world, hero, static_cast<std::uint32_t>(hit.index));
        break;
    case world::state::kInventoryHand:
        item = core::findItemAt(world.runtime->objects, hero, script::runtime::kHandPlace);
        fallback = core::textByIdIn(table, 551, "Hand");
        break;
    case world::state::kInventoryArmour:
        item = core::findItemAt(world.runtime->objects, hero, script::runtime::kArmorPlace);
        fallback = core::textByIdIn(table, 550, "Torso");
        break;
    case world::state::kInventoryItemBox: return {core::textByIdIn(table, 552, "")};
    case world::state::kInventoryTab: return {core::textByIdIn(table, 553 + static_cast<std::uint32_t>(hit.index), "")};
    case world::state::kInventoryPortrait: {
        if (hit.index < 0 || static_cast<std::size_t>(hit.index) >= party.size()) return {};
        ScriptObject& shown = *party[static_cast<std::size_t>(hit.index)];
        return {core::textByIdIn(table, static_cast<std::uint32_t>(script::runtime::classicIdValue(shown)), shown.name)};
    }
    default: return {};
    }
    // An empty hand or armour place shows the place's name. An empty cell has no fallback, so its
    // text stays empty.
    if (item == nullptr) return {fallback};
    const std::optional<std::string_view> label = core::itemLabel(state, hero, *item, table);
    return {label.value_or(std::string_view{}), true};
}

}  // namespace

// The first matching area wins, so the order matters. The cells come before the backpack area that
// overlaps them; the backpack is left with the gap between the columns, x between 83 and 90, and
// the strip above the cells from y 68 to 70. A point in no area gives a default hit.
InventoryHit inventorySlotAt(world::state::World& world, float x, float y) {
    for (std::size_t i = 0; i < kCells; ++i) {
        // Neighbouring rows share an edge: y 116 ends cell 0 and starts cell 1, and the lower
        // index gets it.
        const Area cell{cellX(i), cellY(i), cellX(i) + 70.0f, cellY(i) + 46.0f};
        if (cell.holds(x, y)) return {world::state::kInventoryCell, static_cast<std::int32_t>(i)};
    }
    if (kBackpack.holds(x, y)) return {world::state::kInventoryBackpack, 0};
    if (kArmour.holds(x, y)) return {world::state::kInventoryArmour, 0};
    if (kHand.holds(x, y)) return {world::state::kInventoryHand, 0};
    if (kItemBox.holds(x, y)) return {world::state::kInventoryItemBox, 0};
    for (std::int32_t t = 0; t < 3; ++t)
        if (kTabs[t].holds(x, y)) return {world::state::kInventoryTab, t};
    // The party is looked up only for points at portrait height. Places beyond the party's size do
    // not react, so a returned index is below the party size at that moment.
    if (y >= 17.0f && y <= 63.0f) {
        const std::size_t heroes = core::partyHeroes(world).size();
        for (std::size_t p = 0; p < kPortraits && p < heroes; ++p)
            if (x >= kPortraitX[p] && x <= kPortraitRight[p])
                return {world::state::kInventoryPortrait, static_cast<std::int32_t>(p)};
    }
    if (kLeftButton.holds(x, y)) return {world::state::kInventoryLeftButton, 0};
    if (kRightButton.holds(x, y)) return {world::state::kInventoryRightButton, 0};
    return {};
}

// Changes the screen state as well as drawing it: the remembered world, the first row and the hero
// panel are brought up to date here. Without a runtime or a hero at hero_place only the background
// appears, and that is not an error.
Status drawInventory(InventoryUi& inventory, SDL_Renderer* renderer, world::state::World& world, GameUi* ui,
                     world::state::PlayView& view, const InventoryFrame& frame) {
    world::state::InventoryScreen& screen = view.inventory;
    // The dragged and detailed items are plain pointers to objects, so they are dropped when
    // another world is shown. The world is told apart by its address alone.
    if (screen.world != &world) {
        screen.world = &world;
        screen.dragged = nullptr;
        screen.details = nullptr;
    }
    const std::uint32_t upscale = frame.upscale;
    HV_TRY(drawSpriteFrame(inventory.inventory, renderer, 0, 0.0f, 0.0f, upscale));
    if (!world.runtime) return {};
    const std::vector<ScriptObject*> party = core::partyHeroes(world);
    if (screen.hero_place >= party.size()) return {};
    ScriptObject& hero = *party[screen.hero_place];

    if (ui != nullptr) {
        world::state::HeroPanelState& panel = view.game_ui.inventory_panel;
        resetPanel(panel, hero.name);
        HV_TRY(drawHeroPanel(*ui, renderer, world, inventory.texts, panel, upscale));
    }
    // Handed to listTabItems as the room for its entries, so it has to stay alive as long as
    // `list` is read.
    core::ItemListStorage storage;
    const std::span<core::ItemListEntry> list = core::listTabItems(screen.tab, world.runtime->objects, hero, storage);
    const std::size_t length = list.size();
    // Keeps the last page full after the list gets shorter: with 20 items and first row 10, 26 is
    // over 20, so the row becomes 4. A list of 16 or fewer starts at 0. The sum is made in 64 bits
    // so that a large row cannot wrap past the test.
    if (std::uint64_t{screen.first_row} + kCells > length)
        screen.first_row = length > kCells ? static_cast<std::uint32_t>(length - kCells) : 0;
    if (ui != nullptr)
        HV_TRY(drawScrollbar({kCells, 87.0f, 335.0f}, renderer, ui->scrollbar, 168.0f, screen.first_row, length, upscale));
    HV_TRY(drawPortraits(inventory, renderer, world, party, screen.hero_place, upscale));

    const std::pair<std::int32_t, IconBox> worn[] = {{script::runtime::kHandPlace, kHandIcon},
                                                     {script::runtime::kArmorPlace, kArmourIcon}};
    for (const auto& [place, box] : worn)
        if (ScriptObject* item = core::findItemAt(world.runtime->objects, hero, place))
            if (data::TextureSet* icon = iconOf(inventory, renderer, *item, 2))
                HV_TRY(drawIconCentred(*icon, renderer, 1, box, true, upscale));
    // Details that are no longer an item object count as no selection, for the icon here and for
    // the texts further down.
    ScriptObject* selected = screen.details != nullptr && core::isItemObject(*screen.details) ? screen.details : nullptr;
    if (selected != nullptr)
        if (data::TextureSet* icon = iconOf(inventory, renderer, *selected, 1))
            HV_TRY(drawIconCentred(*icon, renderer, 0, kItemIcon, false, upscale));
    // A tab above 2 is drawn as the last one. Tabs 0 to 2 use frames 4 to 6, so tab 1 draws frame
    // 5 at x 72.
    const std::uint8_t tab = std::min<std::uint8_t>(screen.tab, 2);
    if (inventory.inventory.textures.size() >= 10) {
        static constexpr float kTabX[3] = {18, 72, 127};
        HV_TRY(drawSpriteFrame(inventory.inventory, renderer, 4u + tab, kTabX[tab], 21.0f, upscale));
        // Has to come before the item icons, which are drawn over the same area.
        if (tab == 2) HV_TRY(drawSpriteFrame(inventory.inventory, renderer, 9, 14.0f, 68.0f, upscale));
    }
    for (std::size_t r = 0; r < kCells && screen.first_row + r < length; ++r)
        if (data::TextureSet* icon = iconOf(inventory, renderer, *list[screen.first_row + r].object, 2))
            HV_TRY(drawIconCentred(*icon, renderer, 1, {cellX(r), cellY(r), 70.0f, 46.0f}, true, upscale));
    // A button looks pressed only while the pointer is still on the one where the press began.
    // Moving off shows it released, and moving back shows it pressed again.
    const InventoryHit under = inventorySlotAt(world, frame.pointer.x, frame.pointer.y);
    if (screen.pressed.kind == world::state::kInventoryLeftButton && under.kind == world::state::kInventoryLeftButton &&
        inventory.inventory.textures.size() >= 8)
        HV_TRY(drawSpriteFrame(inventory.inventory, renderer, 7, 9.0f, 453.0f, upscale));
    if (screen.pressed.kind == world::state::kInventoryRightButton &&
        under.kind == world::state::kInventoryRightButton && inventory.inventory.textures.size() >= 9)
        HV_TRY(drawSpriteFrame(inventory.inventory, renderer, 8, 503.0f, 454.0f, upscale));

    if (!inventory.buffer.pixels.empty()) {
        // Zero bytes are fully transparent. Without this the texts of the last draw would stay
        // under the new ones.
        std::fill(inventory.buffer.pixels.begin(), inventory.buffer.pixels.end(), std::uint8_t{0});
        if (const data::BitmapFont* font = inventory.smallFont) {
            if (selected != nullptr) writeDetails(inventory, *font, *selected, frame.examine);
            for (std::size_t r = 0; r < kCells && screen.first_row + r < length; ++r) {
                const core::ItemListEntry& entry = list[screen.first_row + r];
                // A count of one is shown only for ammo; other items get a number from two
                // upwards.
                if (entry.count < 2 && core::kindValue(*entry.object) != world::state::kAmmoItemKind) continue;
                std::array<char, 64> buffer{};
                const std::string_view count = decimalText(buffer, entry.count);
                // Counts are aligned to the right, at 73 in the left column and 150 in the right
                // one. A number 12 wide in the left column starts at 61.
                const std::int32_t right = r < 8 ? 73 : 150;
                drawShadowedText(*font, inventory.buffer, right - static_cast<std::int32_t>(measureText(*font, count).width),
                                 77 + 46 * static_cast<std::int32_t>(r % 8), count, kTextColour);
            }
            const std::string_view exit = core::textByIdIn(inventory.texts, 556, "Exit");
            const std::string_view skills = core::textByIdIn(inventory.texts, 557, "Weapons Skill");
            drawShadowedText(*font, inventory.buffer, centredLeft(*font, exit, 250), 460, exit, kTextColour);
            drawShadowedText(*font, inventory.buffer, centredLeft(*font, skills, 565), 460, skills, kTextColour);
        }
        // Comes after the last text is written, so a single image brings them all above the
        // sprites drawn so far.
        HV_TRY(drawOverlayImage(renderer, inventory.bufferTexture, inventory.buffer));
    }
    if (screen.dragged != nullptr)
        if (data::TextureSet* icon = iconOf(inventory, renderer, *screen.dragged, 2)) {
            // The icon is centred on the pointer in whole pixels: at x 100.7 with a width of 45 it
            // starts at 100 - 22 = 78. The sizes entry is that of frame 1, the frame drawn.
            const data::TextureSize size = icon->sizes[1];
            HV_TRY(drawIconFrame(*icon, renderer, 1,
                                 std::trunc(frame.pointer.x) - static_cast<float>(size.width / 2),
                                 std::trunc(frame.pointer.y) - static_cast<float>(size.height / 2), frame.upscale));
        }
    HV_TRY(drawAcceptCancel(inventory, renderer, view.quantity_prompt, frame.pointer, upscale));
    // An open quantity prompt hides the hover label, and without a ui there is no font or text
    // cache to draw it with.
    if (ui == nullptr || view.quantity_prompt.open != 0) return {};
    const HoverText label = hoverText(inventory, world, view.game_ui, screen, hero, party, under);
    if (label.text.empty()) return {};
    // Read after hoverText, which hands the same game_ui state to itemLabel. Only an item's label
    // takes the suffix and its colour; names of places, tabs and heroes stand alone.
    const world::state::HoverSuffix& suffix = view.game_ui.hover_suffix;
    return drawHoverLabel(ui->textCache, renderer, ui->smallFont, frame.pointer.x, frame.pointer.y, label.text,
                          label.item ? suffix.text() : std::string_view{},
                          label.item ? UiColor{suffix.colour[0], suffix.colour[1], suffix.colour[2]} : UiColor{});
}

}  // namespace halvren::ui
