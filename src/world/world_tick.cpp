// Seam: a tick runs the clocks, the scriptlet step, the actor scan and the
// dialog line's timer until the level's objects and the battle exist.
#include "world/world_tick.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/config/tuning.h"
#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/scene_rows.h"
#include "script/runtime/runtime.h"
#include "world/dialog_box.h"
#include "world/scriptlet_requests.h"
#include "world/scriptlet_runner.h"
#include "world/actor_anim.h"
#include "world/actor_orders.h"
#include "world/area_outline.h"
#include "world/names.h"
#include "world/placement.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptObject;
using state::ScriptletWaitKind;

// Slightly under 1/30, so sums fall just short of whole seconds: 30 ticks make 0.99999, and a page
// of 1 s turns on the 31st tick.
constexpr double kTickSeconds = 0.033333;

// An object without an engine record counts as enabled, so callers that go on to use the record
// must test it themselves.
bool enabled(const ScriptObject& object) {
    return object.active != 0 && (object.engine == nullptr || object.engine->disabled == 0);
}

// Rows that end a named looping animation of a named actor early in a named scene.
void trimRepeats(const state::ScriptletRun& run, ScriptObject& actor) {
    if (actor.engine == nullptr) return;
    for (const rules::RepeatTrimRow& row : rules::extraRows<rules::RepeatTrimRow>()) {
        if (!text::equalsNoCase(row.scene, run.name) || !text::equalsNoCase(row.actor, actor.name)) continue;
        // The running animation and the orders still queued are cut separately, as the named one
        // may be in either place. Scene and actor names match in any case, the animation name only
        // exactly.
        if (actor.engine->current_animation == row.anim) actor.engine->anim_repeats = 0;
        for (state::ActorOrder& order : actor.engine->order_queue)
            if (order.kind == state::ActorOrderKind::animation_ex && order.name == row.anim) order.repeats = 1;
    }
}

// Whether the wait still holds after this tick's look at it.
bool waitHolds(state::World& world, state::ScriptletRun& run) {
    // A reference, because the countdown below must last from tick to tick. The caller clears the
    // wait once this returns false.
    state::ScriptletWait& wait = run.wait;
    switch (wait.kind) {
    case ScriptletWaitKind::none:
        return false;
    // A count of 2 holds for two looks (2 to 1, 1 to 0) and ends on the third, when the next
    // command runs in that same tick.
    case ScriptletWaitKind::ticks:
        if (wait.ticks == 0) return false;
        --wait.ticks;
        return true;
    case ScriptletWaitKind::actor: {
        ScriptObject* actor = wait.object;
        if (actor == nullptr) return false;
        trimRepeats(run, *actor);
        // An actor that is gone, disabled or without a record ends the wait, as it might never
        // become idle and the run would hang.
        if (!enabled(*actor) || actor->engine == nullptr) return false;
        return !isActorIdle(*actor->engine);
    }
    case ScriptletWaitKind::dialog_line:
        if (world.dialog_text_shown != 0) return true;
        // The line is dropped only after its text has left the screen.
        world.dialog_line = {};
        return false;
    case ScriptletWaitKind::animation: {
        ScriptObject* object = wait.object;
        if (object == nullptr || !enabled(*object)) return false;
        // An object without a state slot reads as 0, which does not hold the wait; a move still
        // under way holds it whatever the state.
        const std::int32_t now = script::valueAsInt(script::runtime::stateSlot(*object) != nullptr
                                                        ? script::runtime::stateSlot(*object)->value
                                                        : script::ScriptValue::ofInt(0));
        const bool moving = object->engine != nullptr && object->engine->aba_move.moving != 0;
        return now == 1 || now == 3 || moving;
    }
    case ScriptletWaitKind::forever:
        return true;
    case ScriptletWaitKind::panorama:
        // From 42 the height reaches 0 on the 21st look, which still holds; the 22nd makes it -2,
        // ends the wait and restores the full height for the next use.
        world.panorama_height -= 2.0f;
        if (world.panorama_height >= 0.0f) return true;
        world.panorama_on = 0;
        world.panorama_height = static_cast<float>(config::tunableInt("gui_panorama_height", 42));
        return false;
    case ScriptletWaitKind::height: {
        ScriptObject* actor = wait.object;
        if (actor == nullptr) return false;
        script::runtime::Point3 at = script::runtime::positionOf(*actor);
        const float t = wait.target, s = wait.step;
        // The last stretch is set exactly, so the height never overshoots. From 4 to 10 in steps
        // of 4: 8 on the first look, then 10, and the wait ends.
        if (std::fabs(t - at.z) > s) {
            at.z += t > at.z ? s : -s;
            script::runtime::setPosition(*actor, at);
            return true;
        }
        at.z = t;
        script::runtime::setPosition(*actor, at);
        return false;
    }
    }
    return false;
}

// A scriptlet that cannot start is logged and goes no further, so the tick carries on without it.
void startNext(state::World& world, std::string name) {
    const Status started = requestScriptlet(world, name);
    if (!started) logScriptletWarning(name, started.error());
}

