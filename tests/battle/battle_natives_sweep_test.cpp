/*
 * Runs the bodies of 27 battle natives on values of 24 kinds, looking for crashes and unnamed
 * errors rather than for right answers. Three rigs give the surroundings: a battle, no battle, and
 * a battle without a grid. All calls within a rig share its objects, so a body also meets whatever
 * state the calls before it left. The count at the end proves that the loops ran in full.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "script/runtime/native_bodies.h"
#include "script/runtime/runtime.h"
#include "support/battle_rig.h"

namespace halvren::battle {
namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;

// Each name must have a body, or the test stops. The number of names is a factor of the final
// count, so a change here needs one there.
constexpr std::string_view kBattleNatives[] = {
    "BattleLose", "BattleWin", "BattleSpawnEnemy", "BattleSpawnHero", "BattleSpawnCivilian", "FighterTransform",
    "FighterPopup", "FighterAlive", "FighterSide", "FighterAddState", "FighterNative", "FighterGetLastAttacker",
    "FighterSetTarget", "FighterDamage", "FighterSetHp", "FighterGetHp", "FighterSetWeaponSkillLevel", "FighterSetLevel",
    "AIGuardPoint", "AITargetLock", "AIEnemyAppear", "AIFreeTile", "AIGetTurnNo", "BattleNearest", "EndTurnGlobal",
    "PlaceCombatActor", "PutLargeTimeBomb",
};

// Every body with arguments of every kind, from none (a null list) to six,
// in a battle, outside one, without a grid and without a World: each answers
// or fails with a named error, and a sanitizer build sees no bad access.
TEST(BattleNativesSweep, EveryKindAndCountOfArguments) {
    test::BattleRig battle;
    test::BattleRig outside(false);
    test::BattleRig flat(true, false);
    // Gives the bodies that follow an attacker or target link something to follow.
    battle.fighter(0).lastAttacker = {3, {1, 0}};
    battle.fighter(1).lastAttacker = {40, {1, 0}};  // a link past the list
    battle.fighter(1).target = {2, {1, 0}};
    // Vardun's way of making the bomb, from its class file.
    battle.world->block_hook = nullptr;
    battle.world->class_texts["ft_time_bomb_large.ss"] = "int hp;\nfunction init() { hp = 1; }\n";
    std::uint64_t calls = 0;
    // Thousands of calls warn of the same few things.
    const LogLevel level = logLevel();
    setLogLevel(LogLevel::none);

    for (test::BattleRig* rig : {&battle, &outside, &flat}) {
        ScriptObject& wolf = rig->object("wolf");
        // These arrays are declared ahead of the kinds built from them, so they last as long as
        // the calls that use them.
        const ScriptValue pair[] = {ScriptValue::ofInt(1), ScriptValue::ofInt(1)};
        const ScriptValue one[] = {ScriptValue::ofString("wolf")};
        static const script::ScriptMap emptyMap{nullptr, 0, nullptr, 0};
        // Mixes ordinary values with edges: both 32-bit limits, NaN, a float far outside the
        // integer range, names with and without an object, a null object and a null list. A new
        // kind changes the factor 24 below.
        const std::vector<ScriptValue> kinds = {
            ScriptValue::nil(),
            ScriptValue::ofInt(0),
            ScriptValue::ofInt(-1),
            ScriptValue::ofInt(std::numeric_limits<std::int32_t>::max()),
            ScriptValue::ofInt(std::numeric_limits<std::int32_t>::min()),
            ScriptValue::ofFloat(std::nanf("")),
            ScriptValue::ofFloat(-1e30f),
            ScriptValue::ofFloat(2.5f),
            ScriptValue::ofBool(true),
            ScriptValue::ofString("wolf"),
            ScriptValue::ofString("bear"),
            ScriptValue::ofString(""),
            ScriptValue::ofString("ghost"),
            ScriptValue::ofString("sleep"),
            ScriptValue::ofString("dummy"),
            ScriptValue::ofString("a::b"),
            ScriptValue::ofString("x/"),
            ScriptValue::ofString("\x01\n"),
            script::runtime::referenceTo(wolf),
            ScriptValue::ofObject(nullptr),
            ScriptValue::ofList(nullptr, 0),
            ScriptValue::ofList(one, 1),
            ScriptValue::ofList(pair, 2),
            ScriptValue::ofMap(&emptyMap),
        };
        const std::size_t k = kinds.size();
        for (std::string_view name : kBattleNatives) {
            SCOPED_TRACE(std::string(name));
            const script::runtime::NativeFunction body = script::runtime::findNativeBody(name);
            ASSERT_NE(body, nullptr);
            for (void* context : {static_cast<void*>(rig->world.get()), static_cast<void*>(nullptr)}) {
                // A null self is tried only with the empty argument list; the longer lists run on
                // the wolf.
                for (ScriptObject* self : {&wolf, static_cast<ScriptObject*>(nullptr)})
                    (void)body(context, rig->rt(), self, nullptr, 0);
                // Step 0 puts one kind in every place, step 1 takes neighbours, and step 7, which
                // shares no factor with 24, spreads them out. With shift 22, step 7 and three
                // arguments the indices are 22, 29 % 24 = 5 and 36 % 24 = 12: the list of two, NaN
                // and "ghost".
                for (std::uint32_t count = 1; count <= 6; ++count)
                    for (std::size_t shift = 0; shift < k; ++shift)
                        for (std::size_t step : {std::size_t(0), std::size_t(1), std::size_t(7)}) {
                            std::vector<ScriptValue> args;
                            for (std::uint32_t i = 0; i < count; ++i) args.push_back(kinds[(shift + i * step) % k]);
                            auto answer = body(context, rig->rt(), &wolf, args.data(), count);
                            ++calls;
                            if (!answer) {
                                EXPECT_NE(errorName(answer.error()), std::string_view()) << count;
                            }
                        }
            }
        }
    }
    setLogLevel(level);
    // Rigs, names, contexts, argument counts, shifts and steps multiply to 69984. The calls
    // without arguments are not counted.
    EXPECT_EQ(calls, 3u * 27 * 2 * 6 * 24 * 3);
    // Shows that at least one spawn went through, so the sweep reached code behind the argument
    // checks.
    EXPECT_GT(battle.world->spawn_counter, 0);
    EXPECT_EQ(script::runtime::objectByName(outside.rt(), "TimeBombLarge1"), nullptr)
        << "a project's hook finds no block of Vardun's file";
}

}  // namespace
}  // namespace halvren::battle
