/*
 * Moves the world forward by one step. The clocks go first, then the battle or the running
 * scriptlet, then the level objects, and last the actors, the pending interaction and the timed
 * lists of sounds, texts and explosions. The World holds the state the steps share, so their order
 * decides whether a change shows in the same tick or the next. A running scriptlet holds the
 * battle back, and when it ends it hands the actors back and lets one waiting run take its place.
 * Steps that return a status end the tick when they fail, while sounds and explosions are best
 * effort.
 */
#include "world/tick/world_tick.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "app/config/tuning.h"
#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/program_random.h"
#include "base/text.h"
#include "battle/attack/attack_sequence.h"
#include "battle/state/battle_state.h"
#include "battle/turns/turn_machine.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/music_rows.h"
#include "rules/rows/scene_rows.h"
#include "rules/rows/ui_rows.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "world/interact/area_actions.h"
#include "world/interact/item_actions.h"
#include "world/tick/level_object_update.h"
#include "world/view/model_services.h"
#include "world/tick/effect_list.h"
#include "world/state/effects/text_effect.h"
#include "world/interact/dialog_box.h"
#include "world/tick/scriptlet_requests.h"
#include "world/tick/scriptlet_runner.h"
#include "world/tick/actor_anim.h"
#include "world/tick/actor_orders.h"
#include "world/tick/area_outline.h"
#include "world/objects/names.h"
#include "world/tick/placement.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptObject;
using state::ScriptletWaitKind;

// Added to the dialog page clock once per tick. Thirty ticks add up to 0.99999, so a page of 1.0 s
// turns on the thirty-first.
constexpr double kTickSeconds = 0.033333;

// An active object without an engine record counts as enabled, so a caller that needs the record
// must test for it as well.
bool enabled(const ScriptObject& object) {
    return object.active != 0 && (object.engine == nullptr || object.engine->disabled == 0);
}

// Rows that end a named looping animation of a named actor early in a named scene.
void trimRepeats(const state::ScriptletRun& run, ScriptObject& actor) {
    // Called at each look at an actor wait, so a matching order that was queued after the wait
    // began is shortened too. The playing animation and the queued ones are separate records, and
    // both need the change.
    if (actor.engine == nullptr) return;
    for (const rules::RepeatTrimRow& row : rules::extraRows<rules::RepeatTrimRow>()) {
        if (!text::equalsNoCase(row.scene, run.name) || !text::equalsNoCase(row.actor, actor.name)) continue;
        if (actor.engine->current_animation == row.anim) actor.engine->anim_repeats = 0;
        for (state::ActorOrder& order : actor.engine->order_queue)
            if (order.kind == state::ActorOrderKind::animation_ex && order.name == row.anim) order.repeats = 1;
    }
}

