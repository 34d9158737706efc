/*
 * Checks what the script runtime does when a handler changes the lists the runtime is working
 * through: subscriptions during an emit, components during a trait call, battle variables during a
 * setter. EventRig builds objects from component source, moves the runtime into a World with a
 * running battle and a log, and ties the script's Poke calls to a C++ callback. A test subscribes
 * handlers and sets onPoke before it emits, so control goes from test to engine to script and back
 * into the test's lambda. The last tests cover log escaping, declaration lookup and the release of
 * battle data.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "battle/state/battle_state.h"
#include "classic/components.h"
#include "script/registry.h"
#include "script/runtime/trait_calls.h"
#include "support/script_rig.h"
#include "world/state/world.h"

namespace halvren::script::runtime {
namespace {

using test::ScriptRig;
using test::valueString;

// A native "Poke" that runs a C++ callback, so a handler can do mid-call
// what a script would do through the natives once the checker links them.
struct Poker {
    // May stay empty: poke tests it before the call, so a script can call Poke in a test that sets
    // no callback.
    std::function<void(const ScriptValue*, std::uint32_t)> onPoke;
};

// The context is the Poker address given at registration, so the cast holds only while Poke is
// registered with a Poker. The callback's outcome never reaches the script, which gets 0 back to
// suit the declared int result.
Result<ScriptValue> poke(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    auto& poker = *static_cast<Poker*>(context);
    if (poker.onPoke) poker.onPoke(args, count);
    return ScriptValue::ofInt(0);
}

// Links the calls written as statements of each function to the natives.
void linkStatementCalls(ScriptFunction* f) {
    // In a helper, ASSERT_NE returns from the helper alone. The test goes on with its calls
    // unlinked.
    ASSERT_NE(f, nullptr);
    // Looks at the top level of the body only. A Poke inside a condition, an assignment or a
    // return value stays unlinked, so the test scripts write it as a statement of its own.
    for (const ScriptStatement& statement : f->body) {
        if (statement.kind != StatementKind::expressionStatement) continue;
        // The tree is reached through const pointers but has to be changed in place, because the
        // runtime later runs these same nodes.
        ExprNode* call = const_cast<ExprNode*>(statement.ops.expr);
        if (call == nullptr || call->kind != ExprKind::call) continue;
        call->ops.call->target->kind = CallTargetKind::native;
        call->ops.call->target->native = call->ops.call->symbol;
    }
}

// Registration keeps a pointer to the poker member, so a rig must stay where it was built and not
// be copied or moved. Members are destroyed in reverse order: world, with the runtime it took
// over, goes before rig.
struct EventRig {
    ScriptRig rig;
    world::state::World world;
    Poker poker;

    explicit EventRig(std::string_view text, std::initializer_list<std::string_view> poking) : rig(text) {
        // When the source doesn't compile, world.runtime stays empty and rt() would dereference
        // null. That is why the tests assert rig.ok() before anything else.
        if (!rig.ok()) return;
        world.runtime = std::move(rig.runtime);  // setBattleVar runs the World's runtime
        world.inBattle = true;
        world.battle = std::make_unique<battle::state::BattleState>();
        world.battle->running = true;
        // The log is optional, and without this step the tests that compare its text would have
        // nothing to read.
        world.battle->log.emplace();
        EXPECT_TRUE(registerNativeEntry(rt(), "Poke", poke, &poker, {"int(any)", "", 0, 0, 0}));
        for (std::string_view name : poking) linkStatementCalls(rig.function(name));
    }
    ScriptRuntime& rt() { return *world.runtime; }
    ScriptObject* component(std::string_view name) { return rig.componentObject(name); }
    // Neither lookup is checked for null, so the named component must exist and declare an int
    // variable called runs.
    std::int32_t runs(std::string_view name) {
        return findObjectVariable(*component(name), *internName("runs"))->value.payload.i;
    }
    // Sends no arguments. The world goes along so that the emit can reach the battle's log.
    Result<std::int32_t> emit(std::string_view event) { return emitEvent(rt(), &world, event, nullptr, 0); }
};

// All three handlers count their runs, but only A's calls Poke. The callback therefore fires while
// A is being run, with B and C still ahead if they were subscribed after it.
constexpr const char* kThreeListeners =
    "component A { var int runs = 0; fn H() { runs = runs + 1; Poke(); } }\n"
    "component B { var int runs = 0; fn H() { runs = runs + 1; } }\n"
    "component C { var int runs = 0; fn H() { runs = runs + 1; } }\n";

// An emit runs the listeners it started with, less those taken out before their turn. When A's
// handler unsubscribes B, the emit returns 1 and B stays at 0. When it subscribes C instead, A and
// B run, the emit returns 2 and C stays at 0.
TEST(Events, ChangesToTheListMidEmit) {
    struct Case {
        const char* name;
        // What A's handler does to the list; A and B listen from the start.
        std::function<void(EventRig&)> change;
        // ran is the count the emit returns. A has no column because it runs once in every case.
        std::int32_t ran, runsB, runsC;
    };
    const Case cases[] = {
        {"a later handler unsubscribed is not run",
         [](EventRig& r) { EXPECT_EQ(*unsubscribeHandler(r.rt(), r.component("B"), "E", "H"), 1); }, 1, 0, 0},
        {"a handler subscribed is not run", [](EventRig& r) { EXPECT_EQ(*subscribeHandler(r.rt(), r.component("C"), "E", "H"), 1); },
         2, 1, 0},
        {"one of another event unsubscribed leaves this emit alone",
         [](EventRig& r) { EXPECT_EQ(*unsubscribeHandler(r.rt(), r.component("B"), "F", std::nullopt), 0); }, 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig per case keeps subscriptions and run counters from leaking into the next
        // one.
        EventRig r(kThreeListeners, {"H"});
        ASSERT_TRUE(r.rig.ok()) << r.rig.error;
        ASSERT_EQ(*subscribeHandler(r.rt(), r.component("A"), "E", "H"), 1);
        ASSERT_EQ(*subscribeHandler(r.rt(), r.component("B"), "E", "H"), 1);
        bool changed = false;
        r.poker.onPoke = [&](const ScriptValue*, std::uint32_t) {
            if (!changed) c.change(r);
            changed = true;
        };
        EXPECT_EQ(*r.emit("E"), c.ran);
        EXPECT_EQ(r.runs("A"), 1);
        EXPECT_EQ(r.runs("B"), c.runsB);
        EXPECT_EQ(r.runs("C"), c.runsC);
    }
}

// The first emit reaches A alone and returns 1, though A's handler adds C meanwhile. The second
// reaches both and returns 2. A's handler then asks for C again, with the result ignored, and C
// still runs once in that emit.
TEST(Events, SubscribedMidEmitRunsFromTheNextEmit) {
    EventRig r(kThreeListeners, {"H"});
    ASSERT_TRUE(r.rig.ok()) << r.rig.error;
    ASSERT_EQ(*subscribeHandler(r.rt(), r.component("A"), "E", "H"), 1);
    r.poker.onPoke = [&](const ScriptValue*, std::uint32_t) { (void)subscribeHandler(r.rt(), r.component("C"), "E", "H"); };
    EXPECT_EQ(*r.emit("E"), 1);
    EXPECT_EQ(*r.emit("E"), 2);
    EXPECT_EQ(r.runs("C"), 1);
    EXPECT_EQ(r.world.battle->log->text(), "  emit E n=1\n  emit E n=2\n");
}

// A's handler emits the event that called it, so emits nest until one is refused. If the limit
// were 4, A would run four times, and the fourth run's emit would get EmitTooDeep. The other three
// nested emits would return 1, as would the outer one.
TEST(Events, NestedEmitsStopAtTheDepthLimit) {
    EventRig r(kThreeListeners, {"H"});
    ASSERT_TRUE(r.rig.ok()) << r.rig.error;
    ASSERT_EQ(*subscribeHandler(r.rt(), r.component("A"), "E", "H"), 1);
    std::vector<std::string> inner;
    r.poker.onPoke = [&](const ScriptValue*, std::uint32_t) {
        Result<std::int32_t> nested = r.emit("E");
        // Pushed after the nested emit has returned, so the results are stored from the deepest
        // level outwards.
        inner.push_back(nested ? std::to_string(*nested) : std::string(errorName(nested.error())));
    };
    // The limit is read from the runtime's snapshot array, so the test follows a change of its
    // size.
    const std::size_t limit = r.rt().emitSnapshots.size();
    EXPECT_EQ(*r.emit("E"), 1);
    EXPECT_EQ(r.runs("A"), static_cast<std::int32_t>(limit));
    ASSERT_EQ(inner.size(), limit);
    EXPECT_EQ(inner.front(), "EmitTooDeep");  // the innermost answers first
    for (std::size_t i = 1; i < inner.size(); ++i) EXPECT_EQ(inner[i], "1");
    // The depth must come back to zero even though one emit was refused. Otherwise later emits
    // would start with part of the limit used up.
    EXPECT_EQ(r.rt().emitDepth, 0u);
    // The limit is on depth, not on the number of emits.
    r.poker.onPoke = nullptr;
    for (std::size_t i = 0; i < limit + 1; ++i) EXPECT_EQ(*r.emit("E"), 1);
}

TEST(Events, HandlersOnDetachedOrInactiveHostsAreSkipped) {
    EventRig r(kThreeListeners, {"H"});
    ASSERT_TRUE(r.rig.ok()) << r.rig.error;
    ASSERT_EQ(*subscribeHandler(r.rt(), r.component("B"), "E", "H"), 1);
    ASSERT_EQ(*subscribeHandler(r.rt(), r.component("C"), "E", "H"), 1);
    auto& components = r.rig.host->components;
    // Takes C out of its host's list without unsubscribing it, so the emit itself has to notice
    // that the listener is gone.
    components.erase(std::find(components.begin(), components.end(), r.component("C")));
    EXPECT_EQ(*r.emit("E"), 1);
    EXPECT_EQ(r.rt().subscriptions.size(), 1u);  // the detached one is dropped
    // B is still attached here. Its host being inactive is enough for the emit to pass over it and
    // return 0.
    r.rig.host->active = 0;
    EXPECT_EQ(*r.emit("E"), 0);
    EXPECT_EQ(r.runs("B"), 1);
}

// After an emit has found each listener once, a listener taken out is
// dropped and one that moved up in its host's components still hears.
TEST(Events, ListenersThatMoveInTheirHostAfterAnEmitAreFoundWhereTheyAre) {
    EventRig r(kThreeListeners, {"H"});
    ASSERT_TRUE(r.rig.ok()) << r.rig.error;
    ASSERT_EQ(*subscribeHandler(r.rt(), r.component("B"), "E", "H"), 1);
    ASSERT_EQ(*subscribeHandler(r.rt(), r.component("C"), "E", "H"), 1);
    EXPECT_EQ(*r.emit("E"), 2);
    auto& components = r.rig.host->components;
    // Everything behind B moves up one place, so a position remembered from the first emit would
    // no longer fit C.
    components.erase(std::find(components.begin(), components.end(), r.component("B")));
    EXPECT_EQ(*r.emit("E"), 1);
    EXPECT_EQ(r.rt().subscriptions.size(), 1u);
    components.push_back(r.component("B"));
    // From a list A, B, C the erase leaves A, C, and the push and swap then make it B, C, A. B is
    // attached again but not subscribed, so only C hears this emit and its count goes from 2 to 3.
    std::swap(components.front(), components.back());
    EXPECT_EQ(*r.emit("E"), 1);  // B's subscription went with it
    EXPECT_EQ(r.runs("B"), 1);
    EXPECT_EQ(r.runs("C"), 3);
}

// Handlers that grow the lists the engine is walking: these are run under
// the address sanitizer build as well.
TEST(Events, HandlerAttachingToItsOwnHostMidCall) {
    EventRig r(
        "component A { var int runs = 0; fn OnHit(a, w, amount) { runs = runs + 1; Poke(); return amount - 1; }\n"
        "  fn H() { runs = runs + 1; Poke(); } }\n"
        "component X { var int runs = 0; fn OnHit(a, w, amount) { return amount - 1; } fn H() { } }\n",
        {"OnHit", "H"});
    ASSERT_TRUE(r.rig.ok()) << r.rig.error;
    ScriptObject& host = *r.rig.host;
    const ComponentDecl* extra = r.rig.component("X");
    r.poker.onPoke = [&](const ScriptValue*, std::uint32_t) {
        // The assertion can only leave the lambda, not the test. The size checks further down
        // catch an attach that did not happen.
        for (int i = 0; i < 40; ++i) ASSERT_TRUE(classic::attachComponent(r.rt(), host, *extra, nullptr, 0));
    };
    // Taken before the call, because the expected result depends on how many components the chain
    // starts with.
    const std::size_t before = host.components.size();
    const TraitMethod* onHit = findTraitMethod("Fighter.OnHit");
    ASSERT_NE(onHit, nullptr);
    ScriptObject* hosts[] = {&host};
    // The amount comes last and is the value the chain hands on. Each OnHit returns it less one,
    // so two components would turn 10 into 9 and then 8.
    ScriptValue args[] = {ScriptValue::nil(), ScriptValue::nil(), ScriptValue::ofInt(10)};
    auto result = callTraitMethod(r.rt(), hosts, 1, *onHit, args, 3);
    ASSERT_TRUE(result) << errorName(result.error());
    // Components attached mid-chain are asked from the next call on.
    EXPECT_EQ(valueString(result->value), std::to_string(10 - static_cast<int>(before)));
    EXPECT_EQ(host.components.size(), before + 40);

    ASSERT_EQ(*subscribeHandler(r.rt(), r.component("A"), "E", "H"), 1);
    EXPECT_EQ(*r.emit("E"), 1);
    // A's H pokes as well and attaches forty more. A's counter then stands at 2, one run from
    // OnHit and one from H.
    EXPECT_EQ(host.components.size(), before + 80);
    EXPECT_EQ(r.runs("A"), 2);
}

// Setting x runs OnVar, which pokes, which sets xy, and so on until the name is six characters
// long. That makes six variables, x to xyyyyy. order collects x, xy, xyy and the rest in the order
// set, because each handler appends its name before it pokes.
TEST(Events, FighterOnVarSettingAnotherBattleVariable) {
    EventRig r("component A for fighter { var string order = \"\";\n"
               "  fn OnVar(name, value) { order = order + name; Poke(name); } }",
               {"OnVar"});
    ASSERT_TRUE(r.rig.ok()) << r.rig.error;
    battle::state::BattleState& battle = *r.world.battle;
    battle::state::FighterSlot slot;
    slot.object = r.rig.host;
    slot.side = battle::state::kEnemySide;
    // Puts the component's host among the battle's fighters, which is where OnVar has to find it.
    battle.fighters.push_back(slot);
    r.poker.onPoke = [&](const ScriptValue* args, std::uint32_t count) {
        ASSERT_EQ(count, 1u);
        // An owned copy of the name, which can be extended for the next variable.
        const std::string name(args[0].payload.s);
        // Each variable set from a handler grows the list the setter holds.
        if (name.size() < 6) {
            ASSERT_TRUE(setBattleVar(battle, r.world, name + "y", ScriptValue::ofInt(2)));
        }
    };
    ASSERT_TRUE(setBattleVar(battle, r.world, "x", ScriptValue::ofInt(3)));
    EXPECT_EQ(valueString(findObjectVariable(*r.component("A"), *internName("order"))->value),
              "\"xxyxyyxyyyxyyyyxyyyyy\"");
    ASSERT_EQ(battle.vars.size(), 6u);
    EXPECT_EQ(battle.vars[0].name, "x");
    EXPECT_EQ(battle.vars[5].name, "xyyyyy");
    // rfind with position 0 tests for a prefix. x standing before xy shows that a variable's line
    // is written before its handlers run, since otherwise the innermost would come first.
    EXPECT_EQ(battle.log->text().rfind("  var x = 3\n  var xy = 2\n", 0), 0u) << battle.log->text();
}

TEST(BattleLog, ControlBytesAreEscaped) {
    struct Case {
        // A view with an explicit length can hold a zero byte, which a plain C string would end
        // at.
        std::string_view part, written;
    };
    const Case cases[] = {
        {"plain name", "plain name"},
        {"a\nb", "a\\x0ab"},
        {std::string_view("\0\x1f", 2), "\\x00\\x1f"},
        {"del\x7f", "del\\x7f"},
        {"\xc3\xa9~", "\xc3\xa9~"},  // bytes from 0x80 up are text
    };
    for (const Case& c : cases) {
        battle::state::BattleLogWriter log;
        // Only the newline that line() adds itself may end up raw in the text. A newline inside a
        // part is written as \x0a.
        log.line("<", std::string(c.part), ">");
        EXPECT_EQ(log.text(), "<" + std::string(c.written) + ">\n");
    }
}

// A raw newline in an event name would split one log line into two, the second reading like a
// variable line. Escaping holds for variable names and string values too. An emit nobody listens
// to is still logged, with n=0.
TEST(BattleLog, ScriptNamesInEmitAndVarLinesAreEscaped) {
    EventRig r("component A { fn H() { } }", {});
    ASSERT_TRUE(r.rig.ok()) << r.rig.error;
    EXPECT_EQ(*r.emit("E\n  var forged = 1"), 0);
    ASSERT_TRUE(setBattleVar(*r.world.battle, r.world, "v\r\n", ScriptValue::ofString("s\n")));
    EXPECT_EQ(r.world.battle->log->text(), "  emit E\\x0a  var forged = 1 n=0\n  var v\\x0d\\x0a = \"s\\x0a\"\n");
}

// A plain name is tried in the module itself, then in its uses in order, then bare: F in m gives
// m::F, G gives u::G, H the bare entry. A qualified name is looked up only as written, so u::H
// finds nothing although H exists. Without a module only bare names are found, and case counts.
TEST(Registry, ResolveDeclarationOrder) {
    const std::map<std::string, const char*> declarations = {
        {"m::F", "module"}, {"u::F", "used"}, {"v::F", "second use"}, {"F", "bare"},
        {"u::G", "used"},   {"v::G", "second use"}, {"H", "bare"}, {"x::F", "other"},
    };
    std::string_view uses[] = {"u", "v"};
    ScriptModule module;
    module.name = "m";
    // The module only points at the uses array, which has to outlive it.
    module.uses = {uses, 2};
    ScriptModule unnamed;
    unnamed.uses = {uses + 1, 1};
    struct Case {
        const ScriptModule* module;
        std::string_view name;
        const char* found;
    };
    const Case cases[] = {
        {&module, "F", "module"},       {&module, "G", "used"},         {&unnamed, "G", "second use"},
        {&module, "H", "bare"},         {&module, "x::F", "other"},     {&module, "y::F", nullptr},
        {&module, "u::H", nullptr},     {nullptr, "F", "bare"},         {nullptr, "G", nullptr},
        {&unnamed, "F", "second use"}, {&module, "f", nullptr},
    };
    for (const Case& c : cases) {
        const char* found = resolveDeclaration(declarations, c.module, c.name);
        // EXPECT_STREQ accepts null pointers and treats two of them as equal, which the rows that
        // find nothing rely on.
        EXPECT_STREQ(found, c.found) << c.name;
    }
}

TEST(WorldRelease, FreesTheBattleListsAndClearsTheRecord) {
    battle::state::BattleState record;
    record.fighters.resize(5);
    record.grid = {4, 4, {}, std::vector<std::uint16_t>(16, battle::state::kFreeTile)};
    record.vars.push_back({"x", ScriptValue::ofInt(1)});
    battle::state::releaseBattleLists(record);
    // Capacity is checked rather than size, because clear() would empty a vector and still keep
    // its memory.
    EXPECT_EQ(record.fighters.capacity(), 0u);
    EXPECT_EQ(record.grid.cells.capacity(), 0u);
    EXPECT_EQ(record.grid.width, 0u);
    EXPECT_EQ(record.vars.capacity(), 0u);

    world::state::World world;
    world.inBattle = true;
    world.battle = std::make_unique<battle::state::BattleState>();
    world.battle->fighters.resize(2);
    world.battle->log.emplace();
    world.release();
    EXPECT_EQ(world.battle, nullptr);
    EXPECT_FALSE(world.inBattle);
    world.release();  // twice is harmless
}

}  // namespace
}  // namespace halvren::script::runtime
