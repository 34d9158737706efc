// The labels beside the pointer: what a click with the item on the cursor
// would do and to whom, the push action and the fighter under the pointer,
// or the name of what the pointer is on.
#include <SDL3/SDL.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

#include "battle/controls/battle_panel.h"
#include "battle/controls/tile_placement.h"
#include "battle/state/battle_state.h"
#include "classic/classic_texts.h"
#include "core/abilities/fighter_setup.h"
#include "core/item_queries.h"
#include "ui/draw_frame.h"
#include "ui/hud/hud_layout.h"
#include "ui/hud/short_list.h"
#include "ui/screens.h"
#include "ui/screens/cursor_labels.h"
#include "ui/screens/frame_view.h"
#include "ui/screens/play_pieces.h"
#include "ui/text/cached_text.h"
#include "ui/text/icon_cache.h"
#include "ui/ui_assets.h"
#include "world/interact/point_hits.h"
#include "world/levels/game_view.h"
#include "world/state/object_tests.h"
#include "world/state/view/play_view.h"

namespace halvren::ui {

using script::runtime::ScriptObject;

namespace {

// The colour of the first line, which says what the click would do; kTargetColour is for the
// second line, which names whom it would reach.
constexpr UiColor kActionColour{210, 210, 192};
constexpr UiColor kTargetColour{177, 177, 149};
// The item kind whose verb is text 18, "Heal"; a held item of another kind gets text 4, "Use".
constexpr std::int32_t kMedicineKind = 20;

// Looks up the object's classic id in the current text table and passes the object's own name as
// the fallback. The result is a view and not a copy, so it is meant for use within the same frame.
std::string_view targetName(ScriptObject& object) {
    return core::textByIdIn(classic::currentClassicTexts(),
                            static_cast<std::uint32_t>(script::runtime::classicIdValue(object)), object.name);
}

// The party hero of the portrait button under the pointer.
ScriptObject* portraitHero(world::state::World& world, float px, float py) {
    // The hit test takes the raw pointer position, not the background point, because the buttons
    // stand on the screen and do not scroll with the level.
    const battle::PanelHit hit = battle::battleButtonAt(px, py);
    // Ids below the first portrait belong to other buttons. Turning them away here also keeps the
    // unsigned subtraction below from wrapping round to a huge index.
    if (!hit.found || hit.id < battle::kFirstPortraitButton) return nullptr;
    const std::vector<ScriptObject*> heroes = core::partyHeroes(world);
    const std::size_t index = hit.id - battle::kFirstPortraitButton;
    // The third portrait button gives index 2, which is null for a party of two, so a button
    // without a hero names nobody.
    return index < heroes.size() ? heroes[index] : nullptr;
}

// The fighter on the battle tile under the background point; side 0 only when asked.
ScriptObject* tileOccupant(world::state::World& world, world::state::Vec2 point, bool heroesOnly) {
    // The grid stores an index into the fighters for each tile, so the lookup goes from point to
    // tile to index to slot. Each stage is range-checked before the next one uses it, and a
    // failure at any stage gives null.
    if (!world.inBattle || world.battle == nullptr) return nullptr;
    const battle::state::BattleState& fight = *world.battle;
    const battle::TileRef tile = battle::tileAtScreenPoint(world, point.x, point.y);
    if (!tile.found || tile.column >= fight.grid.width || tile.row >= fight.grid.height) return nullptr;
    const std::uint16_t occupant = battle::state::occupantAt(fight.grid, tile.column, tile.row);
    // The free mark is a value of the same type as the indices, so it has to be ruled out as well
    // as an index past the end of the fighters.
    if (occupant == battle::state::kFreeTile || occupant >= fight.fighters.size()) return nullptr;
    const battle::state::FighterSlot& slot = fight.fighters[occupant];
    if (heroesOnly && slot.side != battle::state::kHeroSide) return nullptr;
    return slot.object;
}

// The flag stands apart from the name, so a target whose name is empty can still count as found.
struct Target {
    std::string_view name;
    bool found = false;
};

// Step 1: what the pointer names.
Target targetUnderPointer(world::state::World& world, const world::state::PlayView& view, const world::PointerView& pointer) {
    const float px = pointer.pointerX, py = pointer.pointerY;
    const world::state::Vec2 point = world::backgroundPointOf(pointer);
    // Outside battle the order of the tests decides which of several overlapping things is named:
    // portrait, ground item, area, then actor. With the gui disabled, this block and the battle
    // block are both passed over and nothing is found.
    if (!world.inBattle && world.gui_disabled == 0) {
        // A portrait is a target only for an item on the cursor; without one, the pointer over a
        // portrait goes on to the tests below.
        if (view.held_item != nullptr) {
            if (ScriptObject* hero = portraitHero(world, px, py)) return {targetName(*hero), true};
        }
        if (ScriptObject* item = world::groundItemAt(world, point)) return {displayNameOf(*item), true};
        if (ScriptObject* area = world::areaAtPoint(world, point)) {
            // An area that hides its hint ends the search, so an actor standing inside it is not
            // named either.
            if (world::areaHintHidden(*area) != 0) return {};
            const std::string_view text = classic::textById(script::runtime::classicIdValue(*area), {});
            // The area's text is looked up with an empty fallback. An area without text counts as
            // not found, which leaves room for the HUD's text later on.
            return {text, !text.empty()};
        }
        if (ScriptObject* actor = world::actorAtPoint(world, point)) return {targetName(*actor), true};
        return {};
    }
    // In battle the pointer names someone only while an item is held, and then only a hero, by
    // portrait or by tile.
    if (world.inBattle && view.held_item != nullptr) {
        if (ScriptObject* hero = portraitHero(world, px, py)) return {targetName(*hero), true};
        // Screen rows from 400 down are left to the panel, so a pointer there does not reach a
        // tile lying behind it.
        if (py < 400.0f) {
            if (ScriptObject* fighter = tileOccupant(world, point, true)) return {targetName(*fighter), true};
        }
    }
    return {};
}

// A text with its word in front, joined with one blank; empty when the pair
// does not fit the 128 bytes.
using PairBuffer = std::array<char, 128>;
std::string_view joined(PairBuffer& buffer, std::string_view word, std::string_view rest) {
    // The blank counts too: "Give" with a name of 123 bytes makes exactly 128 and fits, while 124
    // bytes give an empty view. No room is kept for a terminator, since the view carries its
    // length.
    if (word.size() + 1 + rest.size() > buffer.size()) return {};
    std::memcpy(buffer.data(), word.data(), word.size());
    buffer[word.size()] = ' ';
    std::memcpy(buffer.data() + word.size() + 1, rest.data(), rest.size());
    return {buffer.data(), word.size() + 1 + rest.size()};
}

// Empty text counts as success, so a pair too long for its buffer only loses its label and the
// frame goes on.
Status label(GameUi& ui, SDL_Renderer* renderer, float x, float y, std::string_view text, UiColor colour) {
    if (text.empty()) return {};
    return drawCachedText(ui.textCache, renderer, ui.smallFont, x, y, text, colour, false, true);
}

Status itemIcon(GameUi& ui, SDL_Renderer* renderer, ScriptObject& item, float px, float py, std::uint32_t upscale) {
    // The icon is drawn from frame 1, so a set with fewer than two textures is skipped without an
    // error.
    data::TextureSet* set = iconSpriteByName(ui, renderer, iconValue(item));
    if (set == nullptr || set->textures.size() < 2) return {};
    // Cutting the pointer to whole numbers keeps the icon on whole pixels: a pointer at (100.7,
    // 50.2) puts it at (125, 65).
    return drawIconFrame(*set, renderer, 1, std::trunc(px) + 25.0f, std::trunc(py) + 15.0f, upscale);
}

}  // namespace

// Gives code outside this namespace the same joining that the labels below use.
std::string_view cursorLabelPair(std::array<char, 128>& buffer, std::string_view word, std::string_view rest) {
    return joined(buffer, word, rest);
}

std::optional<std::string_view> shortListLabelAt(world::state::GameUiState& ui, world::state::World& world, float x,
                                                 float y, const classic::ClassicTextTable* table) {
    if (ui.quick_list.open == 0 || x < 89.0f || x > 163.0f || !world.runtime) return std::nullopt;
    std::uint32_t row = 0;
    // Neighbouring ranges share their border, and the order of the tests settles it: y 246 is row
    // 0, not row 1.
    if (y >= 194.0f && y <= 246.0f) row = 0;
    else if (y >= 246.0f && y <= 299.0f) row = 1;
    else if (y >= 299.0f && y <= 351.0f) row = 2;
    else if (y >= 351.0f && y <= 404.0f) row = 3;
    else return std::nullopt;
    // At y 300 the row is 2, and with a scroll offset of 3 the entry is number 5. The size check
    // further down catches rows past the end of a short backpack.
    const std::size_t index = static_cast<std::size_t>(row) + ui.quick_list.first_row;
    ScriptObject* hero = script::runtime::objectByName(*world.runtime, world.selected_hero);
    if (hero == nullptr || !world::state::isActor(hero)) return std::nullopt;
    // The storage is handed to the query that returns the span, so it is declared first and has to
    // live as long as the items are read.
    core::ItemListStorage storage;
    const std::span<core::ItemListEntry> items = core::backpackItemsOf(world.runtime->objects, *hero, storage);
    if (items.size() <= index || items[index].object == nullptr) return std::nullopt;
    return core::itemLabel(ui, *hero, *items[index].object, table);
}

// At most one of the cases below draws, because each returns once it applies: push comes before
// giving, giving before a held item, and all of them before hover text. A failed draw ends the
// function with its error.
Status drawCursorLabels(SDL_Renderer* renderer, const FrameSources& s) {
    if (!s.screens.resources.game.present || s.playView == nullptr || !s.gameView.world) return {};
    GameUi& ui = s.screens.resources.game;
    world::state::World& world = *s.gameView.world;
    world::state::PlayView& view = *s.playView;
    const world::state::ViewCamera& camera = s.gameView.camera;
    const float px = camera.pointer_x, py = camera.pointer_y;
    // Without frame data the world zoom counts as 1.
    const world::PointerView pointer{px, py, camera.zoom, s.frame != nullptr ? s.frame->worldZoom : 1.0f, s.marginY,
                                     camera.scroll_x, camera.scroll_y};
    const Target target = targetUnderPointer(world, view, pointer);
    // One buffer for each line, so joining the target's line does not overwrite the bytes of the
    // item's line.
    PairBuffer first{}, second{};

    // 2. Push, with the fighter under the pointer.
    if (world.inBattle && view.push_mode != 0) {
        HV_TRY(label(ui, renderer, px + 30.0f, py, classic::textById(506, "Push"), kActionColour));
        // The tile is looked up again with heroesOnly off, because a push may name a fighter of
        // either side, while the target found above is limited to heroes.
        if (py < 400.0f) {
            if (ScriptObject* fighter = tileOccupant(world, world::backgroundPointOf(pointer), false))
                HV_TRY(label(ui, renderer, px + 35.0f, py + 15.0f, targetName(*fighter), kTargetColour));
        }
        return {};
    }
    // 3. Giving: the item, and the hero it would go to.
    if (ScriptObject* item = view.give_item) {
        HV_TRY(itemIcon(ui, renderer, *item, px, py, spriteUpscaleOf(s)));
        HV_TRY(label(ui, renderer, px + 20.0f, py, joined(first, classic::textById(503, "Give"), displayNameOf(*item)),
                     kActionColour));
        // A portrait wins over the world. Only without one, and above row 400, is the object under
        // the pointer taken as the receiver.
        ScriptObject* to = portraitHero(world, px, py);
        if (to == nullptr && py < 400.0f) to = world::objectUnderPointer(world, pointer);
        if (to != nullptr)
            HV_TRY(label(ui, renderer, px + 25.0f, py + 15.0f, joined(second, classic::textById(522, "to"), targetName(*to)),
                         kTargetColour));
        return {};
    }
    // 4. Using or healing with the item, on the target.
    if (ScriptObject* item = view.held_item) {
        HV_TRY(itemIcon(ui, renderer, *item, px, py, spriteUpscaleOf(s)));
        const std::string_view verb =
            core::kindValue(*item) == kMedicineKind ? classic::textById(18, "Heal") : classic::textById(4, "Use");
        HV_TRY(label(ui, renderer, px + 20.0f, py, joined(first, verb, displayNameOf(*item)), kActionColour));
        // Without a target the verb and the item stand alone.
        if (target.found)
            HV_TRY(label(ui, renderer, px + 25.0f, py + 15.0f, joined(second, classic::textById(523, "on"), target.name),
                         kTargetColour));
        return {};
    }
    // 5. Nothing on the cursor: the target's name, else the HUD's text with its suffix.
    if (target.found) return drawHoverLabel(ui.textCache, renderer, ui.smallFont, px, py, target.name, {}, {});
    world::state::GameUiState& state = view.game_ui;
    const classic::ClassicTextTable* table = classic::currentClassicTexts();
    // The suffix is read when the label is drawn, after the lookup that chose the text has run
    // with the same state.
    const auto hover = [&](std::string_view text) {
        const world::state::HoverSuffix& suffix = state.hover_suffix;
        return drawHoverLabel(ui.textCache, renderer, ui.smallFont, px, py, text, suffix.text(),
                              {suffix.colour[0], suffix.colour[1], suffix.colour[2]});
    };
    // The skills panel's row: its weapon class's UI text, when it has one.
    if (const auto weaponClass = skillsPanelClassAt(world, view.skills_panel, state.skills_first_row, px, py)) {
        if (const std::string_view text = core::textByIdIn(table, *weaponClass, {}); !text.empty()) return hover(text);
    }
    if (const auto text = shortListLabelAt(state, world, px, py, table)) return hover(*text);
    // The HUD's text needs a visible panel and a pointer at row 412 or lower.
    if (view.panel_hidden == 0 && py >= 412.0f) {
        if (const std::optional<std::string_view> text = hudHoverText(state, world, table)) return hover(*text);
    }
    return {};
}

}  // namespace halvren::ui
