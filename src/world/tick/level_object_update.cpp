/*
 * Runs one tick of a level's objects. updateLevelObjects steps a waiting box opening and the world
 * effects, then walks the object list: animations step their frames, actors go through a fixed
 * chain from animation to orders, and scripts get their update calls. Areas are compared with the
 * heroes' positions only after that walk, and only if an enabled area listens. Scripts run in the
 * middle of the pass and may add objects or queue new requests, so pending requests are taken out
 * of their records before scripts run. An error Status ends the pass early, while a sound that
 * cannot be queued is just dropped.
 */
#include "world/tick/level_object_update.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/program_random.h"
#include "base/text.h"
#include "battle/state/battle_state.h"
#include "classic/class_loading.h"
#include "core/abilities/ability_components.h"
#include "core/abilities/fighter_setup.h"
#include "core/blocks/block_apply.h"
#include "core/blocks/block_lookup.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/ui_rows.h"
#include "rules/rules.h"
#include "script/parser.h"
#include "script/registry.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "world/tick/actor_anim.h"
#include "world/tick/actor_orders.h"
#include "world/interact/area_actions.h"
#include "world/tick/area_outline.h"
#include "world/objects/block_appliers.h"
#include "world/objects/block_objects.h"
#include "world/tick/effect_ageing.h"
#include "world/levels/level_setup.h"
#include "world/view/model_services.h"
#include "world/tick/placement.h"
#include "world/objects/rule_components.h"
#include "world/state/effects/recorded_effects.h"
#include "world/objects/world_objects.h"

namespace halvren::world {

namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;
using script::runtime::TraitHookCache;
using script::runtime::VarSlot;

// Objects made during the pass past this many wait for the next tick.
constexpr std::size_t kAddedObjectCap = 4096;

// Shared by the whole file and filled by lookUpHooks. The first five are used to call trait
// methods; enterBit and leaveBit give bit numbers in an object's methodSet.
TraitHookCache onCreate, onUpdate, onNode, onEnter, onLeave, enterBit, leaveBit;

// An object without an engine record has no disabled flag, so `active` alone decides.
bool enabled(const ScriptObject& object) {
    return object.active != 0 && (object.engine == nullptr || object.engine->disabled == 0);
}

// The level's sprite cache answers the frame count, asking the data source once per name.
std::uint32_t spriteFrames(state::World& world, std::string_view sprite) { return levelSpriteId(world, sprite); }

// The int reading of a variable; 0 when missing.
std::int32_t intOf(const VarSlot* slot) { return slot != nullptr ? script::valueAsInt(slot->value) : 0; }

// Keeps the variable's declared kind: 3 is stored as 3 in an int and as 3.0 in a float. A missing
// variable, or one of another kind, is left alone, so callers need not check first.
void writeInt(VarSlot* slot, std::int32_t value) {
    if (slot == nullptr) return;
    if (slot->kind == script::VarKind::int_) slot->value = ScriptValue::ofInt(value);
    else if (slot->kind == script::VarKind::float_) slot->value = ScriptValue::ofFloat(static_cast<float>(value));
}

VarSlot* oneShotSlot(ScriptObject& object) {
    static script::runtime::VarNameCache name;
    return script::runtime::cachedObjectVariable(object, name, "one_shot");
}

VarSlot* hpSlot(ScriptObject& object) {
    static script::runtime::VarNameCache name;
    return script::runtime::cachedObjectVariable(object, name, "hp");
}

// The frame timer's whole frames this tick.
std::int32_t advanceFrameTimer(state::WorldObject& record, ScriptObject& object) {
    // The timer counts thirtieths of a frame. At 12 frames per second it reads 12, 24, then 36,
    // which gives one frame and keeps 6; at 60 each tick gives two. Keeping the remainder makes
    // uneven rates come out right over time, and negative rates count as 0.
    const std::int64_t fps = std::max(script::runtime::framesPerSecondValue(object), 0);
    const std::uint64_t timer = record.frame_timer + static_cast<std::uint64_t>(fps);
    record.frame_timer = static_cast<std::uint32_t>(timer % 30);
    return static_cast<std::int32_t>(std::min<std::uint64_t>(timer / 30, 0x7FFFFFFF));
}

void stepBitmapAnim(state::World& world, ScriptObject& object, state::WorldObject& record) {
    const std::uint32_t n = spriteFrames(world, spriteValue(object));
    std::int64_t frame = static_cast<std::int64_t>(frameValue(object)) + advanceFrameTimer(record, object);
    // Wraps in both directions: with 8 frames, 9 becomes 1 and -3 becomes 5. The second remainder
    // is needed because % keeps the sign of a negative frame. Without a frame count the number
    // runs on unwrapped and is only clamped to the int range.
    if (n > 0) frame = ((frame % n) + n) % n;
    writeInt(frameSlot(object), static_cast<std::int32_t>(std::clamp<std::int64_t>(frame, INT32_MIN, INT32_MAX)));
}

// Writes the position for the current progress first and advances afterwards. Going from 0 to 100
// with a step of 0.25 and progress 0, the ticks leave 0, 25, 50 and then 100, since the last
// tick's 75 is replaced by the end point.
void stepAbaMove(ScriptObject& object, state::AbaMove& move) {
    if (move.moving == 0) return;
    const auto along = [&](std::int32_t from, std::int32_t to) {
        const float v = static_cast<float>(from) + static_cast<float>(to - from) * move.progress;
        return script::floatAsInt(v);
    };
    writeInt(script::runtime::posXSlot(object), along(move.from_x, move.to_x));
    writeInt(script::runtime::posYSlot(object), along(move.from_y, move.to_y));
    move.progress += move.step;
    // The end point is written from the integers themselves, so no rounding of the float progress
    // is left in the final position.
    if (move.progress >= 1.0f) {
        writeInt(script::runtime::posXSlot(object), move.to_x);
        writeInt(script::runtime::posYSlot(object), move.to_y);
        move.moving = 0;
    }
}

// Works as a small state machine: 0 rests on the first frame, 1 plays forward, 2 rests on the last
// frame and 3 plays back to 0. The move is stepped before the frame count is looked at, so an
// object with no frames still moves.
void stepActiveAnim(state::World& world, ScriptObject& object, state::WorldObject& record) {
    stepAbaMove(object, record.aba_move);
    const std::int32_t n = static_cast<std::int32_t>(std::min<std::uint32_t>(spriteFrames(world, spriteValue(object)), INT32_MAX));
    VarSlot* frameVar = frameSlot(object);
    if (n == 0) {
        writeInt(frameVar, 0);
        return;
    }
    VarSlot* stateVar = script::runtime::stateSlot(object);
    std::int32_t frame = frameValue(object);
    // A missing state variable reads as 0, which holds the object on frame 0.
    std::int32_t state = intOf(stateVar);
    switch (state) {
    case 0: frame = 0; break;
    case 1: {
        frame = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{frame} + advanceFrameTimer(record, object), INT32_MAX));
        const VarSlot* oneShot = oneShotSlot(object);
        // With 5 frames, a one-shot object stays in state 1 while it shows frame 4 and returns to
        // state 0 once the count reaches 5. The others stop as soon as they reach frame 4 and go
        // to state 2.
        if (oneShot != nullptr && script::valueAsInt(oneShot->value) != 0) {
            if (frame >= n) state = 0, frame = 0;
        } else if (frame >= n - 1) {
            frame = n - 1;
            state = 2;
        }
        break;
    }
    case 2: frame = n - 1; break;
    case 3:
        // The sums here and in state 1 are made in 64 bits, because a large frame value plus or
        // minus the timer's frames could overflow an int.
        frame = static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{frame} - advanceFrameTimer(record, object), INT32_MIN));
        if (frame < 1) state = 0, frame = 0;
        break;
    default: break;
    }
    writeInt(stateVar, state);
    writeInt(frameVar, frame);
}