// Whether the wait still holds after this tick's look at it.
bool waitHolds(state::World& world, state::ScriptletRun& run) {
    // False lets advanceScriptlet clear the wait and go on with commands in the same tick. Several
    // kinds change the world while they are looked at, so this must run once per tick and not as a
    // mere query.
    state::ScriptletWait& wait = run.wait;
    switch (wait.kind) {
    case ScriptletWaitKind::none:
        return false;
    case ScriptletWaitKind::ticks:
        // A wait of 2 holds for two looks (2 to 1, 1 to 0) and lets go on the third.
        if (wait.ticks == 0) return false;
        --wait.ticks;
        return true;
    case ScriptletWaitKind::actor: {
        ScriptObject* actor = wait.object;
        if (actor == nullptr) return false;
        trimRepeats(run, *actor);
        // An actor that was switched off or has no record lets the wait go, since the script would
        // otherwise hang on somebody who can't finish any orders.
        if (!enabled(*actor) || actor->engine == nullptr) return false;
        return !isActorIdle(*actor->engine);
    }
    case ScriptletWaitKind::dialog_line:
        // stepDialogLine lowers this flag after its last page. That step comes later in the tick
        // than the scriptlet, so the wait sees the change one tick on.
        if (world.dialog_text_shown != 0) return true;
        world.dialog_line = {};
        return false;
    case ScriptletWaitKind::animation: {
        ScriptObject* object = wait.object;
        if (object == nullptr || !enabled(*object)) return false;
        // State values 1 and 3 hold the wait, and so does a move still under way. An object
        // without a state slot reads as 0 and doesn't hold it by its state.
        const std::int32_t now = script::valueAsInt(script::runtime::stateSlot(*object) != nullptr
                                                        ? script::runtime::stateSlot(*object)->value
                                                        : script::ScriptValue::ofInt(0));
        const bool moving = object->engine != nullptr && object->engine->aba_move.moving != 0;
        return now == 1 || now == 3 || moving;
    }
    case ScriptletWaitKind::forever:
        // The script can't get past this by itself, and the skip flag in advanceScriptlet leaves
        // this kind standing too.
        return true;
    case ScriptletWaitKind::panorama:
        // A height of 42 goes down by 2 per look and still holds at 0, so 21 looks hold and the
        // 22nd, at -2, ends the wait. The height is then set back from the tunable, ready for the
        // next panorama.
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
        // The last stretch is set directly, so the actor can't swing around the target. From 0 to
        // 25 with step 10 it goes 10, 20, and the third look puts it on 25 and ends the wait.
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
    // Reached only by a kind value outside the cases above, which counts as no wait.
    return false;
}

// A run that can't be started is logged and not reported to the caller, so a bad scene name
// doesn't end the world tick.
void startNext(state::World& world, std::string name) {
    const Status started = requestScriptlet(world, name);
    if (!started) logScriptletWarning(name, started.error());
}

Status endRun(state::World& world) {
    // What a script's author (and a driver of the window) waits on.
    logInfof("scene ", world.scriptlet_run.name, " ended (tick ", world.tick, ")");
    // Cleared before a follow-up is chosen below, because a queued run is moved into this same
    // record. The name had to be logged before this.
    world.scriptlet_run = {};
    world.auto_camera = 1;
    // Actors made by the run's last commands aren't listed yet. Without this scan they would miss
    // the idle orders below.
    scanNewActors(world);
    for (ScriptObject* actor : world.actors) {
        if (actor == nullptr || actor->engine == nullptr) continue;
        state::WorldObject& record = *actor->engine;
        if (record.kind != state::ObjectKind::actor || record.disabled != 0) continue;
        // Appended behind whatever the actor still has queued, so orders the scene left unfinished
        // stay ahead of these.
        HV_TRY(appendActorOrder(record.order_queue, state::ActorOrder::idle("")));
        HV_TRY(appendActorOrder(record.order_queue, state::ActorOrder::walkAnimation("", 0.0f, 0)));
        HV_TRY(appendActorOrder(record.order_queue, state::ActorOrder::idleDefer(1)));
    }
    world.zoom_reset = 1;
    world.camera_recentre = 1;
    // The request flag is used up here and turned into a resume flag, so one request gives one
    // resume.
    if (world.music_requested != 0) {
        world.music_requested = 0;
        world.level_music_resume = 1;
    }
    return withMemoryBoundary([&]() -> Status {
        // At most one follow-up starts per ended run: the ready-made queued run first, then the
        // addon's scriptlet, then the oldest requested name. The ones passed over stay where they
        // are until a later run ends.
        if (world.queued_run_present != 0) {
            world.scriptlet_run = std::move(world.queued_run);
            world.scriptlet_run.running = 1;
            world.queued_run = {};
            world.queued_run_present = 0;
        } else if (!world.addon_scriptlet.empty()) {
            std::string name = std::move(world.addon_scriptlet);
            world.addon_scriptlet.clear();
            // A name of one or two characters is used up without starting anything, and the
            // requested list isn't tried in its place during this call.
            if (name.size() > 2) startNext(world, std::move(name));
        } else if (!world.requested_scriptlets.empty()) {
            std::string name = std::move(world.requested_scriptlets.front());
            // Taken off the list before the start, so a name that fails doesn't stay at the front
            // and block those behind it.
            world.requested_scriptlets.erase(world.requested_scriptlets.begin());
            startNext(world, std::move(name));
        }
        return {};
    });
}

void stepDialogLine(state::World& world) {
    state::DialogBox& box = world.dialog_box;
    // Without a positive total time the line doesn't run on a clock and stays until something else
    // takes it down. The negated test sends a NaN the same way.
    if (world.dialog_text_shown == 0 || !(box.total_time > 0)) return;
    box.elapsed_time += kTickSeconds;
    // A page index past the array reads as time 0 instead of reading out of bounds, so such a page
    // is over at the next tick.
    const float pageTime = box.current_page < state::kDialogPages ? box.page_times[box.current_page] : 0.0f;
    if (box.elapsed_time < pageTime) return;
    // The clock restarts at 0 and the overshoot isn't carried over, so each page gets its full
    // time.
    box.elapsed_time = 0;
    ++box.current_page;
    // This also releases a scriptlet waiting on the dialog line.
    if (box.current_page >= box.page_count) world.dialog_text_shown = 0;
}

// Sound requests are best effort: a failed append drops the sound.
void requestSound(state::World& world, std::string_view name, float x, float y, bool positional) {
    (void)withMemoryBoundary([&]() -> Status {
        state::SoundRequest request;
        request.name = std::string(name);
        request.x = x;
        request.y = y;
        request.positional = positional ? 1 : 0;
        world.sound_queue.push_back(std::move(request));
        return {};
    });
}

void stepClocks(state::World& world) {
    // Counted before any other step, so everything in this tick, log lines included, sees the new
    // number.
    ++world.tick;
    ++programTick();
    // The level moves by at most 0.1 and stops on the target: from 0 to 0.25 it goes 0.1, 0.2,
    // 0.25.
    if (world.fade_level < world.fade_target) world.fade_level = std::min(world.fade_level + 0.1f, world.fade_target);
    else if (world.fade_level > world.fade_target) world.fade_level = std::max(world.fade_level - 0.1f, world.fade_target);
}

// Ended effects leave the list, the others keep their order.
void stepTextEffects(std::vector<state::TextEffect>& effects) {
    // stepTextEffect both ages the effect and says whether it lives on, so it must be called
    // exactly once per effect and tick.
    std::erase_if(effects, [](state::TextEffect& effect) { return !state::stepTextEffect(effect); });
}

// The view points into the object's own name, so it must not outlive the object.
std::string_view sourceName(const ScriptObject* source) {
    return source != nullptr ? std::string_view(source->name) : std::string_view();
}

void stepBattleSound(state::World& world, battle::state::BattleState& battle) {
    battle::state::PendingBattleSound& sound = battle.pending_sound;
    if (!sound.present) return;
    // A countdown of 2 uses up two battle ticks and the sound goes out on the third. There is a
    // single slot, and it is emptied once the request is made.
    if (sound.countdown > 0) {
        --sound.countdown;
        return;
    }
    requestSound(world, sound.name, 0.0f, 0.0f, false);
    sound = {};
}

// A burning tile keeps its seed, a new fire draws one, elsewhere the seed is 0.
void stepFlickerSeeds(battle::state::BattleState& battle) {
    const std::uint32_t width = battle.grid.width, height = battle.grid.height;
    for (std::uint32_t r = 0; r < battle::state::kFlickerSide; ++r)
        for (std::uint32_t c = 0; c < battle::state::kFlickerSide; ++c) {
            std::uint8_t& seed = battle.flicker_seeds[r * battle::state::kFlickerSide + c];
            // The fire list is laid out by the grid's width and the seeds by the fixed side. With
            // width 10, row 2 and column 3 make tile 23.
            const std::size_t tile = static_cast<std::size_t>(r) * width + c;
            // The column test is needed besides the size test: with width 10, column 12 of row 0
            // would otherwise read tile 12, which is row 1, column 2.
            const bool burning = c < width && r < height && tile < battle.fireTurns.size() && battle.fireTurns[tile] != 0;
            // Since 0 stands for no seed, the draw is shifted by one: a draw of 62 gives 1 and a
            // draw of 61 gives 31. A burning tile therefore isn't drawn again next tick.
            if (!burning) seed = 0;
            else if (seed == 0) seed = static_cast<std::uint8_t>(1 + programRandomDraw() % 31);
        }
}

// Has the shape of BlastStrike so that stepBattle can hand it to stepDelayedBlasts, which has
// filled in the battle's credited record by the time this runs.
Status strikeWithBlast(battle::state::BattleState& battle, state::World& world, const battle::state::DelayedBlast& blast) {
    const battle::state::AimTile aim{blast.aim_x, blast.aim_y, 0, 100};
    return battle::performAttack(battle, world, blast.attacker, blast.source, aim, nullptr, false);
}

}  // namespace

