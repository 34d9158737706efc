// The scriptlet words that act on actors, items and other level objects.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "classic/entity_table.h"
#include "core/hooks/engine_services.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/music_rows.h"
#include "script/runtime/item_places.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "world/tick/actor_anim.h"
#include "world/tick/actor_effects.h"
#include "world/objects/object_startup.h"
#include "world/tick/scriptlet_runner.h"
#include "world/tick/actor_orders.h"
#include "world/tick/area_outline.h"
#include "world/objects/names.h"
#include "world/tick/placement.h"
#include "world/state/item_kinds.h"
#include "world/state/effects/recorded_effects.h"
#include "world/tick/weapon_effects.h"
#include "core/item_queries.h"

namespace halvren::world {

namespace {

using W = ScriptletCommandWord;
using script::runtime::ScriptObject;
using state::ActorOrder;
using state::ObjectKind;


ScriptObject* objectArg(state::World& world, const ScriptletArgs& args, std::size_t i) {
    return script::runtime::objectByName(*world.runtime, args.text(i));
}

// Returns null for an unknown name, an object with no engine record or one of another kind, so
// callers can use actor->engine after a single null test.
ScriptObject* actorArg(state::World& world, const ScriptletArgs& args, std::size_t i) {
    ScriptObject* object = objectArg(world, args, i);
    if (object == nullptr || object->engine == nullptr || object->engine->kind != ObjectKind::actor) return nullptr;
    return object;
}

// 1..255; below 2 and not finite play once.
std::uint8_t repeatCount(const ScriptletArgs& args, std::size_t i) {
    if (!std::isfinite(args.number(i))) return 1;
    const std::int64_t n = args.integer(i);
    if (n < 2) return 1;
    // 300 becomes 255; without the limit the narrowing would wrap it to 44.
    return static_cast<std::uint8_t>(std::min<std::int64_t>(n, 255));
}

// A missing variable reads as 0, which lets callers pass the result of a slot lookup straight in.
std::int32_t intValueOf(const script::runtime::VarSlot* slot) {
    return slot != nullptr ? script::valueAsInt(slot->value) : 0;
}

// The variable keeps its own kind: 3 is stored as 3 in an int variable and as 3.0 in a float one.
// A missing slot or a variable of another kind is left alone.
void setIntVar(script::runtime::VarSlot* slot, std::int32_t value) {
    if (slot == nullptr) return;
    if (slot->kind == script::VarKind::int_) slot->value = script::ScriptValue::ofInt(value);
    else if (slot->kind == script::VarKind::float_) slot->value = script::ScriptValue::ofFloat(static_cast<float>(value));
}

// An unknown symbol or an item without that variable counts as success with nothing stored, so
// assignItemWord still goes on to set the place.
Status setOwnerText(state::World& world, ScriptObject& item, std::string_view owner) {
    const std::optional<script::SymbolId> id = script::lookupSymbol("owner");
    if (!id) return {};
    const std::optional<std::uint32_t> at = item.vars.indexOf(*id);
    if (!at) return {};
    return item.vars.storeText(*at, owner, world.runtime->retiredTexts);
}

// Point names belong to the scriptlet being run, so the same name can mean different places in two
// scriptlets. A run with no scriptlet finds nothing.
FoundNamedEntry pointArg(const state::ScriptletRun& run, const ScriptletArgs& args, std::size_t i) {
    if (run.scriptlet == nullptr) return {};
    return findNamedEntry(run.scriptlet->points, args.text(i));
}

// Brings an angle into the range from 0 up to, but not including, a full turn. fmod keeps the
// sign, so -1.571 stays negative and becomes 4.712 after adding a turn.
float angleInTurn(float angle) {
    constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
    float a = std::fmod(angle, kTurn);
    if (a < 0) a += kTurn;
    // A tiny negative angle plus a full turn can round to exactly a full turn, which has to read
    // as 0 to stay in range.
    return a >= kTurn ? 0.0f : a;
}

// The result may point into the current row, so use it at once rather than keeping it.
std::string_view fightLook() {
    const rules::ExeAnimsRow* row = rules::currentExtraRow<rules::ExeAnimsRow>();
    return row != nullptr && !row->fightLook.empty() ? row->fightLook : std::string_view("fightlook");
}

// Serves three words that all end in an animation order. They differ in where the name comes from,
// in how strictly arguments are checked, and in the last value of the order, which is 0 for
// ANIMATION and 1 for the other two.
Status animationWord(W word, state::ScriptletRun& run, state::World& world, const ScriptletArgs& args) {
    // In a skipped scene no animation is ordered at all, so nothing is left in the queue for the
    // actor to play afterwards.
    if (run.skip != 0) return {};
    ScriptObject* actor = actorArg(world, args, 0);
    if (actor == nullptr) return {};
    if (word == W::ANIMATION) {
        const std::uint8_t repeats = args.count() >= 3 ? repeatCount(args, 2) : 1;
        const std::uint8_t hold = args.count() >= 4 && args.number(3) != 0.0f ? 1 : 0;
        return tickActorOrders(world, *actor, ActorOrder::animationEx(args.text(1), repeats, hold, 0));
    }
    if (args.count() < 2 || !args.isText(0) || !args.isText(1)) return {};
    if (word == W::SYSTEMANIMATION) {
        // Repeats count only with exactly three arguments; with a fourth one present the animation
        // plays once.
        const std::uint8_t repeats = args.count() == 3 && args.isNumber(2) ? repeatCount(args, 2) : 1;
        return tickActorOrders(world, *actor, ActorOrder::animationEx(args.text(1), repeats, 0, 1));
    }
    ScriptObject* used = objectArg(world, args, 1);
    // A used object must be switched on and be an item or a weapon; otherwise the actor gets no
    // order.
    if (used == nullptr || used->engine == nullptr || used->engine->disabled != 0) return {};
    if (used->engine->kind != ObjectKind::item && used->engine->kind != ObjectKind::weapon) return {};
    const script::runtime::VarSlot* slot = script::runtime::useAnimSlot(*used);
    // An object without a text in its use animation still leads to an order, with n/a as the
    // animation name.
    const std::string_view name =
        slot != nullptr && slot->value.kind == script::ValueKind::string ? slot->value.payload.s : std::string_view("n/a");
    return tickActorOrders(world, *actor, ActorOrder::animationEx(name, 1, 0, 1));
}

// Changes only what the actor shows in hand and its stance; no item is moved or assigned here.
Status weaponWord(state::World& world, const ScriptletArgs& args) {
    ScriptObject* actor = actorArg(world, args, 0);
    if (actor == nullptr) return {};
    state::WorldObject& record = *actor->engine;
    const bool combat = world.level_object != nullptr && script::runtime::isCombatLevel(world.level_object->cls);
    // The stance is this base plus 1 for a two-handed weapon: 0 or 1 outside a combat level, 7 or
    // 8 in one.
    const std::uint8_t base = combat ? 7 : 0;
    // A missing, numeric or empty weapon name takes the shown weapon away and returns the stance
    // to the base.
    if (args.count() < 2 || args.isNumber(1) || args.text(1).empty()) {
        record.shown_weapon = {};
        record.stance = base;
        return {};
    }
    // The presence of a third argument decides this; its value is not read.
    const bool twoHanded = args.count() > 2;
    record.shown_weapon = {std::string(args.text(1)), static_cast<std::uint8_t>(twoHanded ? 1 : 0), 1};
    record.stance = static_cast<std::uint8_t>(base + (twoHanded ? 1 : 0));
    return {};
}

// Unlike weaponWord, this takes the weapon from the item the actor holds in the hand place. With
// an empty hand nothing changes, not even the weapon shown.
Status attackWord(state::ScriptletRun& run, state::World& world, const ScriptletArgs& args) {
    ScriptObject* actor = actorArg(world, args, 0);
    if (actor == nullptr) return {};
    ScriptObject* weapon = core::findItemAt(world.runtime->objects, *actor, script::runtime::kHandPlace);
    if (weapon == nullptr) return {};
    // A weapon without this variable counts as one-handed, since a missing slot reads as 0.
    const std::optional<script::SymbolId> twoId = script::lookupSymbol("two_handed");
    const script::runtime::VarSlot* twoSlot = twoId ? script::runtime::findObjectVariable(*weapon, *twoId) : nullptr;
    const bool twoHanded = intValueOf(twoSlot) != 0;
    state::WorldObject& record = *actor->engine;
    record.shown_weapon = {std::string(script::runtime::meshmorphName(*weapon)),
                           static_cast<std::uint8_t>(twoHanded ? 1 : 0), 1};
    record.stance = twoHanded ? 1 : 0;
    // The test stands after the weapon and stance are set, so a skipped scene leaves the actor
    // looking the same as a played one; only the attack animation is left out.
    if (run.skip != 0) return {};
    // The record passed in already holds the new weapon and stance, so keep this call after those
    // assignments.
    const std::string name = resolveAnimName(record, twoHanded ? "attack_sniper" : "attack_gun");
    return tickActorOrders(world, *actor, ActorOrder::animationEx(name, 1, 0, 0));
}

// Gives an item to an owner. Ammunition is added to a stack of the same id that the owner already
// has; anything else, or the first ammunition of its kind, changes owner itself.
Status assignItemWord(state::World& world, const ScriptletArgs& args) {
    ScriptObject* item = objectArg(world, args, 1);
    if (item == nullptr) return {};
    const std::string_view owner = args.text(0);
    if (intValueOf(script::runtime::kindSlot(*item)) == state::kAmmoItemKind) {
        ScriptObject* stack =
            findItemOfOwner(world.runtime->objects, owner, script::runtime::classicIdValue(*item), item);
        if (stack != nullptr) {
            // A stack of 10 given an item of 5 becomes 15. The given item is then switched off in
            // both flags, so its rounds are not counted twice; it stays in the object list.
            setIntVar(script::runtime::countSlot(*stack), intValueOf(script::runtime::countSlot(*stack)) +
                                                              intValueOf(script::runtime::countSlot(*item)));
            if (item->engine != nullptr) item->engine->disabled = 1;
            item->active = 0;
            return {};
        }
    }
    // The owner is written first, so a failure here returns with the place still unchanged.
    HV_TRY(setOwnerText(world, *item, owner));
    script::runtime::setPlaceValue(*item, 1);
    return {};
}

// Only sets up the movement: the start is read from the object's present position variables, and
// those variables are not changed here. A later command replaces a move still under way.
Status abaMoveWord(state::World& world, const ScriptletArgs& args) {
    ScriptObject* object = objectArg(world, args, 0);
    if (object == nullptr || object->engine == nullptr) return {};
    const std::int32_t fromX = intValueOf(script::runtime::posXSlot(*object));
    const std::int32_t fromY = intValueOf(script::runtime::posYSlot(*object));
    const auto toX = static_cast<std::int32_t>(args.integer(1));
    const auto toY = static_cast<std::int32_t>(args.integer(2));
    const float dx = static_cast<float>(toX) - static_cast<float>(fromX);
    const float dy = static_cast<float>(toY) - static_cast<float>(fromY);
    const float distance = std::sqrt(dx * dx + dy * dy);
    // A target less than one unit away counts as reached. This also keeps the division below from
    // dividing by zero.
    if (!(distance >= 1.0f)) return {};
    // The step is a share of the whole path, not a length: from (0, 0) to (30, 40) the distance is
    // 50, so an argument of 5 gives 0.1.
    const float step = args.number(3) / distance;
    object->engine->aba_move = {fromX, fromY, toX, toY, step, step, 1};
    return {};
}

}  // namespace

// The result tells whether the word belongs here, not whether anything happened: a known word
// whose object is missing still returns true. False sends runScriptletCommand on to the flow
// words, so each case added here must return true.
Result<bool> runScriptletActorWord(W word, state::ScriptletRun& run, state::World& world, const ScriptletArgs& args) {
    switch (word) {
    case W::PLACEHEROES:
        placeActorsAtNamedPoints(world, args.text(0), static_cast<std::int32_t>(args.integer(1)));
        return true;
    case W::PLACE:
    case W::WALKTO: {
        ScriptObject* actor = actorArg(world, args, 0);
        if (actor == nullptr) return true;
        const FoundNamedEntry point = pointArg(run, args, 1);
        if (!point.found) return true;
        if (word == W::PLACE) {
            // A negative layer keeps the present map, 0 up to below 1 picks the first and 1 or
            // more the second. A missing argument reads as 0 and so picks the first. It has to be
            // set before placeActorAtPoint, which reads it.
            if (args.number(2) >= 0.0f) actor->engine->second_walk_grid = args.number(2) >= 1.0f ? 1 : 0;
            placeActorAtPoint(world, *actor, point.entry);
            return true;
        }
        // A skipped walk ends at once at its goal, so later commands find the actor where the walk
        // would have taken it.
        if (run.skip != 0) {
            placeActorAtPoint(world, *actor, point.entry);
            return true;
        }
        HV_TRY(tickActorOrders(world, *actor, ActorOrder::walk(point.entry.x, point.entry.y)));
        // Given after the walk, so that the actor takes the point's facing on arrival. The angle
        // is normalised first, for example -1.571 to 4.712.
        HV_TRY(tickActorOrders(world, *actor, ActorOrder::turnTo(angleInTurn(point.entry.angle))));
        return true;
    }
    case W::SETHERO: {
        ScriptObject* actor = actorArg(world, args, 0);
        if (actor == nullptr) return true;
        const bool inParty = args.number(1) != 0.0f;
        actor->engine->in_party = inParty ? 1 : 0;
        // The hero mark is set even when the actor leaves the party; only in_party follows the
        // argument.
        actor->engine->hero = 1;
        // The script variable holds the opposite of in_party, and both must change together to
        // stay in agreement.
        setIntVar(script::runtime::outsidePartySlot(*actor), inParty ? 0 : 1);
        // Runs after the flags are set, because the roles are to be worked out from the new party.
        // Outside a battle it gets a null battle.
        HV_TRY(refreshSideRoles(world, world.inBattle ? world.battle.get() : nullptr));
        return true;
    }
    case W::STOP_HEROES:
        for (const auto& owned : world.runtime->objects) {
            ScriptObject& object = *owned;
            // Party membership alone decides here, so members who are not active are stopped as
            // well.
            if (object.engine == nullptr || object.engine->in_party == 0) continue;
            resetActorRoute(world, object);
            playActorAnim(world, object, fightLook(), 0, 1);
        }
        return true;
    case W::ACTORSETSTATE:
        if (ScriptObject* actor = actorArg(world, args, 0)) {
            // The limit comes before the narrowing: 300 becomes 9, where a plain cast would give
            // 44.
            actor->engine->stance = static_cast<std::uint8_t>(std::clamp<std::int64_t>(args.integer(1), 0, 9));
            actor->engine->idle_override.clear();
        }
        return true;
    case W::ANIMATION:
    case W::SYSTEMANIMATION:
    case W::USEANIMATION:
        HV_TRY(animationWord(word, run, world, args));
        return true;
    // Plays directly instead of going through an order, so orders still queued are dropped first.
    // It does not look at the skip flag and therefore also acts in a skipped scene.
    case W::FAST_ANIMATION:
        if (ScriptObject* actor = actorArg(world, args, 0)) {
            actor->engine->order_queue.clear();
            actor->engine->pose_dirty = 1;
            playActorAnim(world, *actor, args.text(1), 0, 1);
        }
        return true;
    case W::IDLE_ANIMATION:
        if (ScriptObject* actor = actorArg(world, args, 0)) HV_TRY(tickActorOrders(world, *actor, ActorOrder::idle(args.text(1))));
        return true;
    case W::WALK_ANIMATION:
        if (ScriptObject* actor = actorArg(world, args, 0)) {
            // The third argument is a percentage: 150 is passed on as 1.5. When it is missing,
            // zero or negative, 0 is passed with the flag cleared to show that no value was given.
            const bool given = args.count() >= 3 && args.number(2) > 0.0f;
            HV_TRY(tickActorOrders(world, *actor,
                                   ActorOrder::walkAnimation(args.text(1), given ? args.number(2) * 0.01f : 0.0f,
                                                             static_cast<std::uint8_t>(given ? 1 : 0))));
        }
        return true;
    case W::IDLE_ON:
    case W::IDLE_OFF:
        if (!args.isText(0)) return true;
        if (ScriptObject* actor = actorArg(world, args, 0))
            HV_TRY(tickActorOrders(world, *actor, ActorOrder::idleDefer(word == W::IDLE_ON ? 1 : 0)));
        return true;
    case W::WALK_ON_SCENERY_TRACK: {
        if (args.count() < 3 || !args.isText(0) || !args.isText(1)) return true;
        ScriptObject* actor = actorArg(world, args, 0);
        if (actor == nullptr) return true;
        const std::int64_t start = args.isNumber(3) ? args.integer(3) : 0;
        // The third argument is cut to a whole number before scaling, so 50.9 becomes 50 and then
        // 0.5.
        HV_TRY(putActorOnPath(world, *actor, args.text(1), static_cast<float>(args.integer(2)) * 0.01f, start));
        return true;
    }
    case W::ACTOR_GOINDOWN: {
        // When skipped, the actor keeps its height and no wait is set.
        if (run.skip != 0) return true;
        ScriptObject* actor = actorArg(world, args, 0);
        if (actor == nullptr) return true;
        const float step = args.number(2) * 0.01f;
        // The command stores the target and step in the wait and returns; the actor's height is
        // not touched here. The reset comes first so nothing from an earlier wait remains.
        run.wait = {};
        run.wait.kind = state::ScriptletWaitKind::height;
        run.wait.object = actor;
        run.wait.target = args.number(1);
        // The lower limit keeps the step above zero for a zero, negative or non-finite argument.
        // 50 gives 0.5, while 0.5 would give 0.005 and is raised to 0.01.
        run.wait.step = std::isfinite(step) && step >= 0.01f ? step : 0.01f;
        return true;
    }
    case W::WAITFORACTOR:
    case W::WAITFORANIMATION:
        // An unknown name sets no wait, so the scene goes on instead of waiting for an object that
        // is not there. Objects other than actors are accepted too.
        if (ScriptObject* object = objectArg(world, args, 0)) {
            run.wait = {};
            run.wait.kind = word == W::WAITFORACTOR ? state::ScriptletWaitKind::actor : state::ScriptletWaitKind::animation;
            run.wait.object = object;
        }
        return true;
    case W::ACTOR_MORPH:
        if (ScriptObject* actor = actorArg(world, args, 0))
            HV_TRY(startMorph(world, *actor, args.text(1), args.text(2), args.text(3)));
        return true;
    case W::WEAPON:
        HV_TRY(weaponWord(world, args));
        return true;
    case W::ATTACK:
        HV_TRY(attackWord(run, world, args));
        return true;
    case W::FX_WEAPON:
        if (ScriptObject* actor = actorArg(world, args, 0)) {
            const script::runtime::Point3 at = script::runtime::positionOf(*actor);
            fireWeaponEffect(world, *actor, args.number(1) == 0.0f ? 49 : 1023, {at.x, at.y, at.z});
        }
        return true;
    case W::VOLTAGE:
        if (ScriptObject* actor = actorArg(world, args, 0)) HV_TRY(spawnVoltageEffect(world, *actor));
        return true;
    case W::ROCKET:
        if (ScriptObject* actor = actorArg(world, args, 0)) {
            // Stays empty with fewer than five arguments or when the fifth is a name that is not
            // found. A number is taken as the id itself.
            std::optional<std::int32_t> effect;
            if (args.count() >= 5) {
                if (args.isNumber(4)) effect = static_cast<std::int32_t>(args.integer(4));
                else if (const std::optional<std::uint32_t> id = classic::findNamedId(args.text(4)))
                    effect = static_cast<std::int32_t>(*id);
            }
            HV_TRY(scriptletWeaponEffect(world, *actor, {args.number(1), args.number(2), args.number(3)}, effect));
        }
        return true;
    case W::DISABLEOBJECT:
        // With a second argument, 0 switches the object back on and any other value switches it
        // off. The name alone switches it off.
        if (ScriptObject* object = objectArg(world, args, 0))
            object->active = args.count() == 1 ? 0 : static_cast<std::uint8_t>(args.number(1) == 0.0f ? 1 : 0);
        return true;
    case W::DELETEOBJECT:
        // The object is only marked as gone and stays in the runtime's list, so pointers to it,
        // such as one held by a wait, are not left dangling by this command.
        if (ScriptObject* object = objectArg(world, args, 0)) {
            object->active = 0;
            if (object->engine != nullptr) object->engine->disabled = 1;
        }
        return true;
    case W::IMPULSEOBJECT:
        if (ScriptObject* object = objectArg(world, args, 0);
            object != nullptr && object->engine != nullptr && object->engine->kind == ObjectKind::active_anim) {
            const std::int64_t mode = args.integer(1);
            script::runtime::VarSlot* slot = script::runtime::stateSlot(*object);
            const std::int32_t now = intValueOf(slot);
            // States 0 and 3 go to 1 unless the mode is 1, and states 1 and 2 go to 3 unless the
            // mode is 2. Mode 0 therefore toggles: 0 to 1, then 3, then 1 again. The state was
            // read once above, so one command makes at most one change.
            if ((now == 0 || now == 3) && mode != 1) setIntVar(slot, 1);
            else if ((now == 1 || now == 2) && mode != 2) setIntVar(slot, 3);
        }
        return true;
    case W::ABA_STATE:
        // Writes the state as given, without the transition rules of IMPULSEOBJECT.
        if (ScriptObject* object = objectArg(world, args, 0))
            script::runtime::setStateValue(*object, static_cast<std::int32_t>(args.integer(1)));
        return true;
    case W::ABA_POS:
        if (ScriptObject* object = objectArg(world, args, 0)) {
            script::runtime::setPosXValue(*object, static_cast<std::int32_t>(args.integer(1)));
            script::runtime::setPosYValue(*object, static_cast<std::int32_t>(args.integer(2)));
            // Drops a move set up by ABA_MOVE, which would otherwise still hold its old start and
            // target after the object has been put elsewhere.
            if (object->engine != nullptr) object->engine->aba_move = {};
        }
        return true;
    case W::ABA_MOVE:
        HV_TRY(abaMoveWord(world, args));
        return true;
    case W::ASSIGN_ITEM:
        HV_TRY(assignItemWord(world, args));
        return true;
    default:
        return false;
    }
}

}  // namespace halvren::world
