/*
 * Checks what script components answer at run time, through trait methods, events, roles and the
 * battle natives. Each test builds a ScriptRig from component source and works on its host object
 * and component objects. Trait methods are mostly called through one helper that turns the outcome
 * into text; events need a subscribed handler before they are emitted. What handlers did is read
 * back from component variables, the log or the battle's own log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.h"
#include "battle/state/battle_state.h"
#include "classic/components.h"
#include "core/natives/natives.h"
#include "script/runtime/trait_calls.h"
#include "support/script_rig.h"
#include "world/state/world.h"

namespace halvren::script::runtime {
namespace {

using test::ScriptRig;
using test::valueString;

// Calls a trait method on the rig's host alone and returns one string for each outcome: the
// error's name, "no answer" when no component had a say, or the printed value. Strings print in
// quotes, so a number and a string with the same digits stay apart.
std::string ask(ScriptRig& rig, std::string_view method, std::vector<ScriptValue> args = {}) {
    const TraitMethod* m = findTraitMethod(method);
    EXPECT_NE(m, nullptr) << method;
    ScriptObject* hosts[] = {rig.host};
    auto r = callTraitMethod(*rig.runtime, hosts, 1, *m, args.data(), static_cast<std::uint32_t>(args.size()));
    if (!r) return std::string(errorName(r.error()));
    if (!r->answered) return "no answer";
    return valueString(r->value);
}

// Each method has its own way to merge the components' answers. In CanPush a nil does not veto and
// a 0 counts as false. OnHit hands a whole number along: 10 - 3 is 7, then "5 " becomes 5; 2.9 is
// cut to 2 and nil keeps it. TurnPriority adds up: 3, true as 1 and "x" as 0 give 4. StandAngle
// passes over nil to the list, and OnVar ends with the last answer, 2.
TEST(TraitCalls, CombineModes) {
    struct Case {
        const char* components;
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        {"component A { fn CanPush() { return true; } } component B { fn CanPush() { return nil; } }"
         " component C { fn CanPush() { return true; } }", "Fighter.CanPush", "true"},
        {"component A { fn CanPush() { return 0; } } component B { fn CanPush() { return missing(); } }",
         "Fighter.CanPush", "false"},
        {"component A { fn Other() { return 1; } }", "Fighter.CanPush", "no answer"},
        {"component A { fn OnHit(a, w, amount) { return amount - 3; } }"
         " component B { fn OnHit(a, w, amount) { return \"5 \"; } }", "Fighter.OnHit", "5"},
        {"component A { fn OnHit(a, w, amount) { return 2.9; } } component B { fn OnHit(a, w, amount) { return nil; } }",
         "Fighter.OnHit", "2"},
        {"component A { fn TurnPriority(s) { return 3; } } component B { fn TurnPriority(s) { return true; } }"
         " component C { fn TurnPriority(s) { return \"x\"; } }", "Fighter.TurnPriority", "4"},
        {"component A { fn OnAction(n, h) { return false; } } component B { fn OnAction(n, h) { return 0; } }",
         "Area.OnAction", "false"},
        {"component A { fn StandAngle(m) { return nil; } } component B { fn StandAngle(m) { return [1, 2]; } }",
         "Fighter.StandAngle", "[1, 2]"},
        {"component A { fn OnVar(n, v) { return 1; } } component B { fn OnVar(n, v) { return 2; } }", "Fighter.OnVar", "2"},
    };
    for (const Case& c : cases) {
        ScriptRig rig(c.components);
        ASSERT_TRUE(rig.ok()) << rig.error;
        // Some rows contain handlers that may fail, such as the call of missing(), and their
        // warnings would clutter the test output. The level goes back to warn after each row.
        setLogLevel(LogLevel::none);
        // All rows get the same three arguments. Handlers that declare fewer parameters ignore the
        // rest; 10 is the amount that OnHit sees.
        EXPECT_EQ(ask(rig, c.method, {ScriptValue::nil(), ScriptValue::nil(), ScriptValue::ofInt(10)}), c.expected)
            << c.components;
        setLogLevel(LogLevel::warn);
    }
}

// B must receive A's 7, not the original 10, so the result is 70; with the first argument it would
// be 100.
TEST(TraitCalls, ChainPassesTheChangedArgumentOn) {
    ScriptRig rig("component A { fn OnHit(a, w, amount) { return 7; } }"
                  " component B { fn OnHit(a, w, amount) { return amount * 10; } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    EXPECT_EQ(ask(rig, "Fighter.OnHit", {ScriptValue::nil(), ScriptValue::nil(), ScriptValue::ofInt(10)}), "70");
}

// Each class remembers the functions its trait methods and event handlers
// found, in a few places: more methods than places, called in turns with
// events between, must each keep their own answer.
TEST(TraitCalls, RepeatedCallsKeepEachMethodsOwnHandler) {
    ScriptRig rig("component A { var int runs;\n"
                  "  fn OnHit(a, w, amount) { return amount - 1; }\n"
                  "  fn TurnPriority(s) { return 3; }\n"
                  "  fn CanPush() { return false; }\n"
                  "  fn StandAngle(m) { return [m]; }\n"
                  "  fn OnVar(n, v) { return v; }\n"
                  "  fn Handle() { runs += 1; }\n"
                  "  fn Other() { runs += 100; } }\n"
                  "component B { fn OnHit(a, w, amount) { return amount * 2; } fn Handle() { return 1; } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    ScriptRuntime& rt = *rig.runtime;
    ASSERT_TRUE(subscribeHandler(rt, rig.componentObject("A"), "E", "Handle"));
    ASSERT_TRUE(subscribeHandler(rt, rig.componentObject("B"), "E", "Handle"));
    ASSERT_TRUE(subscribeHandler(rt, rig.componentObject("A"), "G", "Other"));
    const ScriptValue ten[] = {ScriptValue::nil(), ScriptValue::nil(), ScriptValue::ofInt(10)};
    for (int round = 0; round < 3; ++round) {
        // A makes 10 into 9 and B doubles it to 18.
        EXPECT_EQ(ask(rig, "Fighter.OnHit", {ten[0], ten[1], ten[2]}), "18");
        EXPECT_EQ(ask(rig, "Fighter.TurnPriority", {ScriptValue::nil()}), "3");
        // The result counts the handlers that ran, here one in each component, and is not built
        // from what they return.
        EXPECT_EQ(*emitEvent(rt, nullptr, "E", nullptr, 0), 2);
        EXPECT_EQ(ask(rig, "Fighter.CanPush"), "false");
        // The argument changes with the round, so an answer carried over from an earlier call
        // would show; only the function found may be remembered.
        EXPECT_EQ(ask(rig, "Fighter.StandAngle", {ScriptValue::ofInt(round)}), "[" + std::to_string(round) + "]");
        EXPECT_EQ(*emitEvent(rt, nullptr, "G", nullptr, 0), 1);
        EXPECT_EQ(ask(rig, "Fighter.OnVar", {ScriptValue::ofString("n"), ScriptValue::ofInt(4)}), "4");
        // Neither component has this function, and that must hold in each round, between calls
        // that do find one.
        EXPECT_EQ(ask(rig, "Hero.CanSelect"), "no answer");
    }
    // Each round adds 1 through E and 100 through G, so three rounds give 303. Any other sum means
    // an event reached the wrong function or ran it too often.
    EXPECT_EQ(valueString(findObjectVariable(*rig.componentObject("A"), *internName("runs"))->value), "303");
}

// Indexing past the end of a one-element list makes A's handler fail. Its share is dropped with a
// warning, and B's 2 still becomes the answer.
TEST(TraitCalls, FailingHandlersAreLoggedAndSkipped) {
    ScriptRig rig("component A { fn TurnPriority(s) { return [1][5]; } } component B { fn TurnPriority(s) { return 2; } }",
                  "h.hvs");
    ASSERT_TRUE(rig.ok()) << rig.error;
    LogCapture capture;
    EXPECT_EQ(ask(rig, "Fighter.TurnPriority", {ScriptValue::nil()}), "2");
    // rfind with position 0 tests that the text starts this way: file and line come first and the
    // component and method last. The error text between them is left open.
    EXPECT_EQ(capture.text().rfind("warning: h.hvs:1: ", 0), 0u) << capture.text();
    EXPECT_NE(capture.text().find(" (A.TurnPriority)\n"), std::string::npos) << capture.text();
    LogCapture other;
    // Called directly, with no script position given, the warning has no file and line.
    warnHandlerError("A", "OnHit", Error::NoSuchMethod);
    EXPECT_EQ(other.text(), "warning: A.OnHit: NoSuchMethod\n");
}

TEST(TraitCalls, RolesGateComponents) {
    ScriptRig rig("component E for fighter { fn CanPush() { return false; } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    // Roles are bits in a mask. The needed bits are written straight into the component here, so
    // the host's method set has to be computed again by hand.
    rig.components[0]->neededRoles = 2;  // Enemy
    recomputeMethodSet(*rig.runtime, *rig.host);
    rig.host->roleMask = 1;  // Hero
    EXPECT_EQ(ask(rig, "Fighter.CanPush"), "no answer");
    // With no component answering, the caller falls back to true; E's false takes effect only once
    // the host holds the role.
    EXPECT_TRUE(*fighterCanPush(*rig.runtime, *rig.host));
    ASSERT_TRUE(setFighterRole(*rig.runtime, *rig.host, kEnemyRole, true));
    EXPECT_EQ(ask(rig, "Fighter.CanPush"), "false");
    EXPECT_FALSE(*fighterCanPush(*rig.runtime, *rig.host));
}

// The component needs the very role whose gain and loss it records. It hears the gain, so the role
// must already be set when OnRoleGained is called.
TEST(TraitCalls, GrantingAndTakingRoles) {
    ScriptRig rig(
        "component Log for fighter { var string seen = \"\";\n"
        "  fn OnRoleGained(role) { seen = seen + \"+\" + role; }\n"
        "  fn OnRoleLost(role) { seen = seen + \"-\" + role; } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    rig.componentObject("Log")->neededRoles = 2;  // answers only while Enemy
    ScriptObject& host = *rig.host;
    ASSERT_TRUE(setFighterRole(*rig.runtime, host, kEnemyRole, true));
    // Granting a role the fighter already holds must not call OnRoleGained again; otherwise seen
    // would hold "+Enemy" twice.
    ASSERT_TRUE(setFighterRole(*rig.runtime, host, kEnemyRole, true));
    // Looks the variable up afresh on each call, so it shows the state at that moment.
    auto seen = [&] { return valueString(findObjectVariable(*rig.componentObject("Log"), *internName("seen"))->value); };
    EXPECT_EQ(seen(), "\"+Enemy\"");
    // The role's components are still asked while it is being taken.
    ASSERT_TRUE(setFighterRole(*rig.runtime, host, kEnemyRole, false));
    EXPECT_EQ(host.roleMask, 0);
    EXPECT_EQ(seen(), "\"+Enemy-Enemy\"");
}

TEST(TraitCalls, ClassNamesAndCombatLevels) {
    ScriptRig rig("component T { fn init() { } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    // The outer entry has no path of its own and leads to two inner ones; the name comes from the
    // second, without folder and extension. The backslash counts as a folder separator.
    ClassicSourceEntry inner[] = {{"classes/Weapon.s", nullptr, 0, true}, {"classes\\wp_pistol.s", nullptr, 0, true}};
    ClassicSourceEntry outer[] = {{"", inner, 2, false}};
    EXPECT_EQ(classNameFromSources({outer, 1}).value_or("none"), "wp_pistol");
    // A source outside any folder gives no class name.
    ClassicSourceEntry plain[] = {{"X.s", nullptr, 0, true}};
    EXPECT_FALSE(classNameFromSources({plain, 1}));
    ScriptClass* cls = rig.runtime->newClass();
    cls->sourcePath = "levels/Guard.cls";
    EXPECT_EQ(objectClassName(*rig.runtime, cls), "Guard");
    cls->sourcePath = "other";
    EXPECT_EQ(objectClassName(*rig.runtime, cls), "Guard");  // kept once found
    ScriptClass* level = rig.runtime->newClass();
    level->sourcePath = "classes/combatlevel.s";
    EXPECT_TRUE(isCombatLevel(level));
    // The answer follows the current path, unlike the class name above, and the comparison is
    // case-sensitive.
    level->sourcePath = "classes/CombatLevel.s";
    EXPECT_FALSE(isCombatLevel(level));
    EXPECT_EQ(classScriptName("door"), "door.s");
    EXPECT_EQ(underscoreName("a", "b"), "a_b");
    // Calling a function whose name was never interned must succeed without an answer and must not
    // add a symbol. This works as a check only while no other code in the test program interns
    // that name.
    const std::uint32_t before = symbolCount();
    auto none = callObjectFunction(*rig.runtime, *rig.host, "NeverMentionedAnywhere42", nullptr, 0);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->answered);
    EXPECT_EQ(symbolCount(), before);
}

// A world in battle with the rig's host as an enemy fighter and the natives.
struct BattleRig {
    world::state::World world;
    ScriptRig& rig;
    // Keeps a reference to the rig and stores its host in the fighter slot, so the rig must
    // outlive this object.
    explicit BattleRig(ScriptRig& r) : rig(r) {
        world.inBattle = true;
        world.battle = std::make_unique<battle::state::BattleState>();
        world.battle->running = true;
        // Creates the battle log, empty, so a test can compare its whole text.
        world.battle->log.emplace();
        battle::state::FighterSlot slot;
        slot.object = rig.host;
        slot.side = battle::state::kEnemySide;
        slot.tileX = 4;
        slot.tileY = 5;
        world.battle->fighters.push_back(slot);
        EXPECT_TRUE(core::registerNatives(*rig.runtime, &world));
    }
};

TEST(Events, SubscribeEmitAndBattleVariables) {
    ScriptRig rig(
        "component A for fighter { var int runs = 0; var string order = \"\";\n"
        "  fn Handle() { runs = runs + 1; }\n"
        "  fn OnVar(name, value) { order = order + name; } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    BattleRig battle(rig);
    ScriptRuntime& rt = *rig.runtime;
    ScriptObject* a = rig.componentObject("A");
    EXPECT_EQ(*subscribeHandler(rt, a, "E", "Handle"), 1);
    // The same handler is not added twice for one event; the 0 says nothing new was subscribed,
    // and the emit below therefore runs it once.
    EXPECT_EQ(*subscribeHandler(rt, a, "E", "Handle"), 0);
    // A handler name is checked when subscribing, not first when the event is emitted.
    EXPECT_EQ(subscribeHandler(rt, a, "E", "NoSuchHandlerEver9").error(), Error::NoSuchMethod);
    EXPECT_EQ(*emitEvent(rt, &battle.world, "E", nullptr, 0), 1);
    EXPECT_EQ(*emitEvent(rt, &battle.world, "F", nullptr, 0), 0);
    // Without a handler name the object's subscription to E is removed whatever its function; the
    // result is the number removed.
    EXPECT_EQ(*unsubscribeHandler(rt, a, "E", std::nullopt), 1);
    // An event without subscribers is logged too, with n=0, while subscribing and unsubscribing
    // leave no line.
    EXPECT_EQ(battle.world.battle->log->text(), "  emit E n=1\n  emit F n=0\n");
    ScriptValue args[] = {ScriptValue::ofString("n"), ScriptValue::ofInt(1)};
    // n was never set, so adding starts from zero; the 0.5 then turns the whole number 1 into 1.5.
    EXPECT_EQ(valueString(*nativeBattleAddVar(&battle.world, rt, nullptr, args, 2)), "1");
    args[1] = ScriptValue::ofFloat(0.5f);
    EXPECT_EQ(valueString(*nativeBattleAddVar(&battle.world, rt, nullptr, args, 2)), "1.5");
    ScriptValue setX[] = {ScriptValue::ofString("x"), ScriptValue::ofInt(3)};
    EXPECT_EQ(valueString(*nativeBattleSetVar(&battle.world, rt, nullptr, setX, 2)), "3");
    EXPECT_NE(battle.world.battle->log->text().find("  var x = 3\n"), std::string::npos);
    // OnVar ran once for each change, two to n and one to x, in that order.
    EXPECT_EQ(valueString(findObjectVariable(*a, *internName("order"))->value), "\"nnx\"");
    EXPECT_EQ(valueString(fighterSideValue(battle.world, *rig.host, "side").value), "\"enemy\"");
    EXPECT_FALSE(fighterSideValue(battle.world, *rig.host, "Side").answered);
    EXPECT_EQ(valueString(fighterSideValue(battle.world, *rig.host, "tile").value), "[4, 5]");
    // The battle object and its x = 3 still exist, so the flag alone decides: setting gives 0 and
    // reading gives nil.
    battle.world.inBattle = false;
    EXPECT_EQ(valueString(*nativeBattleSetVar(&battle.world, rt, nullptr, setX, 2)), "0");
    EXPECT_EQ(valueString(*nativeBattleGetVar(&battle.world, rt, nullptr, setX, 1)), "nil");
}

// The native is found under its script name, with no other name to report, or under its native
// name, which then reports the script name. Unknown names are not found, and neither is the native
// name in the wrong case.
TEST(SymbolLookup, ThreeScriptNameStates) {
    ScriptRig rig("component A { }");
    world::state::World world;
    ASSERT_TRUE(core::registerNatives(*rig.runtime, &world));
    SymbolAnswer byScript = lookupSymbolHook(*rig.runtime, "object::Enable");
    EXPECT_TRUE(byScript.found);
    EXPECT_EQ(byScript.signature, "int(string)");
    EXPECT_FALSE(byScript.scriptName);
    SymbolAnswer byName = lookupSymbolHook(*rig.runtime, "EnableObject");
    EXPECT_TRUE(byName.found);
    EXPECT_EQ(byName.scriptName.value_or("none"), "object::Enable");
    EXPECT_FALSE(lookupSymbolHook(*rig.runtime, "enableobject").found);
    EXPECT_FALSE(lookupSymbolHook(*rig.runtime, "NoSuchNativeEver7").found);
}

}  // namespace
}  // namespace halvren::script::runtime