void pumpBattlePopups(state::World& world) { world.popup_showing = 0; }

namespace {

Status stepBattle(state::World& world, battle::state::BattleState& battle) {
    // While a popup shows, only the floating texts age. The pending sound, the turns, the fire
    // seeds and the blast countdowns all stand still.
    if (world.popup_showing != 0) {
        stepTextEffects(battle.text_effects);
        return {};
    }
    stepBattleSound(world, battle);
    HV_TRY(battle::tickBattle(battle, world));
    stepFlickerSeeds(battle);
    // Comes after the battle's own tick, so a blast queued there gets its first countdown at once,
    // and one queued with countdown 1 goes off in the same tick.
    return stepDelayedBlasts(battle, world, &strikeWithBlast);
}

Status stepGameOver(state::World& world) {
    if (world.game_over.on == 0) return {};
    ++world.game_over.ticks;
    // Tests for exactly 90, three seconds at 30 ticks a second, so the track is queued once
    // although the counter runs on.
    if (world.game_over.ticks != 90) return {};
    const rules::ExeMusicRow* row = rules::currentExtraRow<rules::ExeMusicRow>();
    const std::string_view track = row != nullptr && !row->gameOver.empty() ? row->gameOver : std::string_view("gameover");
    return withMemoryBoundary([&]() -> Status {
        world.music_queue.push_back({std::string(track), 1});
        return {};
    });
}

bool isRegisteredActor(const ScriptObject* object) {
    return object != nullptr && object->engine != nullptr && object->engine->kind == state::ObjectKind::actor &&
           enabled(*object);
}

void stepVibrato(state::World& world) {
    for (ScriptObject* actor : world.actors) {
        if (!isRegisteredActor(actor)) continue;
        state::WorldObject& record = *actor->engine;
        if (record.bob_amplitude == 0.0f) continue;  // NaN goes on
        // The phase is used before it moves on: amplitude 2, phase 0 and speed 0.5 give 0 first
        // and about 0.96 next. An amplitude of zero skips the actor and leaves its last offset as
        // it is.
        record.model_offsets[2] = record.bob_amplitude * std::sin(record.vibrato_phase);
        record.vibrato_phase += record.bob_speed;
    }
}

// The carrier's model size, 24 without a model cache or a sized model.
float carrierSize(const state::World& world, ScriptObject& carrier) {
    const data::Model* model = actorModel(world, carrier);
    return model != nullptr ? modelSize(*model) : 24.0f;
}

float angleVariable(ScriptObject& object) {
    const script::runtime::VarSlot* slot = script::runtime::angleSlot(object);
    return slot != nullptr ? script::runtime::valueAsFloat(slot->value) : 0.0f;
}

// Places each carried actor from its carrier's present position. With a chain of carriers the list
// order counts: a rider listed before its carrier uses the place the carrier had before this pass.
void stepAttachments(state::World& world) {
    for (ScriptObject* actor : world.actors) {
        if (!isRegisteredActor(actor)) continue;
        state::WorldObject& record = *actor->engine;
        ScriptObject* carrier = record.carrier_link.carrier;
        if (carrier == nullptr) continue;
        const float s = levelActorScale(world) * carrierSize(world, *carrier);
        const float facing = carrier->engine != nullptr ? carrier->engine->angle : 0.0f;
        const float theta = facing + angleVariable(*carrier);
        // The quarter turn makes the offsets relative to the carrier's heading. For theta of a
        // quarter turn, phi is 0, and with s = 2, offsets 3, 5, 1 and a carrier at (10, 20, 0) the
        // actor lands on (16, 22, 10).
        const float phi = theta - std::numbers::pi_v<float> / 2.0f;
        const script::runtime::Point3 at = script::runtime::positionOf(*carrier);
        const float a = record.attach_offsets[0], b = record.attach_offsets[1], c = record.attach_offsets[2];
        const float cp = std::cos(phi), sp = std::sin(phi);
        script::runtime::setPosition(*actor, {at.x + s * a * cp - s * c * sp, at.y + s * a * sp + s * c * cp, at.z + s * b});
        setAngleValue(*actor, theta + record.attach_angle);
        // Replaces all the rider's offsets, including what stepVibrato has just written, so a
        // rider bobs with its carrier in the same tick.
        if (carrier->engine != nullptr) record.model_offsets = carrier->engine->model_offsets;
    }
}

// A missing object or record counts as idle, so nothing waits forever for a hero who is gone.
bool idleOrGone(const ScriptObject* object) {
    return object == nullptr || object->engine == nullptr || isActorIdle(*object->engine);
}

// Lets go of the hero only when nothing started by the action is still open. It runs before
// carryOutInteraction, so a hero set there is kept at least until the next tick.
void releaseActingHero(state::World& world) {
    if (world.acting_hero == nullptr || !idleOrGone(world.acting_hero)) return;
    if (world.loot_screen.open != 0 || world.safe_target != nullptr || world.box_opening_pending != 0) return;
    if (world.scriptlet_run.running != 0 || !world.requested_scriptlets.empty()) return;
    world.acting_hero = nullptr;
}

Status openExamineScreen(state::World& world, ScriptObject* target, ScriptObject* hero) {
    world.examine_screen.open = 1;
    world.examine_screen.target = target;
    world.examine_screen.hero = hero;
    // Worked out once, on opening, and kept with the screen.
    HV_TRY_ASSIGN(world.examine_screen.accepted, acceptedUseItems(world, target, hero));
    return {};
}

// The item must not be null; carryOutInteraction checks it. The general hooks come first and may
// settle the use alone, even without a target. Otherwise the target's own UseItem gets the names,
// and then its trait method gets references.
Status useItemOn(state::World& world, ScriptObject* hero, ScriptObject* item, ScriptObject* target) {
    HV_TRY_ASSIGN(const bool handled, runItemUseHooks(world, hero, item, target));
    if (handled || target == nullptr) return {};
    script::runtime::ScriptRuntime& runtime = *world.runtime;
    const script::ScriptValue names[] = {script::ScriptValue::ofString(item->name),
                                         script::ScriptValue::ofString(hero != nullptr ? std::string_view(hero->name)
                                                                                       : std::string_view())};
    HV_TRY(script::runtime::callObjectFunction(runtime, *target, "UseItem", names, 2));
    static script::runtime::TraitHookCache onUseItem;
    script::ScriptValue args[] = {script::runtime::referenceTo(*item),
                                  hero != nullptr ? script::runtime::referenceTo(*hero) : script::ScriptValue{}};
    ScriptObject* hosts[] = {target};
    HV_TRY(script::runtime::callTraitMethod(runtime, hosts, 1, script::runtime::hookMethod(onUseItem, "Area.OnUseItem"),
                                            args, 2));
    return {};
}

bool isItemOrWeapon(const ScriptObject* object) {
    return object != nullptr && object->engine != nullptr &&
           (object->engine->kind == state::ObjectKind::item || object->engine->kind == state::ObjectKind::weapon);
}

Status carryOutInteraction(state::World& world) {
    state::PendingInteraction& pending = world.pending_interaction;
    // Bit 0 marks a request. It waits here, tick after tick, until its hero is idle.
    if ((pending.present & 1u) == 0 || !idleOrGone(pending.hero)) return {};
    // Copied and cleared before anything runs, because the scripts called below may ask for a new
    // interaction, which a later clearing would wipe out.
    const state::PendingInteraction taken = pending;
    pending = {};
    // The request is already cleared, so one that comes due during a scriptlet is dropped and not
    // put off.
    if (world.scriptlet_run.running != 0) return {};
    ScriptObject* hero = taken.hero;
    ScriptObject* target = taken.target;
    world.last_action_hero = hero != nullptr ? std::string(hero->name) : std::string();
    if (taken.kind != state::kExamineInteraction && taken.kind != state::kLevelExitInteraction) world.acting_hero = hero;
    // Tested before the target, because an item's use hooks also run when there is no target.
    if (taken.item != nullptr) return useItemOn(world, hero, taken.item, target);
    if (target == nullptr) return {};
    if (taken.kind == state::kExamineInteraction) return openExamineScreen(world, target, hero);
    if (taken.kind == state::kLevelExitInteraction) {
        HV_TRY(script::runtime::callObjectFunction(*world.runtime, *target, "LevelSwitch", nullptr, 0));
        return callAreaOnExit(world, target);
    }
    // Only the default action 0 can turn into the examine screen; an explicit action goes on to
    // the steps below.
    if (taken.action == 0 && world.play_screens != 0 && opensExamineScreen(target))
        return openExamineScreen(world, target, hero);
    if (isItemOrWeapon(target)) return takeItem(world, target, hero);
    return runAreaAction(world, target, hero, taken.action);
}

void stepItemAnimations(state::World& world) {
    // scanNewActors registers actors only, so items and weapons have to be looked up among all the
    // runtime's objects.
    for (const auto& owned : world.runtime->objects) {
        ScriptObject* object = owned.get();
        if (!isItemOrWeapon(object) || !enabled(*object)) continue;
        if (!object->engine->current_animation.empty()) object->engine->anim_clock += 1.0f;
    }
}

void stepDelayedSounds(state::World& world) {
    // A sound that finds no room is dropped with its record.
    std::erase_if(world.delayed_sounds, [&](state::DelayedSound& sound) {
        // A countdown of 3 is passed over by three looks and the sound is requested at the fourth.
        if (sound.countdown > 0) {
            --sound.countdown;
            return false;
        }
        requestSound(world, sound.name, sound.x, sound.y, sound.positional != 0);
        return true;
    });
}

bool projectileInFlight(const state::World& world, std::uint32_t id) {
    // An id with no projectile left counts as landed, so an explosion isn't stuck when its
    // projectile has already been removed.
    return std::any_of(world.projectiles.begin(), world.projectiles.end(), [&](const state::Projectile& p) {
        return p.id == id && p.arrived == 0 && p.resting == 0;
    });
}

std::string_view explosionSound() {
    const rules::UiSoundsRow* row = rules::currentExtraRow<rules::UiSoundsRow>();
    return row != nullptr && !row->explosion.empty() ? row->explosion : std::string_view("granat");
}

// Effects are best effort: an explosion that finds no room is not drawn.
void stepPendingExplosions(state::World& world) {
    for (std::size_t i = 0; i < world.pending_explosions.size();) {
        // A copy, since the record is erased before its position is used. After the erase the next
        // record sits at the same index, so i moves on only past those still waiting.
        const state::PendingExplosion pending = world.pending_explosions[i];
        if (projectileInFlight(world, pending.id)) {
            ++i;
            continue;
        }
        world.pending_explosions.erase(world.pending_explosions.begin() + static_cast<std::ptrdiff_t>(i));
        spawnExplosion(world, {pending.x, pending.y, pending.z});
        const state::Vec2 at = state::projectToBackground(world.projection, {pending.x, pending.y, pending.z});
        requestSound(world, explosionSound(), at.x, at.y, true);
    }
}

Status cacheHookAnswers(state::World& world) {
    script::runtime::ScriptRuntime& runtime = *world.runtime;
    // Objects made by a hook are visited too.
    for (std::size_t i = 0; i < runtime.objects.size(); ++i) {
        ScriptObject* object = runtime.objects[i].get();
        if (!isRegisteredActor(object)) continue;
        HV_TRY_ASSIGN(const bool canPush, script::runtime::fighterCanPush(runtime, *object));
        // Both answers are stored on the record so they can be read without running a script. This
        // is the tick's last step, so they reflect what the tick has changed.
        object->engine->can_push = canPush ? 1 : 0;
        object->engine->can_select = script::runtime::heroCanSelect(runtime, *object) ? 1 : 0;
    }
    return {};
}

}  // namespace