// The slot that holds this very object decides. A fighter marked as gone is not frozen, even with
// freeze turns left.
bool frozenInBattle(const state::World& world, const ScriptObject& actor) {
    if (!world.inBattle || world.battle == nullptr) return false;
    for (const battle::state::FighterSlot& slot : world.battle->fighters)
        if (slot.object == &actor) return slot.freezeTurns > 0 && !slot.gone;
    return false;
}

// A clip mark whose file stem equals this name, ignoring case, stands for silence; soundFrame can
// pick it and then requests nothing.
std::string_view silenceName() {
    const rules::UiSoundsRow* row = rules::currentExtraRow<rules::UiSoundsRow>();
    return row != nullptr && !row->silence.empty() ? row->silence : std::string_view("silents");
}

// The file name without folders and extension.
std::string_view soundStem(std::string_view name) {
    // Both kinds of slash end a folder and only the last dot starts the extension:
    // "a/b\hit.one.wav" gives "hit.one".
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

// Sound requests are best effort: a failed append drops the sound.
void requestSoundAt(state::World& world, ScriptObject& at, std::string_view name) {
    const state::Vec2 screen = screenPosOf(world, at);
    (void)withMemoryBoundary([&]() -> Status {
        world.sound_queue.push_back({std::string(name), screen.x, screen.y, 1, 0});
        return {};
    });
}

void soundFrame(state::World& world, ScriptObject& actor, const data::ModelClip& clip, std::uint32_t frame) {
    const state::WorldObject& record = *actor.engine;
    // With `hold` set the frame is mirrored within the clip: in a clip from 10 to 20, frame 12
    // looks up the marks of frame 18.
    if (record.hold != 0) frame = clip.firstFrame + clip.lastFrame - frame;
    std::uint32_t count = 0;
    for (const data::ModelClipMark& mark : clip.marks)
        if (static_cast<std::int64_t>(mark.value) == frame) ++count;
    if (count == 0) return;
    // Several marks on one frame are alternatives, and one is picked with equal chance. Silent
    // marks are counted too, so they lower the chance of a sound. Frames without marks return
    // above and use no draw.
    std::uint32_t pick = static_cast<std::uint32_t>(programRandomDraw()) % count;
    for (const data::ModelClipMark& mark : clip.marks) {
        if (static_cast<std::int64_t>(mark.value) != frame) continue;
        // `pick` counts down over the matching marks only and is below `count`, so one of them is
        // reached and the function returns there.
        if (pick-- != 0) continue;
        const std::string_view stem = soundStem(mark.name);
        if (!text::equalsNoCase(stem, silenceName())) requestSoundAt(world, actor, stem);
        return;
    }
}

// An end before the start means that the clip has looped in between. In a clip from 10 to 20,
// going from 19 to 11 sounds 19, 20, 10 and 11.
void soundFrames(state::World& world, ScriptObject& actor, const data::ModelClip& clip, std::uint32_t from, std::uint32_t to) {
    if (to >= from) {
        for (std::uint32_t f = from; f <= to; ++f) soundFrame(world, actor, clip, f);
        return;
    }
    for (std::uint32_t f = from; f <= clip.lastFrame; ++f) soundFrame(world, actor, clip, f);
    for (std::uint32_t f = clip.firstFrame; f <= to; ++f) soundFrame(world, actor, clip, f);
}

Status recordSounded(state::WorldObject& record, std::string_view name, std::int32_t frame) {
    return withMemoryBoundary([&]() -> Status {
        // The copy of the name may fail, so it comes first; the frame number then changes only
        // together with the name.
        record.last_sounded_animation.assign(name);
        record.last_sounded_frame = frame;
        return {};
    });
}

// Sounds the frames passed since the last call, not just the current one, so marks are not missed
// when a tick advances by several frames. The name and frame of the last sounded animation in the
// record carry this from tick to tick.
Status playClipSounds(state::World& world, ScriptObject& actor, const data::Model& model) {
    state::WorldObject& record = *actor.engine;
    const data::ModelClip* clip = findModelClip(model, record.current_animation);
    if (clip == nullptr) {
        // Forgetting the name makes the next clip that is found count as new, so it sounds from
        // its first frame.
        record.last_sounded_animation.clear();
        return {};
    }
    if (clip->marks.empty()) return recordSounded(record, record.current_animation, record.last_sounded_frame);
    // Nothing is recorded while frozen or crossfading, so the next call picks up from the last
    // frame that was sounded.
    if (record.frozen != 0 || record.crossfade_ticks != 0) return {};
    const std::uint32_t first = clip->firstFrame, last = std::max(clip->lastFrame, clip->firstFrame);
    const float time = std::max(record.anim_clock, 0.0f);
    // Converting a float that does not fit 64 bits is undefined, so values from 1.8e19 up, and
    // NaN, which fails the comparison, become 0.
    const std::uint64_t t = time < 1.8e19f ? static_cast<std::uint64_t>(time) : 0;
    const std::uint64_t span = last - first;
    // In a clip from 10 to 19 with the clock at 12, a looping animation is at 10 + 12 % 10 = 12,
    // and one that plays once stays on 19.
    const std::uint32_t frame = first + static_cast<std::uint32_t>(record.anim_loops != 0 ? t % (span + 1) : std::min(t, span));
    // A restart notes the current frame as already sounded without playing its marks; the next
    // call goes on from there.
    if (record.anim_restarted != 0) {
        record.sound_pending = 0;
        return recordSounded(record, record.current_animation, static_cast<std::int32_t>(frame));
    }
    // A new clip, or the same clip with `sound_pending` set, sounds everything from its first
    // frame up to the current one.
    std::uint32_t from = first;
    if (text::equalsNoCase(record.current_animation, record.last_sounded_animation)) {
        if (record.sound_pending != 0) {
            record.sound_pending = 0;
        } else {
            if (static_cast<std::int64_t>(frame) == record.last_sounded_frame) return {};
            const std::int64_t after = std::int64_t{record.last_sounded_frame} + 1;
            // After frame 14, with the clip now on 17, this starts at 15. After the clip's last
            // frame it starts over at the first, and a frame below the clip is raised to the
            // first.
            from = after > last ? first : static_cast<std::uint32_t>(std::max<std::int64_t>(after, first));
        }
    } else {
        record.sound_pending = 0;
    }
    soundFrames(world, actor, *clip, from, frame);
    return recordSounded(record, record.current_animation, static_cast<std::int32_t>(frame));
}

float angleOf(ScriptObject& object) {
    const VarSlot* slot = script::runtime::angleSlot(object);
    return slot != nullptr ? script::runtime::valueAsFloat(slot->value) : 0.0f;
}

void stepLift(state::World& world, ScriptObject& actor, const data::Model* model) {
    state::Lift& lift = actor.engine->lift;
    if (lift.lifting == 0) return;
    // The clock is used up before the drop begins: at 3, three ticks count it down and the fourth
    // sets `dropping`, which lowers the blend in that same tick.
    if (lift.drop != 0) {
        if (lift.drop_clock > 0) --lift.drop_clock;
        else lift.dropping = 1;
    }
    lift.blend = std::clamp(lift.blend + (lift.dropping != 0 ? -0.1f : 0.1f), 0.0f, 1.0f);
    ScriptObject* held = lift.held;
    // The clamp yields exactly 0, so the equality test is reliable. The carried object then gets
    // its own place and, unless dead, its idle animation back; clearing the lift also lets go of
    // the pointer to it.
    if (lift.dropping != 0 && lift.blend == 0.0f) {
        if (held != nullptr && held->engine != nullptr) {
            held->engine->model_offsets = {};
            held->engine->idle_override.clear();
            if (held->engine->dead == 0) startIdleAnim(world, *held);
        }
        lift = {};
        return;
    }
    // Checked only after the blend has moved, so a lift still runs to its end while the model or
    // the carried object is missing.
    if (model == nullptr || held == nullptr) return;
    const std::uint32_t frame = modelClipFrame(*actor.engine, *model);
    const std::optional<std::array<float, 3>> p = data::modelPointNamed(*model, frame, lift.point);
    if (!p) return;
    // The base transform: the model's base rotation (rows) and its offset.
    const std::array<float, 9>& m = model->baseRotation;
    const std::array<float, 3>& o = model->offset;
    const auto row = [&](int r) { return m[3 * r] * (*p)[0] + m[3 * r + 1] * (*p)[1] + m[3 * r + 2] * (*p)[2] + o[r]; };
    // The second row becomes height in the world, while the first and third lie in the ground
    // plane and are turned by theta below.
    const float u = row(0), h = row(1), w = row(2);
    const float s = actor.engine->scale * levelActorScale(world) * modelSize(*model);
    // A quarter turn is taken off the actor's angle: at a combined angle of pi/2 theta is 0, and u
    // and w fall straight on the world's x and y.
    const float theta = actor.engine->angle + angleOf(actor) - std::numbers::pi_v<float> / 2.0f;
    const script::runtime::Point3 at = script::runtime::positionOf(actor);
    const float c = std::cos(theta), n = std::sin(theta);
    const float X = at.x + c * s * u - n * s * w, Y = at.y + n * s * u + c * s * w, Z = at.z + s * h;
    // The offset is measured from the carried object's own position and scaled by the blend: at
    // 0.5 the object is drawn halfway between its place and the carrying point raised by
    // lift.height, so it glides in both directions.
    const script::runtime::Point3 hp = script::runtime::positionOf(*held);
    if (held->engine != nullptr)
        held->engine->model_offsets = {(X - hp.x) * lift.blend, (Y - hp.y) * lift.blend, (Z - hp.z + lift.height) * lift.blend};
}

// Catches a hero who is idle but still loops the walk animation of its route. Battles, a disabled
// interface and running scriptlets are left out, so a walk animation shown during those stays as
// it is.
void stopIdleWalk(state::World& world, ScriptObject& actor) {
    const state::WorldObject& record = *actor.engine;
    if (record.hero == 0 || world.inBattle || world.gui_disabled != 0 || world.scriptlet_run.running != 0) return;
    if (!isActorIdle(record) || record.anim_loops == 0) return;
    if (!text::equalsNoCase(record.current_animation, resolveAnimName(record, record.walk_route.walkAnim))) return;
    resetActorRoute(world, actor);
}

constexpr std::array<std::string_view, 2> kFighterPrefixes = {"fighter characters::", "fighter "};

// The actor's class becomes the archetype's own record; its kind's class,
// which holds the kind's functions, stays above it.
Status takeArchetypeClass(state::World& world, ScriptObject& actor, const script::BlockMatch& found) {
    return withMemoryBoundary([&]() -> Status {
        script::runtime::ScriptRuntime& runtime = *world.runtime;
        script::runtime::ScriptClass* old = actor.cls;
        script::runtime::ScriptClass* cls = runtime.newClass();
        cls->className = "hv";
        // An earlier archetype class is replaced, not stacked on: after changes to A and then B
        // the chain is B above the kind's class, with A gone from it. Using `old` each time would
        // lengthen the chain with each change.
        cls->parent = old != nullptr && old->className == "hv" ? old->parent : old;
        const std::string_view module = found.module != nullptr ? std::string_view(found.module->name) : std::string_view();
        cls->sourcePath = module.empty() ? runtime.arena.copyText(found.block->name)
                                         : script::joinQualifiedName(runtime.arena, module, found.block->name);
        // Assigned last, so running out of memory earlier leaves the actor with its old class.
        actor.cls = cls;
        return {};
    });
}

// The engine's ability components are made again for the new archetype;
// the script components follow them, in their order.
Status rebuildComponents(state::World& world, ScriptObject& actor) {
    return withMemoryBoundary([&]() -> Status {
        std::vector<ScriptObject*> scripted;
        // A component without a class, or whose class has no native handlers, counts as a script
        // component and is kept. The rest are dropped, because attachAbilityComponents makes them
        // again.
        for (ScriptObject* component : actor.components)
            if (component->cls == nullptr || component->cls->nativeHandlers == nullptr) scripted.push_back(component);
        actor.components.clear();
        const Status rebuilt = core::attachAbilityComponents(*world.runtime, actor);
        // The script components go back and the method set is worked out before the rebuild's
        // status is returned, so a failed rebuild does not cost the actor its scripts.
        actor.components.insert(actor.components.end(), scripted.begin(), scripted.end());
        script::runtime::recomputeMethodSet(*world.runtime, actor);
        return rebuilt;
    });
}

// Whether the archetype was taken; a warning and false when there is none.
Result<bool> takeArchetype(state::World& world, ScriptObject& actor, std::string_view name) {
    // With a block hook the archetype is a data block found by its path; otherwise it is a classic
    // class loaded by name. In both cases an unknown name is only warned about and gives false.
    if (world.block_hook != nullptr) {
        const auto found = core::resolveBlockPath(world.registry, name, kFighterPrefixes);
        if (!found) {
            logWarningf("morph ", name, ": no such archetype");
            return false;
        }
        script::runtime::recomputeMethodSet(*world.runtime, actor);
        HV_TRY(takeArchetypeClass(world, actor, *found));
        HV_TRY_ASSIGN(const auto look, readLookField(world, found->module, *found->block));
        // The look's fields are applied before the archetype's own values, so the archetype has
        // the last word where both write the same thing.
        if (look) HV_TRY(applyActorFields(world, actor, look->module, *look->block));
        HV_TRY(applyBlockValues(world, actor, found->module, *found->block));
        return true;
    }
    auto cls = classic::loadClass(*world.runtime, name);
    if (!cls) {
        // Only a lack of memory is passed on as an error; other load failures leave the actor as
        // it was.
        if (cls.error() == Error::OutOfMemory) return Error::OutOfMemory;
        logWarningf("morph ", name, ": ", errorName(cls.error()));
        return false;
    }
    actor.cls = *cls;
    HV_TRY(initClassVariables(*world.runtime, actor, **cls));
    return true;
}

Status carryOutArchetype(state::World& world, ScriptObject& actor) {
    state::WorldObject& record = *actor.engine;
    // A change waits in two steps: `present` says that one is stored, and `set` that it may be
    // carried out now. updateActor sets the latter once the morph has finished and the actor is
    // idle.
    if (record.pending_archetype.set == 0 || record.pending_archetype.present == 0) return {};
    // Taken out and cleared before any script runs, so a new request made by `init` or a hook
    // below is not wiped. It also means that a name that is not found is not tried again.
    const state::PendingArchetype pending = record.pending_archetype;
    record.pending_archetype = {};
    record.morph_pending = 0;
    const VarSlot* hp = hpSlot(actor);
    // Copied as a value, because taking the archetype may write new variables and the old slot
    // cannot be relied on afterwards.
    const ScriptValue hpBefore = hp != nullptr ? hp->value : ScriptValue::ofInt(0);
    HV_TRY_ASSIGN(const bool taken, takeArchetype(world, actor, pending.archetype));
    if (!taken) return {};
    HV_TRY(script::runtime::callObjectFunction(*world.runtime, actor, "init", nullptr, 0));
    ScriptObject* hosts[] = {&actor};
    HV_TRY(script::runtime::callTraitMethod(*world.runtime, hosts, 1, script::runtime::hookMethod(onCreate, "Object.OnCreate"),
                                            nullptr, 0));
    if (world.block_hook != nullptr) HV_TRY(rebuildComponents(world, actor));
    if (!pending.meshmorph.empty()) {
        static script::runtime::VarNameCache meshmorph;
        if (VarSlot* slot = script::runtime::cachedObjectVariable(actor, meshmorph, "meshmorph"))
            slot->value = ScriptValue::ofString(pending.meshmorph);
    }
    // The idle animation comes first, so that a requested animation, if there is one, is started
    // over it.
    startIdleAnim(world, actor);
    if (!pending.animation.empty()) playActorAnim(world, actor, pending.animation, 0, 0);
    if (pending.keep_hp != 0) {
        // The slot is looked up again after the change, and writeInt fits the saved number to the
        // kind this variable has now.
        if (VarSlot* slot = hpSlot(actor)) {
            const std::int32_t value = script::valueAsInt(hpBefore);
            writeInt(slot, value);
        }
    }
    if (world.block_hook != nullptr && world.inBattle) HV_TRY(syncProfileComponents(world.battle.get(), world, actor, false));
    return {};
}

void takePendingSound(state::World& world, ScriptObject& actor) {
    state::WorldObject& record = *actor.engine;
    if (record.pending_sound.empty()) return;
    // Emptied before the request is made, so the sound is asked for once; the explicit clear is
    // needed because a moved-from string has no promised content.
    const std::string name = std::move(record.pending_sound);
    record.pending_sound.clear();
    requestSoundAt(world, actor, name);
}

// The path declaration of that name in the level's block.
std::optional<script::BlockMatch> levelPathBlock(const state::World& world, std::string_view name) {
    // A level or battle block of the right name that lacks the path does not end the search; later
    // blocks of the same name are still looked through.
    for (const script::ScriptModule& module : world.registry.modules)
        for (const script::DataBlock& block : module.blocks) {
            if ((block.kind != "level" && block.kind != "battle") || block.name != world.level_name) continue;
            for (const script::DataBlock& nested : block.blocks)
                if (nested.kind == "path" && nested.name == name) return script::BlockMatch{&module, &nested};
        }
    return std::nullopt;
}

// The path's object, made on first use; none when it cannot be made.
Result<ScriptObject*> pathObject(state::World& world, std::size_t index) {
    // path_objects runs parallel to the geometry's paths, with null for those not made yet. The
    // index must be below the number of paths, which reportPathPoint checks.
    if (world.path_objects.size() < world.geometry.paths.size())
        HV_TRY(withMemoryBoundary([&]() -> Status {
            world.path_objects.resize(world.geometry.paths.size(), nullptr);
            return {};
        }));
    if (world.path_objects[index] != nullptr) return world.path_objects[index];
    const std::string& path = world.geometry.paths[index].name;
    std::string name;
    HV_TRY(withMemoryBoundary([&]() -> Status {
        name = path + ".pth";
        return {};
    }));
    state::WorldObject record;
    record.kind = state::ObjectKind::other;
    if (world.block_hook != nullptr) {
        const auto found = levelPathBlock(world, path);
        // A path without a declaration is not remembered as such, so it is searched again the next
        // time a walker passes one of its points.
        if (!found) return static_cast<ScriptObject*>(nullptr);
        script::runtime::ScriptClass* cls = nullptr;
        HV_TRY(withMemoryBoundary([&]() -> Status {
            cls = world.runtime->newClass();
            cls->className = "hv:path";
            cls->sourcePath = world.runtime->arena.copyText(script::joinPath(world.level_name, path));
            return {};
        }));
        HV_TRY_ASSIGN(ScriptObject * made, createObject(world, name, cls, record));
        const Status attached = core::attachBlockComponents(world.registry, *world.runtime, *made, found->module, *found->block);
        if (!attached) {
            // A script fault while attaching components is only warned about, and the path object
            // is kept and used. Other errors end the call before the object is stored.
            if (attached.error() != Error::ScriptFault) return attached.error();
            core::warnAtPosition(world.runtime->fault.message, world.runtime->fault.source, world.runtime->fault.line);
        }
        world.path_objects[index] = made;
        return made;
    }
    // Names are compared without regard to case, but the class is loaded under the listed
    // spelling.
    const auto listed = std::find_if(world.data_source.spriteNames.begin(), world.data_source.spriteNames.end(),
                                     [&](const std::string& entry) { return text::equalsNoCase(entry, name); });
    if (listed == world.data_source.spriteNames.end()) return static_cast<ScriptObject*>(nullptr);
    auto cls = classic::loadClass(*world.runtime, *listed);
    if (!cls) {
        HV_TRY(logClassWarning(world, *listed, cls.error()));
        return static_cast<ScriptObject*>(nullptr);
    }
    HV_TRY_ASSIGN(ScriptObject * made, createObject(world, name, *cls, record));
    world.path_objects[index] = made;
    return made;
}

void clearNodeEvent(state::World& world) {
    world.node_actor = nullptr;
    world.node_path = world.node_point = 0;
    world.node_direction = world.node_extra = 0;
    world.in_node = 0;
}

// Tells the path's scripts that a walker passed a point, first through NodeResponse and then
// through the Path.OnNode hook. The world's node fields are filled only while one of the two calls
// runs.
Status reportPathPoint(state::World& world, ScriptObject& walker) {
    state::PathNodeTag& tag = walker.engine->path_point_passed;
    if (tag.present == 0) return {};
    // Copied and cleared first, so the point is reported once, and a new point noted while the
    // scripts run is kept for later.
    const state::PathNodeTag passed = tag;
    tag = {};
    if (passed.path >= world.geometry.paths.size()) return {};
    HV_TRY_ASSIGN(ScriptObject * path, pathObject(world, passed.path));
    if (path == nullptr) return {};
    const auto fill = [&] {
        world.node_actor = &walker;
        world.node_path = passed.path;
        world.node_point = passed.point;
        world.node_direction = passed.forward;
        world.node_extra = passed.extra;
        world.in_node = 1;
    };
    fill();
    const ScriptValue numbers[] = {ScriptValue::ofInt(passed.point), ScriptValue::ofInt(passed.forward)};
    const auto responded = script::runtime::callObjectFunction(*world.runtime, *path, "NodeResponse", numbers, 2);
    // Cleared before the result is looked at, so a failing script does not leave the world marked
    // as inside a node event.
    clearNodeEvent(world);
    if (!responded) return responded.error();
    // The fields are filled again because they were just cleared; the hook also gets the walker
    // itself as its third argument.
    fill();
    ScriptValue args[] = {ScriptValue::ofInt(passed.point), ScriptValue::ofInt(passed.forward),
                          script::runtime::referenceTo(walker)};
    ScriptObject* hosts[] = {path};
    const auto hooked = script::runtime::callTraitMethod(*world.runtime, hosts, 1,
                                                         script::runtime::hookMethod(onNode, "Path.OnNode"), args, 3);
    clearNodeEvent(world);
    if (!hooked) return hooked.error();
    return {};
}

Status updateActor(state::World& world, ScriptObject& actor) {
    state::WorldObject& record = *actor.engine;
    // Fetched once for the steps before carryOutArchetype. The archetype change may alter the
    // actor's look, so later steps should not reuse this pointer.
    const data::Model* model = actorModel(world, actor);
    // Must be set before the sounds are stepped, because playClipSounds skips frozen actors. An
    // actor without a model is animated with a size of 24.
    record.frozen = frozenInBattle(world, actor) ? 1 : 0;
    animateActor(world, actor, model, levelActorScale(world) * (model != nullptr ? modelSize(*model) : 24.0f));
    if (record.placed != 0 && model != nullptr) HV_TRY(playClipSounds(world, actor, *model));
    stepLift(world, actor, model);
    stopIdleWalk(world, actor);
    // A stored archetype is held back until the morph is over and the actor idle; releasing it
    // here lets carryOutArchetype act in the same tick.
    if (record.morph_finished != 0 && record.pending_archetype.present != 0 && isActorIdle(record)) {
        record.morph_finished = 0;
        record.pending_archetype.set = 1;
    }
    HV_TRY(carryOutArchetype(world, actor));
    takePendingSound(world, actor);
    HV_TRY(reportPathPoint(world, actor));
    return runActorOrders(world, actor);
}

// Areas are not among these kinds: they get no update calls and are served by checkAreas instead.
bool updatedKind(state::ObjectKind kind) {
    return kind == state::ObjectKind::level || kind == state::ObjectKind::anim || kind == state::ObjectKind::active_anim ||
           kind == state::ObjectKind::actor;
}

// The object's own `update` runs before its trait hook, and an error in the first keeps the second
// from running.
Status callUpdate(state::World& world, ScriptObject& object) {
    HV_TRY(script::runtime::callObjectFunction(*world.runtime, object, "update", nullptr, 0));
    ScriptObject* hosts[] = {&object};
    HV_TRY(script::runtime::callTraitMethod(*world.runtime, hosts, 1, script::runtime::hookMethod(onUpdate, "Level.OnUpdate"),
                                            nullptr, 0));
    return {};
}

bool listensForHeroes(const ScriptObject& object) {
    const auto has = [&](TraitHookCache& cache, std::string_view name) {
        const std::uint32_t bit = script::runtime::hookBit(cache, name);
        // The method set is an array of 64-bit words: bit 70 is bit 6 of word 1. Testing it spares
        // areas without either hook the outline checks.
        return ((object.methodSet[bit / 64] >> (bit % 64)) & 1u) != 0;
    };
    return has(enterBit, "OnEnter") || has(leaveBit, "OnLeave");
}

// Counts as the waiting time of the box's clip, at most its frame count.
bool boxClipPlays(state::World& world, ScriptObject& box) {
    if (world.model_source == nullptr || box.engine == nullptr) return false;
    const data::Model* model = actorModel(world, box);
    if (model == nullptr) return false;
    const data::ModelClip* clip = findModelClip(*model, box.engine->current_animation);
    if (clip == nullptr) return false;
    // Both ends count, so a clip from 10 to 19 has 10 frames. A clock already at or past that
    // length means that there is nothing left to wait for.
    const float frames = static_cast<float>(std::int64_t{clip->lastFrame} - clip->firstFrame + 1);
    if (!(frames > box.engine->anim_clock)) return false;
    // An area's model time never advances: the wait is bounded by the clip's length.
    return static_cast<float>(world.box_opening_waited++) < frames;
}

// Waits in two stages, first the countdown and then the box's clip, and opens the box after both.
// A tick that lowers the countdown does nothing else, so reaching 0 still leaves the rest for the
// next tick.
Status stepBoxOpening(state::World& world) {
    if (world.box_opening_pending == 0) return {};
    if (world.box_opening.countdown > 0) {
        --world.box_opening.countdown;
        return {};
    }
    ScriptObject* box = world.box_opening.object;
    if (box != nullptr && boxClipPlays(world, *box)) return {};
    ScriptObject* hero = world.box_opening.hero;
    // The whole request is reset before openBoxFirstTime is called, so nothing is left to open the
    // box twice and a request made during the call survives.
    world.box_opening.object = world.box_opening.hero = nullptr;
    world.box_opening.countdown = world.box_opening_waited = 0;
    world.box_opening_pending = 0;
    // When the box or hero is gone, the box is disabled or a loot screen is open, the opening is
    // dropped and not put off.
    if (box == nullptr || hero == nullptr || !enabled(*box) || world.loot_screen.open != 0) return {};
    return openBoxFirstTime(world, *box, *hero);
}

const data::LevelArea* outlineNamed(const state::World& world, std::string_view name) {
    for (const data::LevelArea& area : world.geometry.areas)
        if (text::equalsNoCase(area.name, name)) return &area;
    return nullptr;
}

Status checkArea(state::World& world, ScriptObject& area, const std::vector<ScriptObject*>& party) {
    const data::LevelArea* outline = outlineNamed(world, area.name);
    // Slot i belongs to the party's hero i, so heroes beyond kAreaInsideSlots are not tracked.
    std::array<ScriptObject*, state::kAreaInsideSlots> inside{};
    for (std::size_t i = 0; i < party.size() && i < inside.size(); ++i) {
        ScriptObject* hero = party[i];
        // A disabled or unplaced hero counts as outside, so one who was inside gets OnLeave. An
        // area with no outline of its name holds nobody.
        if (outline == nullptr || hero == nullptr || !enabled(*hero) || hero->engine == nullptr || hero->engine->placed == 0)
            continue;
        const state::Vec2 at = screenPosOf(world, *hero);
        if (pointInPolygon(outline->points, at.x, at.y)) inside[i] = hero;
    }
    const std::array<ScriptObject*, state::kAreaInsideSlots> before = area.engine->inside;
    // Stored before the hooks run, so a hook that fails does not make the same entry or exit be
    // reported again on the next tick.
    area.engine->inside = inside;
    for (std::size_t i = 0; i < party.size() && i < inside.size(); ++i) {
        ScriptObject* hero = party[i];
        // All old slots are searched, not just slot i, so a change in the party's order does not
        // look like leaving and entering.
        const bool was = std::find(before.begin(), before.end(), hero) != before.end();
        TraitHookCache* cache = nullptr;
        std::string_view method;
        if (was && inside[i] == nullptr) cache = &onLeave, method = "Area.OnLeave";
        else if (!was && inside[i] != nullptr) cache = &onEnter, method = "Area.OnEnter";
        if (cache == nullptr) continue;
        ScriptValue args[] = {script::runtime::referenceTo(*hero)};
        ScriptObject* hosts[] = {&area};
        HV_TRY(script::runtime::callTraitMethod(*world.runtime, hosts, 1, script::runtime::hookMethod(*cache, method), args, 1));
    }
    return {};
}

Status checkAreas(state::World& world) {
    static std::vector<ScriptObject*> party;
    HV_TRY(withMemoryBoundary([&]() -> Status {
        core::partyHeroes(world, party);
        return {};
    }));
    auto& objects = world.runtime->objects;
    // Hooks may create objects, so the list is walked by index and its size read anew each time.
    // `object` refers to the object itself and not to the list's entry, so it stays valid when the
    // list grows.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        ScriptObject& object = *objects[i];
        if (object.engine == nullptr || object.engine->kind != state::ObjectKind::area || !enabled(object)) continue;
        if (!listensForHeroes(object)) continue;
        HV_TRY(checkArea(world, object, party));
    }
    return {};
}

