/*
 * Steers the view: updateCamera takes the one-time requests left in the World, eases the zoom,
 * then either follows a target or runs a pan, adds the arrow keys and last clamps the scroll to
 * the background. The scroll is the top left corner of a 640 by 480 view at zoom 1, which is why
 * centring a point takes off 320 and 240. Most requests are cleared as they are taken, even when
 * they turn out to be of no use. The public helpers turn world points and objects into scroll
 * values and pick the fighter to watch in battle.
 */
#include "world/view/camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/config/tuning.h"
#include "battle/state/battle_state.h"
#include "battle/controls/tile_placement.h"
#include "core/abilities/fighter_setup.h"
#include "script/runtime/runtime.h"
#include "world/view/model_services.h"
#include "world/tick/placement.h"
#include "world/state/object_tests.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptObject;
using state::ViewCamera;
using state::World;

KeyboardState noKeys() { return {}; }
// Never null, so readKeys can call it without a test.
KeyboardStateReader keyReader = &noKeys;

constexpr config::TunableKey kZoomSpeed{"zoom_speed"};
// The step is cut to whole pixels, so the last few are never covered: from 100 to 130 the scroll
// moves 5, but from 100 to 105 it stays put.
constexpr float kFollowShare = 6.0f;
constexpr float kFocusStep = 1.0f / 15.0f;
constexpr float kBattleEdgeRate = 1.7f;
constexpr float kEdgeStep = 25.0f;
constexpr float kAttackZoomStep = 0.05f;

// Truncation toward zero in float: an infinite or not-a-number value stays
// what it is and never meets an int conversion.
float truncated(float v) { return std::trunc(v); }

// A sixth of the way to the target, in whole pixels.
float followStep(float from, float to) { return from + truncated((to - from) / kFollowShare); }

bool placedObject(const ScriptObject* object) { return object != nullptr && object->engine != nullptr && object->engine->placed != 0; }

ScriptObject* objectNamed(const World& world, std::string_view name) {
    if (world.runtime == nullptr || name.empty()) return nullptr;
    return script::runtime::objectByName(*world.runtime, name);
}

ScriptObject* slotObject(const battle::state::BattleState& battle, std::uint16_t slot) {
    return slot < battle.fighters.size() ? battle.fighters[slot].object : nullptr;
}

// Takes the point to centre, not a scroll value. The rate is the share of the way covered per
// update, so 0.1 takes about ten updates. A pan already under way is replaced and the new one
// starts from the present scroll.
void startPan(ViewCamera& camera, float x, float y, float rate) {
    camera.pan = state::CameraPan{camera.scroll_x, camera.scroll_y, x - 320.0f, y - 240.0f, 0.0f, rate, 1};
}

void takeDolly(ViewCamera& camera, World& world) {
    if (world.dolly_request.requested == 0) return;
    const state::DollyRequest request = world.dolly_request;
    world.dolly_request = {};
    // A time of 100 gives a rate of 1/30, so about thirty updates; no time or a negative one
    // arrives in a single update.
    const float rate = request.time > 0.0f ? 1.0f / (request.time * 0.3f) : 1.0f;
    startPan(camera, request.x, request.y, rate);
    if (request.zoom_present != 0) {
        camera.wanted_zoom = request.zoom;
        // Scaled by the same rate, so the zoom arrives together with the pan.
        camera.zoom_step = rate * std::fabs(request.zoom - camera.zoom);
    }
}

void takeZoom(ViewCamera& camera, World& world) {
    if (world.zoom_request.requested == 0) return;
    const state::ZoomRequest request = world.zoom_request;
    world.zoom_request = {};
    camera.wanted_zoom = request.factor;
    // Without a time the configured speed is the step. With one, the distance is spread over it:
    // from 1 to 2.5 in time 50 is 1.5 / 15, a step of 0.1. The distance is taken from the present
    // zoom, so this must come before easeZoom.
    if (request.time_present == 0) camera.zoom_step = config::tunableFloat(kZoomSpeed, 0.1f);
    else if (request.time != 0.0f) camera.zoom_step = std::fabs(request.factor - camera.zoom) / (request.time * 0.3f);
    else camera.zoom_step = 1.0f;
}

