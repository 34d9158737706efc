/*
 * Turns mouse motion, presses and releases into actions on the screen, menu, panel or world that
 * has the pointer. routePointer shifts positions into the UI area and calls motion, press or
 * release. Press and release try the screens in a fixed order and stop at one that takes the
 * event, so the order of the tests is the order of precedence. A press mostly prepares state: the
 * drag flags, pressConsumed and dragDistance. Motion adds to it, and the release reads it to
 * decide whether a click took place.
 */
#include "app/input/pointer_routing.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/hosts/camera_host.h"
#include "app/hosts/hud_host.h"
#include "app/input/input_support.h"
#include "app/hosts/menu_host.h"
#include "app/input/play_clicks.h"
#include "app/loop/run_loop.h"
#include "app/hosts/video_host.h"
#include "battle/controls/battle_clicks.h"
#include "battle/controls/battle_panel.h"
#include "battle/immunity/fighter_vars.h"
#include "battle/controls/tile_placement.h"
#include "core/abilities/fighter_setup.h"
#include "core/item_queries.h"
#include "script/runtime/runtime.h"
#include "ui/menu_pages.h"
#include "world/interact/click_support.h"
#include "world/interact/hud_items.h"
#include "world/interact/item_actions.h"
#include "world/interact/object_vars.h"
#include "world/interact/point_hits.h"
#include "world/interact/safe_keypad.h"
#include "world/interact/screen_clicks.h"
#include "world/interact/screen_services.h"
#include "world/view/sound_director.h"
#include "world/interact/world_clicks.h"

