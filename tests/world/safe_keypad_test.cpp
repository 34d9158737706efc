/*
 * Follows a safe's keypad from the layout of its keys to the script call that receives the code. A
 * press arms the key under the pointer, and a release on that same key types it into the screen
 * state. The eighth digit hands the number to OnCode on the world's safe_target and clears that
 * target, so a test must set it again before typing another code. The layout comes from shared
 * tunables, which the tests clear so that no key is shifted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/config/tuning.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "script/traits.h"
#include "support/script_rig.h"
#include "world/interact/safe_keypad.h"

namespace halvren::world {
namespace {

using namespace script;
using namespace script::runtime;

// A key is column + 3 * row, counted in steps of 42 from (259, 124), so (343, 291.9) is column 2,
// row 3, key 11. Left and top edges belong to a key, right and bottom ones do not: 385 = 259 + 3 *
// 42 and 292 = 124 + 4 * 42 are off the table.
TEST(SafeKeypad, KeysLieOnATableOfThreeColumnsAndFourRows) {
    config::clearTunables();
    struct Case {
        float x, y;
        std::optional<std::int32_t> key;
    };
    const Case cases[] = {
        {259, 124, 0},        {301, 124, 1},  {343, 165, 2},  {259, 166, 3},  {343, 291.9f, 11},
        {385, 124, {}},       {259, 292, {}}, {258.9f, 124, {}}, {259, 123.9f, {}}, {300.9f, 208, 6},
    };
    for (const Case& c : cases) EXPECT_EQ(safeKeyAt(c.x, c.y), c.key) << c.x << "," << c.y;
    // Floats truncate; a moved origin moves every key.
    ASSERT_TRUE(config::setTunable("safe_key_width", config::TunableValue::ofFloat(10.9f)));
    // With this offset at 0 the columns start at 210, and keys of width 10 end at 240. Were 10.9
    // kept, 240 would still fall in column 2 (30 / 10.9 = 2.75).
    ASSERT_TRUE(config::setTunable("safe_key_start_x", config::TunableValue::ofInt(0)));
    EXPECT_EQ(safeKeyAt(210, 124), 0);
    EXPECT_EQ(safeKeyAt(239.9f, 124), 2);
    EXPECT_EQ(safeKeyAt(240, 124), std::nullopt);
    // A key of no width or height finds nothing: no division by zero, no NaN key.
    for (const float bad : {0.0f, -42.0f, 0.5f}) {
        // 0.5 belongs with 0 because it truncates to 0. The offset is still 0 here, so x = 210
        // would otherwise be key 0.
        ASSERT_TRUE(config::setTunable("safe_key_width", config::TunableValue::ofFloat(bad)));
        EXPECT_EQ(safeKeyAt(210, 124), std::nullopt) << bad;
        EXPECT_EQ(safeKeyAt(std::nanf(""), 124), std::nullopt);
    }
    config::clearTunables();
    ASSERT_TRUE(config::setTunable("safe_key_height", config::TunableValue::ofInt(0)));
    EXPECT_EQ(safeKeyAt(259, 124), std::nullopt);
    config::clearTunables();
}

// The centre of a key with the default layout.
std::pair<float, float> keyCentre(std::int32_t key) {
    // 21 is half a key. Key 4 is column 1, row 1, so its centre is (322, 187).
    return {210.0f + 49.0f + 42.0f * static_cast<float>(key % 3) + 21.0f, 100.0f + 24.0f + 42.0f * static_cast<float>(key / 3) + 21.0f};
}

class Keypad : public ::testing::Test {
protected:
    void SetUp() override { config::clearTunables(); }
    void TearDown() override { rules::resetRules(); }

    // A safe whose component keeps the last code it was given.
    ScriptObject& safe(std::string_view extra = "") {
        rig = std::make_unique<test::ScriptRig>(std::string("component Lock { var int last; var int calls;\n"
                                                            "  fn OnCode(code) { last = code; calls = calls + 1; } }\n") +
                                                std::string(extra));
        EXPECT_TRUE(rig->ok()) << rig->error;
        world->runtime = std::move(rig->runtime);
        // The world owns the record and the script object only points to it, so the record is
        // stored first and its address taken afterwards.
        world->engineRecords.push_back(std::make_unique<state::WorldObject>());
        rig->host->engine = world->engineRecords.back().get();
        rig->host->engine->kind = state::ObjectKind::area;
        world->safe_target = rig->host;
        return *rig->host;
    }
    std::int32_t lockVar(std::string_view name) {
        return valueAsInt(findObjectVariable(*rig->componentObject("Lock"), *internName(name))->value);
    }
    // A press and a release on keys; answers the last release's handled flag.
    bool press(std::int32_t down, std::int32_t up) {
        const auto [dx, dy] = keyCentre(down);
        const auto [ux, uy] = keyCentre(up);
        pressSafeKey(screen, dx, dy);
        Result<bool> handled = enterSafeCode(screen, *world, ux, uy);
        // This looks at the Result, not the flag inside it: a release that types nothing answers
        // false without failing here, while an error fails the test.
        EXPECT_TRUE(handled);
        return handled && *handled;
    }
    void type(std::initializer_list<std::int32_t> keys) {
        for (std::int32_t key : keys) EXPECT_TRUE(press(key, key)) << key;
    }
    std::string code() const { return std::string(screen.code.data(), screen.digits); }

    // Members go in reverse order, so the world, with the runtime it took over, is destroyed
    // before the rig.
    std::unique_ptr<test::ScriptRig> rig;
    std::unique_ptr<state::World> world = std::make_unique<state::World>();
    state::SafeScreen screen;
};

TEST_F(Keypad, AReleaseTypesOnlyTheKeyItWasPressedOn) {
    safe();
    EXPECT_FALSE(press(4, 5));  // pressed on 5, released on 6
    EXPECT_EQ(code(), "");
    EXPECT_EQ(screen.armed, 0);
    // Without a press nothing is armed.
    const auto [x, y] = keyCentre(4);
    EXPECT_FALSE(*enterSafeCode(screen, *world, x, y));
    // A press off the keys arms nothing.
    pressSafeKey(screen, 0, 0);
    EXPECT_EQ(screen.armed, 0);
    EXPECT_FALSE(*enterSafeCode(screen, *world, x, y));
}

TEST_F(Keypad, DeleteTakesTheLastDigitAndClearEmptiesWithoutACheck) {
    safe();
    type({0, 1, 9, 2});  // 1, 2, delete, 3
    EXPECT_EQ(code(), "13");
    // Two digits are left, so the third delete meets an empty code; type() still expects it to be
    // reported as handled.
    type({9, 9, 9});  // deleting past the start does nothing
    EXPECT_EQ(code(), "");
    type({10, 4, 11});
    EXPECT_EQ(code(), "");
    EXPECT_EQ(lockVar("calls"), 0);
    EXPECT_EQ(world->safe_target, rig->host);
}

TEST_F(Keypad, TheEighthDigitClosesTheKeypadAndHandsTheCodeOver) {
    ScriptObject& lock = safe();
    type({10, 10, 10, 10, 10, 10, 10});
    EXPECT_EQ(code(), "0000000");
    type({10});
    EXPECT_EQ(code(), "");
    // An unheard code would also leave last at 0, so the call counter is what proves that OnCode
    // ran.
    EXPECT_EQ(lockVar("calls"), 1);
    EXPECT_EQ(lockVar("last"), 0);
    EXPECT_EQ(world->safe_target, nullptr);
    // Leading zeros drop; with the keypad closed the code empties unheard.
    world->safe_target = &lock;
    type({10, 10, 0, 1, 2, 3, 4, 5});
    EXPECT_EQ(lockVar("last"), 123456);
    // The previous eighth digit cleared safe_target, so 99999999 reaches no script and calls stays
    // at 2.
    type({8, 8, 8, 8, 8, 8, 8, 8});
    EXPECT_EQ(lockVar("calls"), 2);
    EXPECT_EQ(code(), "");
    EXPECT_EQ(world->box_opening_pending, 0);
}

TEST_F(Keypad, ASafeThatOpensAtOnceQueuesItsBoxForTheSelectedActor) {
    ScriptObject& lock = safe();
    ASSERT_TRUE(setObjectVar(lock, "cnt_itm", {ScriptValue::ofInt(2), VarKind::int_}));
    // The built-in Action row 7 (Explore) opens boxes at once.
    ASSERT_TRUE(setObjectVar(lock, "action", {ScriptValue::ofInt(7), VarKind::int_}));
    ScriptObject* hero = *world->runtime->createObject("nato", nullptr);
    world->engineRecords.push_back(std::make_unique<state::WorldObject>());
    hero->engine = world->engineRecords.back().get();
    hero->engine->kind = state::ObjectKind::actor;
    // No selected actor: no opening.
    type({0, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(world->box_opening_pending, 0);
    world->selected_hero = "nato";
    // The eight digits typed without a selected actor closed the keypad, so the safe has to be
    // targeted again.
    world->safe_target = &lock;
    type({0, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(world->box_opening_pending, 1);
    EXPECT_EQ(world->box_opening.object, &lock);
    EXPECT_EQ(world->box_opening.hero, hero);
    EXPECT_EQ(world->box_opening.countdown, 8u);
}

TEST(SafeKeypadDeathTest, AFoundationWithoutAreaOnCodeStops) {
    // In this style the child process runs the test again from its start instead of continuing
    // from a fork, so it compiles its own small foundation.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ParseDiagnostic diagnostic;
    auto small = compileFoundation("trait Area for area { live fn OnStart() { } }", diagnostic);
    ASSERT_TRUE(small) << diagnostic.message;
    EXPECT_EXIT(areaOnCodeIn(**small), ::testing::ExitedWithCode(1), "foundation/traits.hvs has no method Area.OnCode");
    EXPECT_EQ(areaOnCodeIn(loadFoundation()).name, "OnCode");
}

}  // namespace
}  // namespace halvren::world