void scanNewActors(state::World& world) {
    const auto& objects = world.runtime->objects;
    // The cursor persists between calls, so a finished object isn't listed twice. That holds only
    // while new objects are added at the end and earlier ones keep their places.
    while (world.actor_scan < objects.size()) {
        ScriptObject* object = objects[static_cast<std::size_t>(world.actor_scan)].get();
        if (object->engine == nullptr) return;
        if (object->engine->kind == state::ObjectKind::actor) {
            const Status added = withMemoryBoundary([&]() -> Status {
                world.actors.push_back(object);
                return {};
            });
            // The cursor hasn't moved yet, so an actor that couldn't be listed is tried again at
            // the next scan.
            if (!added) return;
        }
        ++world.actor_scan;
    }
}

Status advanceScriptlet(state::World& world) {
    // A reference to the world's own record, so when a command starts another run, the loop below
    // goes on with that one.
    state::ScriptletRun& run = world.scriptlet_run;
    if (waitHolds(world, run)) return {};
    run.wait = {};
    while (run.running != 0 && run.next < run.commandCount() && run.wait.kind == ScriptletWaitKind::none) {
        // Held here: a command may start another run, which drops the old one's commands.
        const std::shared_ptr<const data::Scriptlet> scriptlet = run.scriptlet;
        const data::ScriptletCommand& command = scriptlet->commands[static_cast<std::size_t>(run.next)];
        // Moved on before the command runs, so a command that changes the position or replaces the
        // run isn't disturbed by a later increment.
        ++run.next;
        HV_TRY(runScriptletCommand(run, world, command));
        // While skipping, the waits that commands set are dropped at once, so the rest of the
        // scene runs through in one tick. A forever wait still stops it.
        if (run.skip != 0 && run.wait.kind != ScriptletWaitKind::forever) run.wait = {};
    }
    // A wait set by the last command keeps the run alive, and it ends only once that wait has let
    // go.
    if (run.running != 0 && run.next >= run.commandCount() && run.wait.kind == ScriptletWaitKind::none)
        return endRun(world);
    return {};
}