namespace halvren::app {

namespace {

using script::runtime::ScriptObject;

constexpr float kDragClick = 4.0f;  // a drag this long is no click
constexpr float kHeroPanelWidth = 185.0f;
constexpr float kHeroPanelHeight = 336.0f;
constexpr std::uint32_t kHeroCardRows = 3;
constexpr std::size_t kHeroCardEntries = 8;

// Maps a pointer height on a scrollbar to the first visible row, from 0 to count - rows. With y
// 254, top 101, span 306, 20 items and 16 rows the share is 0.5, which gives row 2. The caller
// must make sure that count is at least rows, since the unsigned difference would wrap.
std::uint32_t followRow(float y, float top, float span, std::size_t count, std::uint32_t rows) {
    const float share = std::clamp((y - top) / span, 0.0f, 1.0f);
    return static_cast<std::uint32_t>(std::lround(share * static_cast<float>(count - rows)));
}

// The battle's fighters the hero card lists: not gone and in the party.
std::size_t heroCardEntries(battle::state::BattleState& battle) {
    std::size_t count = 0;
    for (const battle::state::FighterSlot& slot : battle.fighters) {
        if (count == kHeroCardEntries) break;
        if (!slot.gone && slot.object != nullptr && script::runtime::outsidePartyValue(*slot.object) == 0) ++count;
    }
    return count;
}

// Gives null when the selected name finds no object, or one that is not an actor with engine data.
ScriptObject* selectedHero(world::state::World& world) {
    ScriptObject* hero = script::runtime::objectByName(*world.runtime, world.selected_hero);
    return hero != nullptr && hero->engine != nullptr && hero->engine->kind == world::state::ObjectKind::actor ? hero : nullptr;
}

// Each list follows the pointer while its drag flag is set; release clears the flags of the quick
// list and the hero card. A list that fits its rows is left alone, which also keeps followRow's
// subtraction from wrapping.
void dragScrollbars(App& app, float y) {
    world::state::World* world = shownWorld(app);
    if (world == nullptr) return;
    world::state::InventoryScreen& screen = app.playView.inventory;
    if (screen.open != 0 && screen.list_drag != 0) {
        const std::vector<ScriptObject*> party = core::partyHeroes(*world);
        if (screen.hero_place < party.size()) {
            core::ItemListStorage storage;
            const std::size_t count =
                core::listTabItems(screen.tab, world->runtime->objects, *party[screen.hero_place], storage).size();
            if (count >= 17) screen.first_row = followRow(y, 101.0f, 306.0f, count, 16);
        }
    }
    world::state::GameUiState& ui = app.playView.game_ui;
    if (ui.quick_list.drag != 0) {
        if (ScriptObject* hero = selectedHero(*world)) {
            core::ItemListStorage storage;
            const std::size_t count = core::backpackItemsOf(world->runtime->objects, *hero, storage).size();
            if (count >= 5) battle::storeListScroll(ui, *world, followRow(y, 225.0f, 146.0f, count, 4));
        }
    }
    if (ui.hero_card.drag != 0) {
        if (battle::state::BattleState* battle = runningBattle(app)) {
            const std::size_t count = heroCardEntries(*battle);
            if (count >= 4) ui.hero_card.first_row = followRow(y, 99.0f, 239.0f, count, kHeroCardRows);
        }
    }
}

void dragView(App& app, LoopContext& context, float dx, float dy) {
    if (!context.viewDrag) return;
    // Adds up the path travelled, not the distance from the start: two units right and two back
    // already make 4, and the release is then no click.
    context.dragDistance += std::fabs(dx) + std::fabs(dy);
    if (context.dragDistance >= kDragClick && shownWorld(app) != nullptr) app.gameView.view.follow_hero = 0;
    const world::state::Vec2 size = shownPictureSize(app);
    world::state::ViewCamera& camera = app.gameView.camera;
    // Subtracting the motion makes the picture move with the pointer. A picture 1000 wide scrolls
    // from 0 to 360; one narrower than 640 stays at 0, and the inner max keeps the upper bound
    // from falling below the lower, which clamp does not allow.
    camera.scroll_x = std::clamp(camera.scroll_x - dx, 0.0f, std::max(size.x - 640.0f, 0.0f));
    camera.scroll_y = std::clamp(camera.scroll_y - dy, 0.0f, std::max(size.y - 480.0f, 0.0f));
}

void motion(App& app, LoopContext& context, float x, float y, float dx, float dy) {
    // Stored before anything else, because later code reads the pointer from the camera instead of
    // from an event: release for the hero panel, and pointerViewOf for the object under the
    // pointer.
    app.gameView.camera.pointer_x = x;
    app.gameView.camera.pointer_y = y;
    if (hasGameUi(app)) {
        world::state::GameUiState& ui = app.playView.game_ui;
        const battle::PanelHit hit = battle::battleButtonAt(x, y);
        ui.hovered = {hit.id, static_cast<std::uint8_t>(hit.found ? 1 : 0)};
        if (ui.game_over_up != 0) {
            // The lower part, from 340 down, selects answer 1 and the rest answer 0, which release
            // passes on as a yes. The sound plays on a change of answer, not on each motion.
            const std::uint8_t answer = y >= 340.0f ? 1 : 0;
            if (answer != ui.game_over_answer) {
                ui.game_over_answer = answer;
                playSound(app, world::UiSound::menu_open);
            }
        }
    }
    dragScrollbars(app, y);
    dragView(app, context, dx, dy);
}

// In play mode viewDrag stays false, so dragView adds nothing to the zeroed distance and the
// release counts as a click.
void startViewDrag(App& app, LoopContext& context) {
    context.viewDrag = !app.playMode;
    context.dragDistance = 0.0f;
}

// A stat's variable as a number, plus the points, in its declared kind.
void addStatPoints(script::runtime::VarSlot* slot, std::int32_t points) {
    if (slot == nullptr || points == 0) return;
    const float value = script::runtime::valueAsFloat(slot->value) + static_cast<float>(points);
    // The sum is made as a float, and an int variable takes it with the fraction cut off. A
    // variable of another kind keeps its value.
    if (slot->kind == script::VarKind::float_) slot->value = script::ScriptValue::ofFloat(value);
    else if (slot->kind == script::VarKind::int_) slot->value = script::ScriptValue::ofInt(static_cast<std::int64_t>(value));
}

void closeHeroPanel(world::state::HeroPanelState& panel) {
    panel.points_open = 0;
    world::closeHeroPanelState(panel);
}

// Writes the points into the hero's variables, then closes the panel. Until then they exist in
// panel.added alone. Rows 0 and 2 have no variable here, and pressLevelUp gives them no points.
void acceptPoints(world::state::World& world, world::state::HeroPanelState& panel, ScriptObject& hero) {
    static script::runtime::VarNameCache accuracy, counterAttack;
    addStatPoints(world::maxHpSlot(hero), panel.added[1]);
    addStatPoints(battle::immunity::luckSlot(hero), panel.added[3]);
    addStatPoints(script::runtime::cachedObjectVariable(hero, accuracy, "accuracy"), panel.added[4]);
    addStatPoints(script::runtime::cachedObjectVariable(hero, counterAttack, "counter_attack"), panel.added[5]);
    addStatPoints(battle::immunity::maxRageSlot(hero), panel.added[6]);
    world::queueUiSound(world, world::UiSound::give);
    closeHeroPanel(panel);
}

std::int64_t pointsTotal(const world::state::HeroPanelState& panel) {
    std::int64_t total = 0;
    // Absolute values make a lowered stat cost points as well: +2 in row 1 and -1 in row 6 come to
    // 3. Widening to 64 bits comes first because the smallest 32-bit value has no positive
    // counterpart.
    for (const std::int32_t added : panel.added) total += std::abs(static_cast<std::int64_t>(added));
    return total;
}

// The level-up points: the minus and plus columns of rows 0 to 6, and Accept.
void pressLevelUp(App& app, float x, float y) {
    world::state::World* world = shownWorld(app);
    world::state::HeroPanelState& panel = app.playView.game_ui.hero_panel;
    if (world == nullptr || panel.points_open == 0 || panel.shown == 0) return;
    ScriptObject* hero = script::runtime::objectByName(*world->runtime, panel.hero);
    if (hero == nullptr || hero->engine == nullptr || hero->engine->kind != world::state::ObjectKind::actor) return;
    world::queueUiSound(*world, world::UiSound::set_points);
    const float left = std::floor(panel.x), top = std::floor(panel.y);
    std::int32_t row = -1;
    // Rows stand 33 apart and are 25 high, with gaps between them that leave row at -1. With top
    // at 50, row 3 takes y from 247 to 272.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(world::state::kHeroPanelRows); ++i)
        if (y >= top + 98 + 33 * i && y <= top + 123 + 33 * i) row = i;
    std::int32_t* added = row >= 0 ? &panel.added[static_cast<std::size_t>(row)] : nullptr;
    // Called after a change to take it back when the total passes the points on offer. It writes
    // through added, so it may run only where a row was found.
    const auto keepWithinPoints = [&](std::int32_t undo) {
        if (pointsTotal(panel) > panel.points) *added += undo;
    };
    if (added != nullptr && x >= left - 23 && x <= left + 2) {
        // These rows can give back points added in this panel but cannot fall below the hero's
        // present value.
        if (row == 1 || row == 3 || row == 4 || row == 5) {
            if (*added > 0) --*added;
        } else if (row == 6 && battle::immunity::maxRageValue(*hero) + *added > 1) {
            // Row 6 may go negative as long as max rage keeps at least 1. With a max rage of 5 and
            // -3 added, 2 is left and one more step is allowed; at -4 it is 1 and the test fails.
            // Below zero each step costs a point, hence the check after it.
            --*added;
            keepWithinPoints(1);
        }
        return;
    }
    if (added != nullptr && x >= left + 183 && x <= left + 208) {
        if (row == 1 || row == 6) {
            ++*added;
        } else if (row >= 3 && row <= 5) {
            const world::StatBar bar = world::screenServices().heroStatBar(*hero, static_cast<std::uint32_t>(row));
            // The stat with its points may reach the bar's maximum but not pass it: value 8, one
            // point added and maximum 10 allow one more, and the next press is refused.
            if (bar.value + static_cast<float>(*added) + 1.0f <= bar.maximum) ++*added;
            else return;
        } else {
            return;
        }
        keepWithinPoints(-1);
        return;
    }
    // Accept lies just below the panel and works whether or not points are left to spend.
    if (x >= left && x <= left + 185 && y >= top + 337 && y <= top + 367) acceptPoints(*world, panel, *hero);
}

void pressHeroCard(App& app, float x, float y) {
    battle::state::BattleState* battle = runningBattle(app);
    if (battle == nullptr || x < 601 || x > 613 || y < 84 || y > 354) return;
    world::state::HeroCard& card = app.playView.game_ui.hero_card;
    const std::size_t count = heroCardEntries(*battle);
    // Three entries fit without scrolling. Leaving here also keeps last above zero for the
    // division below.
    if (count < 4) return;
    const std::uint32_t last = static_cast<std::uint32_t>(count - kHeroCardRows);
    // The list can shrink as fighters drop out, so an old first row may lie past the new end.
    card.first_row = std::min(card.first_row, last);
    // With 8 entries last is 5, and first row 2 puts the thumb at 180.6; a press from there to
    // 209.6 starts a drag. The list holds 8 at most, so the step of 16 used beside the thumb jumps
    // to the first or the last position.
    const float thumb = static_cast<float>(card.first_row) / static_cast<float>(last) * 239.0f + 85.0f;
    if (y >= thumb && y <= thumb + 29.0f) card.drag = 1;
    else if (y < thumb) card.first_row = card.first_row > 16 ? card.first_row - 16 : 0;
    else card.first_row = std::min(card.first_row + 16, last);
}

void pressHudStrip(App& app, float x, float y, std::uint8_t clicks) {
    world::state::World* world = shownWorld(app);
    world::state::GameUiState& ui = app.playView.game_ui;
    ui.pressed = {};
    if (app.video.player || ui.game_over_up != 0 || world == nullptr || menuOpen(app) || app.playView.panel_hidden != 0 ||
        world->gui_disabled != 0 || world->panorama_on != 0 || y < 412.0f)
        return;
    const battle::PanelHit hit = battle::battleButtonAt(x, y);
    if (!hit.found || !battle::battleButtonEnabled(*world, hit.id)) return;
    ui.pressed = {hit.id, 1};
    if (hit.id == battle::kHandButton) {
        if (!counterPhase(app)) useHandItem(app);
    } else if (clicks >= 2 && hit.id >= battle::kFirstPortraitButton) {
        // A double click on a portrait opens or closes the hero panel instead of leaving the
        // button marked as pressed. The counter phase blocks this as it blocks the hand item.
        ui.pressed = {};
        if (!counterPhase(app)) toggleHeroPanel(app);
    }
}

Status press(App& app, LoopContext& context, std::uint8_t button, float x, float y, std::uint8_t clicks) {
    // Cleared on each press, so a mark that some paths of the last release left standing cannot
    // swallow this click.
    context.pressConsumed = false;
    app.inputMarker = 0;
    app.gameView.idle_chatter_ticks = 0;
    const bool left = button == SDL_BUTTON_LEFT;
    world::state::GameUiState& ui = app.playView.game_ui;
    // The level-up panel and, after it, the hero card take presses of any button while they are
    // up, though they act on the left one alone. Nothing behind them sees the press.
    if (hasGameUi(app) && ui.hero_panel.level_up != 0) {
        if (left) pressLevelUp(app, x, y);
        return {};
    }
    if (hasGameUi(app) && ui.hero_card.open != 0) {
        if (left) pressHeroCard(app, x, y);
        return {};
    }
    world::state::InventoryScreen& screen = app.playView.inventory;
    if (hasInventoryUi(app) && left) {
        screen.press = 1;
        screen.press_x = x;
        screen.press_y = y;
    }
    // Does not end the press: a press on the strip goes on through the tests below, and the
    // strip's buttons get their click on release.
    if (hasGameUi(app) && left) pressHudStrip(app, x, y, clicks);
    world::state::World* world = shownWorld(app);
    if (world != nullptr && hasSafeUi(app) && world->safe_target != nullptr) {
        if (left) world::pressSafeKey(app.playView.safe, x, y);
        return {};
    }
    if (menuOpen(app) && left) {
        world::state::ScreenState& menu = *app.screenState;
        const std::int8_t direction = ui::sliderArrowAt(ui::menuSliderRect(menu), x, y);
        if (direction != 0) {
            // The slider moves on the press. The stored direction tells release that this click is
            // used up, so that it does not also reach clickMenu.
            menu.arrow_direction = direction;
            ui::adjustMenuSlider(menu);
            return {};
        }
    }
    if (app.video.player || menuOpen(app) || world == nullptr) {
        startViewDrag(app, context);
        return {};
    }
    // Loot and examine screens lie over the inventory and take their clicks on release, so the
    // inventory leaves the press alone while one is open.
    if (screen.open != 0 && world->loot_screen.open == 0 && world->examine_screen.open == 0) {
        if (left) world::inventoryLeftPress(app.playView, *world, x, y);
        else if (button == SDL_BUTTON_RIGHT) world::inventoryRightPress(app.playView, *world, x, y);
        return {};
    }
    if (app.playView.quantity_prompt.open != 0) {
        world::amountPopupPress(app.playView, *world, x, y, left);
        // The popup has acted on the press; without this mark the release of the same click could
        // still act on the HUD or the world.
        context.pressConsumed = true;
        return {};
    }
    if (left && ui.quick_list.open != 0 && world::inQuickListBox(x, y)) {
        // The scrollbar is tried before the rows. A press in the box counts as consumed even if it
        // hits neither.
        if (!world::backpackScrollbarPress(ui, *world, x, y)) {
            if (const world::ListRow row = world::inventoryPortraitAt(ui, x, y); row.found) chooseBackpackItem(app, row.row);
        }
        context.pressConsumed = true;
        return {};
    }
    startViewDrag(app, context);
    return {};
}

world::PointerView pointerViewOf(const App& app) {
    const world::state::ViewCamera& camera = app.gameView.camera;
    return {camera.pointer_x, camera.pointer_y, camera.zoom, app.frame.worldZoom, app.frame.marginY, camera.scroll_x,
            camera.scroll_y};
}

void clickLevel(App& app, world::state::World& world, float x, float y) {
    // A failed click is logged and not returned, because an error handed up from here would end
    // the run loop.
    if (Status clicked = world::clickWorld(app.playView, world, worldPointOf(app, x, y)); !clicked)
        world::logInteraction(clicked.error());
}

// Undoes one thing per click, in order: push mode, the open quick list or item to give, then the
// held item. With nothing to undo and no drag behind it, the click switches the attack mode in
// battle or acts on the world elsewhere.
Status releaseRight(App& app, LoopContext& context, float x, float y) {
    world::state::World* world = shownWorld(app);
    world::state::PlayView& view = app.playView;
    if (context.pressConsumed) {
        context.pressConsumed = false;
        return {};
    }
    if (hasGameUi(app) && world != nullptr && view.push_mode != 0) {
        view.push_mode = 0;
        return {};
    }
    if (hasGameUi(app) && (view.game_ui.quick_list.open != 0 || view.give_item != nullptr)) {
        view.game_ui.quick_list.open = 0;
        if (world != nullptr) view.give_item = nullptr;
        return {};
    }
    if (view.inventory.open != 0 || world == nullptr) return {};
    if (view.held_item != nullptr) {
        view.held_item = nullptr;
        return {};
    }
    if (context.dragDistance >= kDragClick) return {};
    if (battle::state::BattleState* battle = runningBattle(app)) return battle::toggleAttackMode(view, *battle, *world);
    const world::state::Vec2 point = worldPointOf(app, x, y);
    if (hasInventoryUi(app)) {
        const Result<bool> handled = world::clickWorldPoint(*world, point, 1, view.held_item);
        // The spot is marked when the click was handled; a miss or a failure leaves no mark.
        if (handled && *handled) world::markClickPoint(view, *world, point);
        return {};
    }
    // Nothing answers here but a script's fault, which the hooks have logged.
    (void)world::useItemOnPoint(*world, point, 1, view.held_item);
    return {};
}

Status releaseLeft(App& app, LoopContext& context, float x, float y) {
    world::state::World* world = shownWorld(app);
    if (context.dragDistance >= kDragClick || world == nullptr) return {};
    world::state::PlayView& view = app.playView;
    if (hasInventoryUi(app)) {
        if (world->loot_screen.open != 0) {
            world::clickLootScreen(view.inventory, *world, x, y, app.gameView.camera.scroll_x);
            return {};
        }
        if (world->examine_screen.open != 0) return world::clickExamineScreen(*world, view.popup_place, x, y, app.gameView.camera.scroll_x);
        if (view.inventory.open != 0) {
            // A closing answer (3 is one too) refreshes the battle's overlays.
            std::int32_t answer = world::clickInventory(view.inventory, *world, x, y);
            if (answer == 3) answer = 1;
            applyInventoryClick(app, answer);
            return {};
        }
    }
    if (world->gui_disabled != 0 && world->dialog_line.shown != 0 && world->dialog_text_shown != 0) {
        world::state::DialogBox& box = world->dialog_box;
        box.elapsed_time = 0;
        // With three pages, the first two clicks turn to pages 1 and 2 and the third hides the
        // text. The page's time starts again at 0 each time.
        if (box.current_page + 1 < box.page_count) ++box.current_page;
        else world->dialog_text_shown = 0;
        return {};
    }
    if (!hasGameUi(app)) {
        if (context.pressConsumed) context.pressConsumed = false;
        else clickLevel(app, *world, x, y);
        return {};
    }
    world::state::QuickItemList& list = view.game_ui.quick_list;
    if (world::pointInStatsPanel(view.skills_panel, x, y)) return {};
    // The press has already dealt with a click inside the box, so its release must not reach the
    // world behind it.
    if (list.open != 0 && world::inQuickListBox(x, y)) return {};
    // A click above the HUD and outside the box closes the list and drops the item to give,
    // without also acting on the world.
    if (list.open != 0 && y < 400.0f) {
        list.open = 0;
        view.give_item = nullptr;
        return {};
    }
    if (context.pressConsumed) {
        context.pressConsumed = false;
        return {};
    }
    const bool hudTakesClicks = view.panel_hidden == 0 && world->gui_disabled == 0 && world->panorama_on == 0;
    // With the HUD hidden or disabled, clicks in its area fall through to the world.
    if (hudTakesClicks && y >= 400.0f) return handleBattleMenuClick(app, x, y);
    if (view.give_item != nullptr) {
        ScriptObject* hero = world::objectUnderPointer(*world, pointerViewOf(app));
        return hero != nullptr && hudWorld(app) != nullptr ? world::giveItemToHero(view, *world, *hero) : Status{};
    }
    if (battle::state::BattleState* battle = runningBattle(app); battle != nullptr && view.push_mode != 0) {
        const world::state::Vec2 point = worldPointOf(app, x, y);
        const battle::TileRef tile = battle::tileAtScreenPoint(*world, point.x, point.y);
        // A click beside the tiles keeps push mode on, as does a click that pushes nothing; a push
        // that succeeds ends it.
        if (!tile.found) return {};
        HV_TRY_ASSIGN(const bool pushed, battle::pushClick(*battle, *world, static_cast<std::int32_t>(tile.column),
                                                           static_cast<std::int32_t>(tile.row)));
        if (pushed) view.push_mode = 0;
        return {};
    }
    clickLevel(app, *world, x, y);
    return {};
}

Status release(App& app, LoopContext& context, std::uint8_t button, float x, float y) {
    context.viewDrag = false;
    world::state::InventoryScreen& screen = app.playView.inventory;
    // Press and drag marks are cleared before the early returns below, so a release that a screen
    // swallows still ends them.
    screen.press = 0;
    screen.press_x = screen.press_y = 0.0f;
    world::state::GameUiState& ui = app.playView.game_ui;
    const bool left = button == SDL_BUTTON_LEFT;
    if (hasGameUi(app) && ui.game_over_up != 0) return left ? answerConfirmation(app, ui.game_over_answer == 0) : Status{};
    if (hasGameUi(app)) {
        ui.quick_list.drag = 0;
        ui.hero_card.drag = 0;
    }
    if (screen.open != 0 && !left) return {};
    if (app.video.player) {
        data::VideoHost host = videoHostOf(app);
        data::finishVideo(app.video, host, true);
        return {};
    }
    world::state::World* world = shownWorld(app);
    if (hasGameUi(app)) {
        const world::state::HeroPanelState& panel = ui.hero_panel;
        if (panel.level_up != 0) return {};
        // Uses the position of the last motion. A release over the shown hero panel stops here, so
        // it does not click what lies beneath.
        const float px = app.gameView.camera.pointer_x, py = app.gameView.camera.pointer_y;
        if (panel.shown != 0 && px >= panel.x && px <= panel.x + kHeroPanelWidth && py >= panel.y &&
            py <= panel.y + kHeroPanelHeight)
            return {};
        if (ui.hero_card.open != 0) {
            if (button == SDL_BUTTON_RIGHT || (x >= 23 && x <= 616 && y >= 399 && y <= 424)) {
                ui.hero_card.closed = 1;
                ui.hero_card.open = 0;
                if (world != nullptr) world::queueUiSound(*world, world::UiSound::give);
            }
            return {};
        }
    }
    if (world != nullptr && hasSafeUi(app) && world->safe_target != nullptr) {
        if (button == SDL_BUTTON_RIGHT) {
            app.playView.safe = {};
            world->safe_target = nullptr;
            return {};
        }
        // The key sound is queued when a key was entered; a failure returns to the caller first.
        HV_TRY_ASSIGN(const bool keyed, world::enterSafeCode(app.playView.safe, *world, x, y));
        if (keyed) world::queueUiSound(*world, world::UiSound::safe_key);
        return {};
    }
    if (menuOpen(app)) {
        world::state::ScreenState& menu = *app.screenState;
        // Read before it is cleared, since it decides below whether the press already used this
        // click on a slider arrow.
        const std::int8_t arrow = menu.arrow_direction;
        menu.arrow_direction = 0;
        if (button == SDL_BUTTON_RIGHT) {
            // Right click closes the in-game menu when a level is there to return to; elsewhere it
            // goes one menu step back.
            if (menu.menu_screen == world::state::MenuScreen::ingame && world != nullptr) {
                menu.menu_open = 0;
                playSound(app, world::UiSound::click);
            } else {
                ui::menuBackStep(menu);
            }
            playPending(app);
            return {};
        }
        if (arrow == 0) {
            HV_TRY(runMenuCommand(app, world::clickMenu(menu, x, y)));
        }
        playPending(app);
        // Tested again because runMenuCommand had the whole App to work on. The flag is cleared
        // with the write, so one change writes the options once.
        if (app.screenState && app.screenState->options_changed != 0) {
            app.screenState->options_changed = 0;
            writeOptions(app);
        }
        return {};
    }
    if (button == SDL_BUTTON_RIGHT) return releaseRight(app, context, x, y);
    return releaseLeft(app, context, x, y);
}

}  // namespace

// Undoes the zoom around the centre 320,240 and adds the scroll. With a combined zoom of 2, x 420
// and scroll 100, the result is 100 / 2 + 320 + 100 = 470. One marginY goes back on because
// routePointer took off two. The zoom must not be zero.
world::state::Vec2 worldPointOf(const App& app, float x, float y) {
    const float z = app.gameView.camera.zoom * app.frame.worldZoom;
    return {(x - 320.0f) / z + 320.0f + app.gameView.camera.scroll_x,
            (y + app.frame.marginY - 240.0f) / z + 240.0f + app.gameView.camera.scroll_y};
}

Result<EventResult> routePointer(App& app, LoopContext& context, const SDL_Event& event) {
    const float left = app.frame.marginX;
    const float top = 2.0f * app.frame.marginY;
    switch (event.type) {
    case SDL_EVENT_MOUSE_MOTION:
        // The margins shift the position but not the relative motion, which is a difference and
        // has no origin.
        motion(app, context, event.motion.x - left, event.motion.y - top, event.motion.xrel, event.motion.yrel);
        return EventResult{};
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
        HV_TRY(press(app, context, event.button.button, event.button.x - left, event.button.y - top, event.button.clicks));
        return EventResult{};
    case SDL_EVENT_MOUSE_BUTTON_UP:
        HV_TRY(release(app, context, event.button.button, event.button.x - left, event.button.y - top));
        return EventResult{};
    default: return EventResult{};
    }
}

}  // namespace halvren::app