Status visitObject(state::World& world, ScriptObject& object, bool& areasListen) {
    state::WorldObject& record = *object.engine;
    switch (record.kind) {
    case state::ObjectKind::anim: stepBitmapAnim(world, object, record); break;
    case state::ObjectKind::active_anim: stepActiveAnim(world, object, record); break;
    case state::ObjectKind::actor: HV_TRY(updateActor(world, object)); break;
    default: break;
    }
    // Asked again because the actor steps above may have run scripts that disabled the object.
    if (!enabled(object)) return {};
    if (updatedKind(record.kind)) HV_TRY(callUpdate(world, object));
    // Read after the update calls, so a change made by them counts in this same tick.
    if (record.kind == state::ObjectKind::anim || record.kind == state::ObjectKind::active_anim)
        HV_TRY(readAllowRender(world, object));
    if (record.kind == state::ObjectKind::area && listensForHeroes(object)) areasListen = true;
    return {};
}

// Every hook and bit is found once, on the first run: a foundation without
// one stops the program before any object is visited.
void lookUpHooks() {
    // The initialiser of a static local runs once, so later ticks find the caches filled and skip
    // all the lookups.
    static const bool found = [] {
        script::runtime::hookBit(enterBit, "OnEnter");
        script::runtime::hookBit(leaveBit, "OnLeave");
        script::runtime::hookMethod(onCreate, "Object.OnCreate");
        script::runtime::hookMethod(onUpdate, "Level.OnUpdate");
        script::runtime::hookMethod(onNode, "Path.OnNode");
        script::runtime::hookMethod(onEnter, "Area.OnEnter");
        script::runtime::hookMethod(onLeave, "Area.OnLeave");
        return true;
    }();
    (void)found;
}

}  // namespace

Status updateLevelObjects(state::World& world) {
    if (!world.runtime) return {};
    lookUpHooks();
    HV_TRY(stepBoxOpening(world));
    positionAnchoredEmitters(world);
    state::pruneLevelReferences(world);
    ageWorldEffects(world);
    bool areasListen = false;
    auto& objects = world.runtime->objects;
    // Objects that scripts create during the pass are visited too, up to this limit. Starting with
    // 1000 objects, indexes up to 5095 are visited; without a limit, objects that keep creating
    // others could hold the loop forever.
    const std::size_t cap = objects.size() + kAddedObjectCap;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (i >= cap) {
            logWarningf("level update: ", objects.size() - i, " objects made this tick wait for the next");
            break;
        }
        // The plain pointer is taken once, so the visit does not depend on the list's storage,
        // which may move when a script adds an object.
        ScriptObject* object = objects[i].get();
        if (object == nullptr || object->engine == nullptr || !enabled(*object)) continue;
        HV_TRY(visitObject(world, *object, areasListen));
    }
    // Runs after the whole walk, so entries and exits are judged by where the heroes stand once
    // their steps for this tick are done.
    if (areasListen) HV_TRY(checkAreas(world));
    return {};
}

}  // namespace halvren::world