void takeSnap(ViewCamera& camera, World& world) {
    if (world.camera_snap == 0) return;
    // Cleared before the hero is looked up, so a snap that finds nobody is dropped and doesn't
    // strike later.
    world.camera_snap = 0;
    ScriptObject* hero = objectNamed(world, world.selected_hero);
    if (!state::isActor(hero)) return;
    const ScreenOffset offset = objectScreenOffset(world, *hero);
    if (!offset.found) return;
    camera.scroll_x = truncated(offset.x);
    camera.scroll_y = truncated(offset.y);
}

void runAttackCamera(ViewCamera& camera, World& world) {
    state::AttackCamera& attack = world.attack_camera;
    if (attack.on == 0) return;
    // First stage, while hold is unset: pan to the attack point and zoom in to 2. The pan needs
    // about ten updates and the zoom, from 1 at 0.05 a step, about twenty. Nothing here sets hold;
    // that comes from outside.
    if (camera.pan.active == 0 && attack.hold == 0) {
        startPan(camera, attack.x, attack.y, 0.1f);
        camera.wanted_zoom = 2.0f;
        camera.zoom_step = kAttackZoomStep;
    }
    if (attack.hold == 0) return;
    if (attack.countdown > 0) {
        --attack.countdown;
        return;
    }
    // Once the countdown is used up the zoom goes back to 1 and the record is reset, so
    // updateCamera can return to following in this same update.
    camera.wanted_zoom = 1.0f;
    camera.zoom_step = kAttackZoomStep;
    attack = {};
}

void easeZoom(ViewCamera& camera) {
    if (camera.zoom == camera.wanted_zoom) return;
    // A step that is zero, negative or NaN becomes 1, so the zoom can't get stuck short of its
    // goal.
    const float step = camera.zoom_step > 0.0f ? camera.zoom_step : 1.0f;
    if (camera.zoom < camera.wanted_zoom) camera.zoom = std::min(camera.zoom + step, camera.wanted_zoom);
    else camera.zoom = std::max(camera.zoom - step, camera.wanted_zoom);
}

void runPan(ViewCamera& camera) {
    state::CameraPan& pan = camera.pan;
    // Capped at 1 so the last update lands on the end point. From 0 to 200 at rate 0.1, the third
    // update stands at 60.
    pan.pan_progress = std::min(pan.pan_progress + pan.rate, 1.0f);
    camera.scroll_x = pan.start_x + (pan.end_x - pan.start_x) * pan.pan_progress;
    camera.scroll_y = pan.start_y + (pan.end_y - pan.start_y) * pan.pan_progress;
    if (pan.pan_progress >= 1.0f) pan = {};
}

void followCutscene(ViewCamera& camera, World& world) {
    if (world.inBattle && world.dialog_line.shown != 0 && world.dialog_camera_point.present != 0) {
        constexpr float k = 1.0f / 6.0f;
        const float px = static_cast<float>(world.dialog_camera_point.x);
        const float py = static_cast<float>(world.dialog_camera_point.y);
        // Here the sum is truncated, not the step, so direction matters at positive scroll values:
        // from 100 towards 103 it stays at 100, while from 103 towards 100 it moves to 102. The
        // point is used as a scroll value as it stands.
        camera.scroll_x = truncated(camera.scroll_x + (px - camera.scroll_x) * k);
        camera.scroll_y = truncated(camera.scroll_y + (py - camera.scroll_y) * k);
        return;
    }
    if (world.runtime == nullptr) return;
    bool any = false;
    state::Vec2 low, high;
    for (ScriptObject* hero : core::partyHeroes(world)) {
        if (hero->active == 0 || !placedObject(hero)) continue;
        const state::Vec2 at = screenPosOf(world, *hero);
        // The first hero found starts the box; starting from a default point would pull the middle
        // towards it.
        low = any ? state::Vec2{std::min(low.x, at.x), std::min(low.y, at.y)} : at;
        high = any ? state::Vec2{std::max(high.x, at.x), std::max(high.y, at.y)} : at;
        any = true;
    }
    if (!any) return;
    // Aims at the middle of the box around the heroes: with x from 100 to 500 the middle is 300
    // and the goal -20, which clampScroll may still correct.
    camera.scroll_x = followStep(camera.scroll_x, (low.x + high.x) * 0.5f - 320.0f);
    camera.scroll_y = followStep(camera.scroll_y, (low.y + high.y) * 0.5f - 240.0f);
}