Status worldTick(state::World& world) {
    stepClocks(world);
    if (world.inBattle && world.battle != nullptr && world.scriptlet_run.running == 0)
        HV_TRY(stepBattle(world, *world.battle));
    // Tested again after the battle step, so a scriptlet started there gets its first commands in
    // this same tick.
    if (world.scriptlet_run.running != 0) HV_TRY(advanceScriptlet(world));
    HV_TRY(stepGameOver(world));
    HV_TRY(updateLevelObjects(world));
    // Without a script runtime there are no objects to go over, so the tick ends after the level
    // objects.
    if (!world.runtime) return {};
    scanNewActors(world);
    stepVibrato(world);
    scanNewActors(world);
    stepAttachments(world);
    releaseActingHero(world);
    HV_TRY(carryOutInteraction(world));
    stepItemAnimations(world);
    stepDialogLine(world);
    stepDelayedSounds(world);
    stepTextEffects(world.combat_texts);
    stepPendingExplosions(world);
    return cacheHookAnswers(world);
}

Status stepDelayedBlasts(battle::state::BattleState& battle, state::World& world, BlastStrike strike) {
    auto& blasts = battle.delayed_blasts;
    std::size_t i = 0;
    while (i < blasts.size()) {
        // A record at 1 or below goes off: one left at 0 would never fire.
        if (blasts[i].countdown-- > 1) {
            ++i;
            continue;
        }
        // Copied because the record leaves the list before the strike, and the strike may add to
        // the list and move its contents.
        const battle::state::DelayedBlast fired = blasts[i];
        blasts.erase(blasts.begin() + static_cast<std::ptrdiff_t>(i));
        if (battle.log) battle.log->line("  tick ", std::to_string(world.tick), ": blast ", sourceName(fired.source));
        // The 5 points are added for the blast going off, before the strike and whatever it hits,
        // and only for an owner on the heroes' side. The bounds test comes first because the owner
        // is used as an index.
        if ((fired.credit & 1u) != 0 && fired.owner < battle.fighters.size() &&
            battle.fighters[fired.owner].side == battle::state::kHeroSide)
            battle.fighters[fired.owner].pending_exp += 5;
        battle.credited = {fired.owner, static_cast<std::uint8_t>(fired.credit & 1u), 0};
        const Status struck = strike(battle, world, fired);
        // Cleared before the result is looked at, so a failed strike doesn't leave its credit
        // behind for later damage.
        battle.credited = {};
        // The pass then resumes at the first key not above the fired one, which relies on keys
        // falling along the list. With keys 9, 7, 4, if 7 fires and its strike inserts 8, the list
        // is 9, 8, 4 and the pass goes on at 4.
        if (!struck) return struck;
        // Records a strike queued with a greater key wait for the next tick.
        i = static_cast<std::size_t>(
            std::find_if(blasts.begin(), blasts.end(),
                         [&](const battle::state::DelayedBlast& b) { return b.order_key <= fired.order_key; }) -
            blasts.begin());
    }
    return {};
}

void logWorldTickFailure(Error error) { logErrorf("world tick failed, game stopped: ", errorName(error)); }

}  // namespace halvren::world