Status endRun(state::World& world) {
    world.scriptlet_run = {};
    world.auto_camera = 1;
    // Actors made since the last scan must be in the list before the loop, or they would miss the
    // closing orders.
    scanNewActors(world);
    for (ScriptObject* actor : world.actors) {
        if (actor == nullptr || actor->engine == nullptr) continue;
        state::WorldObject& record = *actor->engine;
        if (record.kind != state::ObjectKind::actor || record.disabled != 0) continue;
        HV_TRY(appendActorOrder(record.order_queue, state::ActorOrder::idle("")));
        HV_TRY(appendActorOrder(record.order_queue, state::ActorOrder::walkAnimation("", 0.0f, 0)));
        HV_TRY(appendActorOrder(record.order_queue, state::ActorOrder::idleDefer(1)));
    }
    world.zoom_reset = 1;
    world.camera_recentre = 1;
    if (world.music_requested != 0) {
        world.music_requested = 0;
        world.level_music_resume = 1;
    }
    return withMemoryBoundary([&]() -> Status {
        // One source is taken for each ended run: the queued run first, then the add-on name, then
        // the oldest request. A queued run is only installed here; its first command waits for the
        // next tick.
        if (world.queued_run_present != 0) {
            world.scriptlet_run = std::move(world.queued_run);
            world.scriptlet_run.running = 1;
            world.queued_run = {};
            world.queued_run_present = 0;
        } else if (!world.addon_scriptlet.empty()) {
            std::string name = std::move(world.addon_scriptlet);
            // A moved-from string has no specified content, so it is cleared to make the add-on
            // slot read as empty. Names of two characters or fewer are dropped unstarted.
            world.addon_scriptlet.clear();
            if (name.size() > 2) startNext(world, std::move(name));
        } else if (!world.requested_scriptlets.empty()) {
            std::string name = std::move(world.requested_scriptlets.front());
            world.requested_scriptlets.erase(world.requested_scriptlets.begin());
            startNext(world, std::move(name));
        }
        return {};
    });
}

void stepDialogLine(state::World& world) {
    state::DialogBox& box = world.dialog_box;
    // A line without a positive total time is not timed here and stays until something else hides
    // it.
    if (world.dialog_text_shown == 0 || !(box.total_time > 0)) return;
    box.elapsed_time += kTickSeconds;
    // Pages beyond the time table last 0 s, so they pass on the next tick instead of reading
    // outside it.
    const float pageTime = box.current_page < state::kDialogPages ? box.page_times[box.current_page] : 0.0f;
    if (box.elapsed_time < pageTime) return;
    box.elapsed_time = 0;
    ++box.current_page;
    if (box.current_page >= box.page_count) world.dialog_text_shown = 0;
}

}  // namespace

// The cursor lives in the world, so each call resumes where the last one stopped. This relies on
// objects being added at the end: removing one below the cursor would make the scan skip another.
void scanNewActors(state::World& world) {
    const auto& objects = world.runtime->objects;
    while (world.actor_scan < objects.size()) {
        ScriptObject* object = objects[static_cast<std::size_t>(world.actor_scan)].get();
        // Stops rather than skips, so an object still without its record is looked at again next
        // time and the list keeps object order.
        if (object->engine == nullptr) return;
        if (object->engine->kind == state::ObjectKind::actor) {
            const Status added = withMemoryBoundary([&]() -> Status {
                world.actors.push_back(object);
                return {};
            });
            // The cursor has not moved yet, so an actor that could not be added is tried again by
            // the next scan.
            if (!added) return;
        }
        ++world.actor_scan;
    }
}

// Runs commands back to back within one tick until one sets a wait or the run ends.
Status advanceScriptlet(state::World& world) {
    state::ScriptletRun& run = world.scriptlet_run;
    if (waitHolds(world, run)) return {};
    run.wait = {};
    while (run.running != 0 && run.next < run.commandCount() && run.wait.kind == ScriptletWaitKind::none) {
        // Held here: a command may start another run, which drops the old one's commands.
        const std::shared_ptr<const data::Scriptlet> scriptlet = run.scriptlet;
        const data::ScriptletCommand& command = scriptlet->commands[static_cast<std::size_t>(run.next)];
        // Moved on before the command runs, because a command that starts another run replaces
        // this one in place, and a later step would skip the new run's first command.
        ++run.next;
        HV_TRY(runScriptletCommand(run, world, command));
        // Skipping drops each wait as soon as it is set, except one that holds forever.
        if (run.skip != 0 && run.wait.kind != ScriptletWaitKind::forever) run.wait = {};
    }
    // A wait set by the last command must finish first, so the run ends on a later tick in that
    // case.
    if (run.running != 0 && run.next >= run.commandCount() && run.wait.kind == ScriptletWaitKind::none)
        return endRun(world);
    return {};
}

Status worldTick(state::World& world) {
    ++world.tick;
    // The clamp lands exactly on the target instead of swinging around it; a full fade from 0 to 1
    // takes about ten ticks.
    if (world.fade_level < world.fade_target) world.fade_level = std::min(world.fade_level + 0.1f, world.fade_target);
    else if (world.fade_level > world.fade_target) world.fade_level = std::max(world.fade_level - 0.1f, world.fade_target);
    // Comes before the dialog timer, so a run waiting on a line whose last page ends this tick
    // goes on in the next one.
    if (world.scriptlet_run.running != 0) HV_TRY(advanceScriptlet(world));
    scanNewActors(world);
    stepDialogLine(world);
    return {};
}

void logWorldTickFailure(Error error) { logErrorf("world tick failed, game stopped: ", errorName(error)); }

}  // namespace halvren::world