void followOutsideBattle(ViewCamera& camera, const World& world, const CameraFrame& frame) {
    if (frame.follow_hero) {
        const ScreenOffset offset = focusedObjectScreenOffset(world);
        if (offset.found) {
            camera.scroll_x = followStep(camera.scroll_x, offset.x);
            camera.scroll_y = followStep(camera.scroll_y, offset.y);
        }
    }
    if (camera.edge_scroll_off != 0) return;
    const float mx = frame.margin_x, my = frame.margin_y;
    // Each edge adds a fixed 25 pixels per update, however far out the pointer is. The margins
    // push the left, right and top limits outwards, while the bottom one stays at 465.
    if (camera.pointer_x < 20.0f - mx) camera.scroll_x -= kEdgeStep;
    if (camera.pointer_x > 620.0f + mx) camera.scroll_x += kEdgeStep;
    if (camera.pointer_y < 15.0f - 2.0f * my) camera.scroll_y -= kEdgeStep;
    if (camera.pointer_y > 465.0f) camera.scroll_y += kEdgeStep;
}

// A battle tile's centre on the background; none without a battle grid.
std::optional<state::Vec2> tileCentreOnScreen(const World& world, std::int32_t column, std::int32_t row) {
    const std::optional<state::Vec3> at =
        battle::tilePoint(world, static_cast<float>(column) + 0.5f, static_cast<float>(row) + 0.5f);
    if (!at) return std::nullopt;
    return worldToScreen(world, at->x, at->y, at->z);
}

void takeFocus(ViewCamera& camera, World& world) {
    ScriptObject* focus = world.camera_focus;
    if (focus == nullptr) return;
    // Cleared before the checks, so an object that isn't placed uses up the request.
    world.camera_focus = nullptr;
    if (!placedObject(focus)) return;
    const script::runtime::Point3 at = script::runtime::positionOf(*focus);
    const state::Vec2 p = worldToScreen(world, at.x, at.y, at.z);
    const float tx = truncated(p.x) - 320.0f, ty = truncated(p.y) - 240.0f;
    const float sx = truncated(camera.scroll_x), sy = truncated(camera.scroll_y);
    const float dx = tx - sx, dy = ty - sy;
    if (std::isnan(dx) || std::isnan(dy)) return;
    // A distance under two pixels isn't worth a move: (1, 1) is about 1.41 and is dropped, (2, 0)
    // starts one.
    if (!std::isinf(dx) && !std::isinf(dy) && std::sqrt(dx * dx + dy * dy) < 2.0f) return;
    camera.focus_move = state::CameraFocusMove{sx, sy, tx, ty, kFocusStep, 1};
}

void runFocusMove(ViewCamera& camera) {
    state::CameraFocusMove& move = camera.focus_move;
    if (move.moving == 0) return;
    // The sine starts fast and slows towards the end: at t = 1/3 it is 0.5, so half the way is
    // done in a third of the time.
    const float v = std::sin(std::numbers::pi_v<float> / 2.0f * move.t);
    camera.scroll_x = truncated(move.from_x + (move.to_x - move.from_x) * v);
    camera.scroll_y = truncated(move.from_y + (move.to_y - move.from_y) * v);
    move.t += kFocusStep;
    if (move.t > 1.0f) {
        // Set directly, because the steps of t needn't hit 1 exactly.
        camera.scroll_x = move.to_x;
        camera.scroll_y = move.to_y;
        move = {};
    }
}

std::optional<state::Vec2> battleTarget(const World& world) {
    if (world.battle == nullptr) return std::nullopt;
    const battle::state::BattleState& battle = *world.battle;
    // The cases go by priority, and one that applies but can't be placed gives no target instead
    // of trying the next. A removed fighter's tile comes first, then the enemy's plan, then the
    // focused fighter.
    if (battle.begun == 1 && battle.fighterRemoved != 0) {
        const std::optional<state::Vec2> tile = tileCentreOnScreen(world, battle.removedTileX, battle.removedTileY);
        if (!tile) return std::nullopt;
        return state::Vec2{tile->x - 320.0f, tile->y - 240.0f};
    }
    if (battle.phase == battle::state::BattlePhase::enemy && battle.enemyPlanValid != 0) {
        ScriptObject* planner = slotObject(battle, battle.planFighter);
        if (planner == nullptr) return std::nullopt;
        const ScreenOffset offset = objectScreenOffset(world, *planner);
        const std::optional<state::Vec2> tile = tileCentreOnScreen(world, battle.planTileX, battle.planTileY);
        if (!offset.found || !tile) return std::nullopt;
        // Halfway between planner and tile. The offset already has the half view taken off and the
        // tile doesn't, so it is subtracted once: tile 700 and offset 100 give 240, which centres
        // 560, the middle of 420 and 700.
        return state::Vec2{(tile->x + offset.x - 320.0f) * 0.5f, (tile->y + offset.y - 230.0f) * 0.5f};
    }
    ScriptObject* fighter = focusedFighter(battle);
    if (fighter == nullptr) return std::nullopt;
    const ScreenOffset offset = objectScreenOffset(world, *fighter);
    if (!offset.found) return std::nullopt;
    return state::Vec2{offset.x, offset.y};
}

