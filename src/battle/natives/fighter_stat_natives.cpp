// The natives of a fighter's own record: hit points, level, weapon skills,
// and the AI's guard tile, locked target and appearance.
#include <cstdint>
#include <string>

#include "base/memory_boundary.h"
#include "battle/natives/native_fighters.h"
#include "battle/controls/tile_placement.h"
#include "core/natives/native_args.h"
#include "rules/rows/game_rows.h"
#include "rules/rules.h"
#include "script/runtime/native_bodies.h"
#include "script/runtime/runtime.h"

namespace halvren::battle {

namespace {

using script::ScriptValue;
using script::ValueKind;
using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;

// The ai_mode value nativeAITargetLock stores.
constexpr std::int32_t kTargetMode = 1;
// The ai_mode value nativeAIGuardPoint stores.
constexpr std::int32_t kGuardMode = 3;

world::state::World* worldOf(void* context) { return static_cast<world::state::World*>(context); }

// Resolves the first argument and answers null for anything but an actor with an engine record, so
// callers that test for null can use actor->engine directly.
ScriptObject* argActor(void* context, ScriptRuntime& runtime, const ScriptValue* args, std::uint32_t count) {
    ScriptObject* object = core::argToObject(worldOf(context), runtime, args, count);
    if (object == nullptr || object->engine == nullptr || object->engine->kind != world::state::ObjectKind::actor) return nullptr;
    return object;
}

// Works on any object the first argument resolves to, in a battle or not. The value is passed on
// without a range check, and the answer is 0 whether or not it was stored.
Result<ScriptValue> nativeFighterSetHp(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                       std::uint32_t count) {
    ScriptObject* object = core::argToObject(worldOf(context), runtime, args, count);
    // Only an int: a text of digits is no hit points.
    if (object == nullptr || count < 2 || args[1].kind != ValueKind::int_) return ScriptValue::ofInt(0);
    const std::int32_t hp = args[1].payload.i;
    HV_TRY(setIntKeepingKind(*object, "hp", hp));
    // The log line needs both a linked call and a running battle; the hit points are set before
    // this and do not depend on either.
    if (runtime.linkedCall)
        if (state::BattleState* battle = runningBattle(context)) logLine(*battle, "  ", object->name, ": hp set ", std::to_string(hp));
    return ScriptValue::ofInt(0);
}

// An object that is not found answers 0, the same as one with no hit points left.
Result<ScriptValue> nativeFighterGetHp(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                       std::uint32_t count) {
    ScriptObject* object = core::argToObject(worldOf(context), runtime, args, count);
    return ScriptValue::ofInt(object != nullptr ? intVariable(*object, "hp") : 0);
}

Result<ScriptValue> nativeFighterSetWeaponSkillLevel(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                                     std::uint32_t count) {
    ScriptObject* actor = argActor(context, runtime, args, count);
    if (actor == nullptr || count < 3) return ScriptValue::ofInt(0);
    // The weapon class is compared unsigned, so a negative argument wraps: -1 looks for
    // 4294967295.
    const auto kind = static_cast<std::uint32_t>(core::argInt(args, count, 1));
    const std::int32_t level = core::argInt(args, count, 2);
    for (world::state::WeaponSkill& skill : actor->engine->weaponSkills)
        if (skill.weaponClass == kind) {
            // An existing entry changes only its level and keeps its other values, while a new
            // entry below starts its third value at 0.
            skill.level = level;
            return ScriptValue::ofInt(0);
        }
    // Adding an entry may allocate, so this step runs inside the memory boundary; the overwrite
    // above needs no room.
    return withMemoryBoundary([&]() -> Result<ScriptValue> {
        actor->engine->weaponSkills.push_back({kind, level, 0});
        return ScriptValue::ofInt(0);
    });
}

// Looks the object up by its name text with objectByName, not through argToObject as the other
// natives here do, and so does not use the context.
Result<ScriptValue> nativeFighterSetLevel(void*, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                          std::uint32_t count) {
    if (count < 2) return ScriptValue::ofInt(0);
    ScriptObject* object = script::runtime::objectByName(runtime, core::argText(args, count, 0));
    if (object == nullptr) return ScriptValue::ofInt(0);
    const std::int32_t level = core::argInt(args, count, 1);
    std::int32_t experience = 0;
    // The first row with this level gives the experience. A level without a row stores 0: with
    // rows for levels 1 to 20, level 21 sets experience 0 and level 21.
    for (const rules::ExpLevelRow& row : rules::activeRules().view<rules::ExpLevelRow>())
        if (row.level == level) {
            experience = row.exp;
            break;
        }
    // Experience goes first: if storing it fails, the call ends here and the level keeps its old
    // value.
    HV_TRY(setIntKeepingKind(*object, "experience", experience));
    HV_TRY(setIntKeepingKind(*object, "level", level));
    return ScriptValue::ofInt(0);
}

Result<ScriptValue> nativeAIGuardPoint(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                       std::uint32_t count) {
    ScriptObject* actor = argActor(context, runtime, args, count);
    if (actor == nullptr || count < 3) return ScriptValue::ofInt(0);
    // The flag marks the guard tile as set, since 0,0 could be a tile as well. The coordinates are
    // stored without checking them against a grid.
    world::state::GuardPoint& guard = actor->engine->guard_point;
    guard.flag = 1;
    guard.x = core::argInt(args, count, 1);
    guard.y = core::argInt(args, count, 2);
    // The mode changes last, when the guard tile it goes with is already in place.
    HV_TRY(setIntKeepingKind(*actor, "ai_mode", kGuardMode));
    return ScriptValue::ofInt(0);
}

// Stores the target as a name and does not check that a fighter of that name exists.
Result<ScriptValue> nativeAITargetLock(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                       std::uint32_t count) {
    ScriptObject* actor = argActor(context, runtime, args, count);
    if (actor == nullptr) return ScriptValue::ofInt(0);
    HV_TRY(withMemoryBoundary([&]() -> Status {
        // The actor gets its own copy of the text, made inside the memory boundary because it may
        // allocate. If that fails, the mode below is not changed.
        actor->engine->forcedTarget = std::string(core::argText(args, count, 1));
        return {};
    }));
    HV_TRY(setIntKeepingKind(*actor, "ai_mode", kTargetMode));
    return ScriptValue::ofInt(0);
}

// Takes the actor, a tile x and y and two more ints. It moves the actor to the tile when that has
// a point, and records the appearance in either case.
Result<ScriptValue> nativeAIEnemyAppear(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                        std::uint32_t count) {
    ScriptObject* actor = argActor(context, runtime, args, count);
    if (actor == nullptr || count < 5 || worldOf(context) == nullptr) return ScriptValue::ofInt(0);
    const std::int32_t x = core::argInt(args, count, 1), y = core::argInt(args, count, 2);
    const std::int32_t tiles = script::runtime::footprintTilesValue(*actor);
    // The footprint's tile count becomes the side of a square: 1 to 3 tiles give 1, 4 to 8 give 2,
    // and 9 or more give 3.
    const float side = tiles < 4 ? 1.0f : tiles < 9 ? 2.0f : 3.0f;
    // Adding half the side aims at the middle of the footprint instead of its corner tile: at x 5,
    // a side of 1 gives 5.5 and a side of 2 gives 6.
    if (const auto at = tilePoint(*worldOf(context), static_cast<float>(x) + side / 2, static_cast<float>(y) + side / 2)) {
        script::runtime::setPosition(*actor, {at->x, at->y, at->z});
        actor->engine->placed = 1;
    }
    world::state::AppearLater& appear = actor->engine->appear_later;
    // Reached even when no point was found, so the record is kept for an actor that was neither
    // moved nor marked as placed. It holds the tile as given, without the half side.
    appear.flag = 1;
    appear.x = x;
    appear.y = y;
    appear.first = core::argInt(args, count, 3);
    appear.second = core::argInt(args, count, 4);
    return ScriptValue::ofInt(0);
}

}  // namespace

// As with the battle natives, a function above is reachable only through its entry here.
void addFighterStatNatives() {
    script::runtime::addNativeBodies({
        {"FighterSetHp", nativeFighterSetHp},
        {"FighterGetHp", nativeFighterGetHp},
        {"FighterSetWeaponSkillLevel", nativeFighterSetWeaponSkillLevel},
        {"FighterSetLevel", nativeFighterSetLevel},
        {"AIGuardPoint", nativeAIGuardPoint},
        {"AITargetLock", nativeAITargetLock},
        {"AIEnemyAppear", nativeAIEnemyAppear},
    });
}

}  // namespace halvren::battle