void followInBattle(ViewCamera& camera, World& world, const CameraFrame& frame) {
    takeFocus(camera, world);
    runFocusMove(camera);
    // A running focus move sets the scroll from its own end points at each update, so this pull on
    // top of it doesn't add up.
    if (const std::optional<state::Vec2> target = battleTarget(world)) {
        camera.scroll_x = followStep(camera.scroll_x, target->x);
        camera.scroll_y = followStep(camera.scroll_y, target->y);
    }
    if (camera.edge_scroll_off != 0) return;
    const float mx = frame.margin_x, my = frame.margin_y;
    const float px = camera.pointer_x, py = camera.pointer_y;
    // In battle the speed grows with the distance past the limit: with no margin, a pointer at 5
    // is 10 pixels out and moves the scroll by -17.
    if (px < 15.0f - mx) camera.scroll_x += (15.0f - mx - px) * -kBattleEdgeRate;
    if (px > 625.0f + mx) camera.scroll_x += (px - 625.0f - mx) * kBattleEdgeRate;
    if (py < 10.0f - 2.0f * my) camera.scroll_y += (10.0f - 2.0f * my - py) * -kBattleEdgeRate;
    if (py > 470.0f) camera.scroll_y += (py - 470.0f) * kBattleEdgeRate;
}

void follow(ViewCamera& camera, World& world, const CameraFrame& frame) {
    // Following and panning exclude each other. A dolly taken in this same update loses its pan
    // here but keeps its zoom.
    camera.pan = {};
    // During a cutscene the battle path isn't run, so a focus request stays in the World until the
    // battle camera is back.
    if (world.gui_disabled != 0 || world.dialog_line.shown != 0) {
        followCutscene(camera, world);
        return;
    }
    if (world.inBattle) followInBattle(camera, world, frame);
    else followOutsideBattle(camera, world, frame);
}

void readKeys(ViewCamera& camera, const World& world, const CameraFrame& frame) {
    if (world.scriptlet_run.running != 0 || frame.console_open) return;
    const KeyboardState keys = keyReader();
    if (keys.left_shift) return;
    // Ctrl gives single pixels for fine placing. Opposite keys cancel out.
    const float step = keys.ctrl ? 1.0f : 10.0f;
    if (keys.left) camera.scroll_x -= step;
    if (keys.right) camera.scroll_x += step;
    if (keys.up) camera.scroll_y -= step;
    if (keys.down) camera.scroll_y += step;
}

// Not a number falls to the low end.
float clampAxis(float value, float low, float high) {
    if (std::isnan(value)) return low;
    // When the background is smaller than the view, high falls below low and every value ends up
    // at low: with low 0 and high -40 the result is 0.
    return std::max(std::min(value, std::max(high, low)), low);
}

void clampScroll(ViewCamera& camera, const World& world, const CameraFrame& frame) {
    const float w = static_cast<float>(frame.background_width);
    const float h = static_cast<float>(frame.background_height);
    const float f = camera.zoom * frame.world_zoom;
    const bool hudRoom = frame.hud_shown && world.gui_disabled == 0 && world.panorama_on == 0;
    // Leaves room to scroll further down, so the HUD doesn't cover the background's lower edge.
    // Divided by the zoom, it stays 50 pixels on the display.
    const float room = hudRoom ? 50.0f / f : 0.0f;
    // Half of what is visible, in background pixels. At a zoom of 2 without margins halfX is 160,
    // so on a background 1000 wide the scroll runs from -160 to 520, where the view's edges meet
    // the background's.
    const float halfX = (frame.margin_x + 320.0f) / f, halfY = (frame.margin_y + 240.0f) / f;
    const float lowX = -320.0f + halfX, lowY = -240.0f + halfY;
    camera.scroll_x = clampAxis(camera.scroll_x, lowX, w - 320.0f - halfX);
    camera.scroll_y = clampAxis(camera.scroll_y, lowY, h - 240.0f - halfY + room);
}

}  // namespace

void setKeyboardStateReader(KeyboardStateReader reader) { keyReader = reader != nullptr ? reader : &noKeys; }
KeyboardStateReader keyboardStateReader() { return keyReader == &noKeys ? nullptr : keyReader; }

state::Vec2 worldToScreen(const World& world, float x, float y, float z) {
    // The point is raised by 160 times the level's actor scale before projecting. The result is in
    // background pixels; no scroll or zoom is applied.
    return state::projectToBackground(world.projection, {x, y, z + 160.0f * levelActorScale(world)});
}

ScreenOffset objectScreenOffset(const World& world, ScriptObject& object) {
    if (!placedObject(&object)) return {};
    const script::runtime::Point3 at = script::runtime::positionOf(object);
    const state::Vec2 p = worldToScreen(world, at.x, at.y, at.z);
    // The scroll that shows the object at (320, 230), ten pixels above the view's middle. The flag
    // tells a real offset of 0 from an object that isn't placed.
    return {p.x - 320.0f, p.y - 230.0f, true};
}

ScreenOffset focusedObjectScreenOffset(const World& world) {
    ScriptObject* hero = objectNamed(world, world.selected_hero);
    if (!state::isActor(hero)) return {};
    return objectScreenOffset(world, *hero);
}

ScriptObject* focusedFighter(const battle::state::BattleState& battle) {
    using battle::state::BattlePhase;
    if (battle.phase == BattlePhase::enemy) {
        // An enemy is watched only while begun is 0 and the turn index still points into the
        // fighter list. In phases other than enemy and appear there is no fighter to follow, and
        // battleTarget gives no target.
        if (battle.enemyTurnIndex < battle.fighters.size() && battle.begun == 0 &&
            battle.actingEnemy != battle::state::BattleState::kNoSlot)
            return slotObject(battle, battle.actingEnemy);
        return nullptr;
    }
    if (battle.phase == BattlePhase::appear) return slotObject(battle, battle.lastPlaced);
    return nullptr;
}

void scrollToSelectedHero(ViewCamera& camera, const World& world, std::uint32_t backgroundWidth,
                          std::uint32_t backgroundHeight) {
    ScriptObject* hero = objectNamed(world, world.selected_hero);
    if (!state::isActor(hero) || actorModel(world, *hero) == nullptr) return;
    const script::runtime::Point3 at = script::runtime::positionOf(*hero);
    const state::Vec2 p = worldToScreen(world, at.x, at.y, at.z);
    // Jumps without easing and keeps the view inside the background at zoom 1: a width of 1000
    // allows 0 to 360, and one below 640 allows only 0.
    const float limitX = std::max(0.0f, static_cast<float>(backgroundWidth) - 640.0f);
    const float limitY = std::max(0.0f, static_cast<float>(backgroundHeight) - 480.0f);
    camera.scroll_x = clampAxis(p.x - 320.0f, 0.0f, limitX);
    camera.scroll_y = clampAxis(p.y - 230.0f, 0.0f, limitY);
}

void updateCamera(ViewCamera& camera, World& world, const CameraFrame& frame) {
    takeDolly(camera, world);
    takeZoom(camera, world);
    // Comes after the dolly and zoom requests, so a reset in the same update wins over both.
    if (world.zoom_reset != 0) {
        world.zoom_reset = 0;
        camera.wanted_zoom = 1.0f;
        camera.zoom_step = config::tunableFloat(kZoomSpeed, 0.1f);
    }
    takeSnap(camera, world);
    runAttackCamera(camera, world);
    easeZoom(camera);
    // The attack camera works through a pan, so while it is on, following is held back even with
    // the automatic camera set; follow would discard the pan.
    if (world.auto_camera != 0 && world.attack_camera.on == 0) follow(camera, world, frame);
    else if (camera.pan.active != 0) runPan(camera);
    readKeys(camera, world, frame);
    // Must stay last, since none of the steps before it keeps the scroll within the background.
    clampScroll(camera, world, frame);
}

}  // namespace halvren::world
