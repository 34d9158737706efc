/*
 * Checks how running Worlds become saved level records and how such records are copied again. The
 * tests build small Worlds by hand through one fixture, change object fields directly, and then
 * compare the saved records with what they expect. They cover which objects, components, variables
 * and subscriptions are kept, how references are renamed for use outside their level, and how deep
 * a value may nest. The later tests work on saved records as input: a snapshot filled up from a
 * loaded game, and a clone that brings the party's items into the current level. The order of
 * records matters throughout, since results are read by index.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "script/symbols.h"
#include "world/levels/game_view.h"
#include "world/levels/level_snapshots.h"
#include "world/objects/world_objects.h"

namespace halvren::world {
namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;
using state::ObjectKind;

// A World of hand-made objects, components and subscriptions.
struct Level {
    // Held by pointer so that a test can move the World into a GameView. The fixture's methods
    // dereference it, so they must not be used after such a move.
    std::unique_ptr<state::World> world = std::make_unique<state::World>();

    explicit Level(std::string name) { world->level_name = std::move(name); }

    // The returned object stays open to changes: tests set further record fields through its
    // engine pointer before they take the snapshot. Objects are saved in the order they are added
    // here, which is why tests can expect the first one at objects[0].
    ScriptObject* add(std::string_view name, ObjectKind kind, std::uint8_t inParty = 0, std::uint8_t hero = 0) {
        state::WorldObject record;
        record.kind = kind;
        record.in_party = inParty;
        record.hero = hero;
        return *createObject(*world, name, nullptr, record);
    }
    // Returns void because ASSERT_TRUE can only be used in such a function. A failed assertion
    // ends this helper, not the test that called it.
    static void set(ScriptObject& object, std::string_view name, ScriptValue value) {
        script::runtime::VarSlot slot;
        slot.value = value;
        ASSERT_TRUE(script::runtime::setObjectVar(object, name, slot));
        // Looks the variable up again by its interned name and writes the value straight into its
        // slot, so the test value's kind and payload do not depend on how setObjectVar stores
        // them.
        script::runtime::findObjectVariable(object, *script::internName(name))->value = value;
    }
    // The runtime's componentObjects owns the new object, while the host gets a plain pointer.
    // Taking that pointer out of host.components therefore detaches the component without
    // destroying it. The returned pointer outlives growth of the owning list, because the object
    // itself is allocated separately.
    ScriptObject* component(ScriptObject& host, std::string_view name, script::runtime::ScriptClass* cls = nullptr) {
        auto& owned = world->runtime->componentObjects.emplace_back(std::make_unique<ScriptObject>());
        owned->name = name;
        owned->host = &host;
        owned->cls = cls;
        host.components.push_back(owned.get());
        return owned.get();
    }
    // A class that has a handler of the name.
    script::runtime::ScriptClass* handlerClass(std::string_view handler) {
        script::runtime::ScriptClass* cls = world->runtime->newClass();
        // The slot stays as newSlot gives it. No test here runs the handler; the snapshot only has
        // to find its name in the class.
        cls->functions.put(*script::internName(handler), world->runtime->newSlot());
        return cls;
    }
};

// Keeps the order and any duplicates of the records, so comparing the result with a list checks
// both.
std::vector<std::string> objectNames(const state::SavedLevel& level) {
    std::vector<std::string> names;
    for (const auto& object : level.objects) names.emplace_back(object.name);
    return names;
}

// Makes one comparable text of a reference. A qualifier left in its own field shows up as a
// suffix: name "key" with qualifier "Port" gives "key qualified", while a reference saved under
// its full name gives "Port::key". A value of another kind, or a null one, gives a text that
// matches no expected name.
std::string savedRef(const ScriptValue& value) {
    if (value.kind != script::ValueKind::object || value.payload.object == nullptr) return "not a reference";
    return std::string(value.payload.object->name) + (value.payload.object->qualifier.empty() ? "" : " qualified");
}

TEST(SnapshotWorld, AmbientObjectsAreLeftOut) {
    Level mixed("Dock1");
    mixed.add("gull", ObjectKind::ambient);
    mixed.add("crate", ObjectKind::item);
    mixed.add("wind", ObjectKind::ambient);
    Level ambient("Sea");
    ambient.add("waves", ObjectKind::ambient);
    state::LevelSnapshot snapshot;
    // Each call appends a level to the same snapshot, so the two Worlds land at indexes 0 and 1. A
    // World left with no objects to save still gets its level record.
    ASSERT_TRUE(snapshotWorld(snapshot, *mixed.world));
    ASSERT_TRUE(snapshotWorld(snapshot, *ambient.world));
    ASSERT_EQ(snapshot.levels.size(), 2u);
    EXPECT_EQ(objectNames(snapshot.levels[0]), std::vector<std::string>({"crate"}));
    EXPECT_EQ(snapshot.levels[1].name, "Sea");
    EXPECT_TRUE(snapshot.levels[1].objects.empty());
}

TEST(SnapshotWorld, RuleComponentsAndComponentsWithoutVariablesAreLeftOut) {
    Level level("Dock1");
    ScriptObject* door = level.add("door", ObjectKind::actor);
    Level::set(*level.component(*door, "lock"), "code", ScriptValue::ofInt(7));
    level.component(*door, "empty");
    ScriptObject* rule = level.component(*door, "armour");
    Level::set(*rule, "value", ScriptValue::ofInt(3));
    // The component has a variable, so it would pass the test for empty ones; this flag alone
    // keeps it out.
    rule->attached_by_rules = 1;
    state::LevelSnapshot snapshot;
    ASSERT_TRUE(snapshotWorld(snapshot, *level.world));
    const auto& components = snapshot.levels[0].objects[0].components;
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(components[0].name, "lock");
    ASSERT_EQ(components[0].vars.size(), 1u);
    EXPECT_EQ(components[0].vars[0].name, "code");
}

// Each of the three subscriptions meets a different case. The lock's class has no handler of its
// own and finds OnKnock in its parent, so it is kept. The bell is attached, but its class lacks
// OnNothing. The gone component has the handler but is no longer among its host's components.
TEST(SnapshotWorld, SubscriptionsNeedTheirHostComponentAndHandler) {
    Level level("Dock1");
    ScriptObject* door = level.add("door", ObjectKind::actor);
    script::runtime::ScriptClass* base = level.handlerClass("OnKnock");
    script::runtime::ScriptClass* derived = level.world->runtime->newClass();
    derived->parent = base;
    ScriptObject* lock = level.component(*door, "lock", derived);
    ScriptObject* bell = level.component(*door, "bell", base);
    ScriptObject* gone = level.component(*door, "gone", base);
    // Removes the component attached last, so this has to come before another one is added. The
    // runtime still owns the object, and the subscription below may point to it.
    door->components.pop_back();  // detached
    const script::SymbolId knock = *script::internName("OnKnock");
    const script::SymbolId missing = *script::internName("OnNothing");
    level.world->runtime->subscriptions = {{lock, "knock", knock}, {bell, "ring", missing}, {gone, "knock", knock}};
    state::LevelSnapshot snapshot;
    ASSERT_TRUE(snapshotWorld(snapshot, *level.world));
    const auto& subs = snapshot.levels[0].subscriptions;
    ASSERT_EQ(subs.size(), 1u);
    // A component is named as its host, a hash sign and its own name, which is enough to find the
    // listener again after loading.
    EXPECT_EQ(subs[0].listener, "door#lock");
    EXPECT_EQ(subs[0].event, "knock");
    // Names come from the symbol table, which keeps them in one letter case.
    EXPECT_EQ(subs[0].handler, script::symbolName(knock));
}

// The record's fields come over reduced to their bits; the anim text only for items and weapons.
TEST(SnapshotWorld, RecordFieldsAndTheAnimTextOfItemsAndWeapons) {
    Level level("Dock1");
    ScriptObject* guard = level.add("guard", ObjectKind::actor);
    state::WorldObject& g = *guard->engine;
    g.current_animation = "wave";
    g.idle_override = "stand";
    // Comes out as 1, since the saved field is a flag, whereas stance 7 further down keeps its
    // full value.
    g.disabled = 3;
    g.placed = 1;
    g.second_walk_grid = 1;
    g.stance = 7;
    g.level_up_points = -2;
    g.weaponSkills = {{4, 2, 9}};
    ScriptObject* sword = level.add("sword", ObjectKind::weapon);
    sword->engine->current_animation = "swing";
    // The flag Item_Animation sets with the animation, not the playing byte.
    sword->engine->animation_playing = 0;
    sword->engine->hold = 1;
    // Saved as live 0. The guard's active field is not touched and is saved as live 1, so objects
    // start out active.
    sword->active = 0;
    state::LevelSnapshot snapshot;
    ASSERT_TRUE(snapshotWorld(snapshot, *level.world));
    const state::SavedObject& a = snapshot.levels[0].objects[0];
    EXPECT_EQ(a.anim, "");
    EXPECT_EQ(a.idle, "stand");
    EXPECT_EQ(int(a.disabled), 1);
    EXPECT_EQ(int(a.placed), 1);
    EXPECT_EQ(int(a.floor), 1);
    EXPECT_EQ(int(a.stance), 7);
    EXPECT_EQ(int(a.live), 1);
    EXPECT_EQ(a.points, -2);
    ASSERT_EQ(a.skills.size(), 1u);
    EXPECT_EQ(a.skills[0].a, 4);
    EXPECT_EQ(a.skills[0].c, 9);
    const state::SavedObject& b = snapshot.levels[0].objects[1];
    EXPECT_EQ(b.anim, "swing");
    EXPECT_EQ(int(b.anim_flag), 1);
    EXPECT_EQ(int(b.live), 0);
    EXPECT_EQ(b.kind, ObjectKind::weapon);
}

// The level switch's excluded names are matched in any letter case.
TEST(SnapshotObjectVars, ExcludedNamesIgnoreLetterCase) {
    Level level("Dock1");
    ScriptObject* crate = level.add("crate", ObjectKind::item);
    Level::set(*crate, "place", ScriptValue::ofInt(1));
    Level::set(*crate, "weight", ScriptValue::ofInt(2));
    script::Arena arena;
    const std::string_view excluded[] = {"PLACE"};
    // The empty context names no level and no World, which is enough here because plain numbers
    // need no renaming.
    const auto vars = snapshotObjectVars(arena, {}, *crate, excluded);
    ASSERT_TRUE(vars);
    ASSERT_EQ(vars->size(), 1u);
    EXPECT_EQ((*vars)[0].name, "weight");
    EXPECT_EQ((*vars)[0].value.payload.i, 2);
}

// Which references keep their bare names: those of what the party carries.
TEST(CopySavedValue, ReferencesToWhatThePartyCarriesStayBare) {
    Level level("Dock1");
    ScriptObject* hero = level.add("Rook", ObjectKind::actor, 0, 1);
    ScriptObject* member = level.add("Mira", ObjectKind::actor, 1);
    ScriptObject* pouch = level.add("pouch", ObjectKind::item);
    // The pouch has place 200 and no owner set here, the ring has place 1 and a party member as
    // owner, and both count as carried. The key gets neither variable and is saved with its
    // level's name in front.
    Level::set(*pouch, "place", ScriptValue::ofInt(200));
    ScriptObject* ring = level.add("ring", ObjectKind::item);
    Level::set(*ring, "place", ScriptValue::ofInt(1));
    Level::set(*ring, "owner", ScriptValue::ofString("Mira"));
    ScriptObject* key = level.add("key", ObjectKind::item);
    ScriptObject* door = level.add("door", ObjectKind::actor);
    ScriptObject* lock = level.component(*door, "lock");
    ScriptObject* cart = level.add("cart", ObjectKind::actor, 1);
    ScriptObject* wheel = level.component(*cart, "wheel");
    struct Case {
        ScriptObject* target;
        const char* saved;
    };
    // A component follows its host: the wheel stays bare because the cart is in the party, while
    // the lock gets the prefix because the door is not. The first entry shows that the hero flag
    // is enough without in_party.
    const Case cases[] = {{hero, "Rook"},          {member, "Mira"},         {pouch, "pouch"},
                          {ring, "ring"},          {key, "Dock1::key"},      {lock, "Dock1::door#lock"},
                          {wheel, "cart#wheel"}};
    const SavedValueContext context{"Dock1", level.world.get(), true};
    for (const Case& c : cases) {
        script::Arena arena;
        const auto copied = copySavedValue(arena, context, script::runtime::referenceTo(*c.target));
        ASSERT_TRUE(copied);
        EXPECT_EQ(savedRef(*copied), c.saved) << c.target->name;
    }
    // A copy without the live flag keeps the name as it is, qualifier dropped.
    script::Arena arena;
    script::ReferenceHeader far{"Dock1::key", "Port", nullptr};
    const auto kept = copySavedValue(arena, {}, ScriptValue::ofObject(&far));
    EXPECT_EQ(savedRef(*kept), "Dock1::key");
    // A live reference with a qualifier is saved under it.
    script::ReferenceHeader qualified{"key", "Port", nullptr};
    // The reference's own qualifier wins over the context's level: the result is "Port::key",
    // although Dock1 has a key of its own.
    EXPECT_EQ(savedRef(*copySavedValue(arena, context, ScriptValue::ofObject(&qualified))), "Port::key");
}

TEST(CopySavedValue, NestingIsBoundedWithoutRecursion) {
    script::Arena source;
    // Wraps the number 1 in one-element lists, from the inside out. Each turn stores the previous
    // value in the source arena and points a new list at it, so depth 0 would give the bare number
    // and depth 2 a list in a list.
    auto nested = [&](std::uint32_t depth) {
        ScriptValue value = ScriptValue::ofInt(1);
        for (std::uint32_t i = 0; i < depth; ++i) {
            auto* item = source.make<ScriptValue>(value);
            value = ScriptValue::ofList(item, 1);
        }
        return value;
    };
    script::Arena arena;
    // The limit is inclusive: exactly kSavedValueDepth lists are copied, and one more is refused
    // with BadSave.
    EXPECT_TRUE(copySavedValue(arena, {}, nested(kSavedValueDepth)));
    const auto deep = copySavedValue(arena, {}, nested(kSavedValueDepth + 1));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error(), Error::BadSave);
    // The chain is built by a loop, so this depth costs arena memory but no stack. The copy has to
    // come back with a failure rather than run out of stack.
    EXPECT_FALSE(copySavedValue(arena, {}, nested(100000)));
}

// The current World, the kept ones, then the loaded game's levels that no
// running World replaced (letter case aside); the copies keep names as they are.
TEST(SnapshotLevel, LoadedLevelsFillInWhatNoRunningWorldHolds) {
    GameView view;
    state::LevelSnapshot none;
    EXPECT_EQ(snapshotLevel(view, none).error(), Error::NoWorld);
    Level current("Dock1");
    current.world->selected_hero = "Rook";
    current.add("crate", ObjectKind::item);
    Level keptLevel("Port");
    view.world = std::move(current.world);
    // The key is in lower case while the World's level name is "Port"; the saved level takes its
    // name from the World.
    view.kept_worlds["port"] = std::move(keptLevel.world);
    view.row_cache.revealed_immunities[2] = 0x3FE;
    state::LevelSnapshot& loaded = view.loaded.snapshot;
    view.loaded.present = true;
    // Differs from the kept World's name only in case, so it is skipped. Of the four candidates
    // Dock1, Port, PORT and Cave, three levels remain.
    loaded.levels.push_back({"PORT", {}, {}, {}});
    state::SavedLevel cave{"Cave", {}, {{"gate", 1, 1}}, {{"door#lock", "knock", "OnKnock"}}};
    state::SavedObject bat;
    bat.name = "bat";
    // The loaded value points at this local header, so it has to live until the snapshot is taken.
    // Its name already carries a level prefix and must come through without a second one.
    script::ReferenceHeader header{"Dock1::crate", {}, nullptr};
    bat.vars.push_back({"target", ScriptValue::ofObject(&header)});
    cave.objects.push_back(bat);
    loaded.levels.push_back(cave);
    state::LevelSnapshot snapshot;
    ASSERT_TRUE(snapshotLevel(view, snapshot));
    EXPECT_EQ(snapshot.current, "Dock1");
    EXPECT_EQ(snapshot.hero, "Rook");
    EXPECT_EQ(snapshot.immunities[2], 0x3FE);
    ASSERT_EQ(snapshot.levels.size(), 3u);
    EXPECT_EQ(snapshot.levels[0].name, "Dock1");
    EXPECT_EQ(snapshot.levels[0].objects[0].class_name, "");
    EXPECT_EQ(snapshot.levels[1].name, "Port");
    const state::SavedLevel& copied = snapshot.levels[2];
    EXPECT_EQ(copied.name, "Cave");
    EXPECT_EQ(savedRef(copied.objects[0].vars[0].value), "Dock1::crate");
    ASSERT_EQ(copied.walk_rules.size(), 1u);
    EXPECT_EQ(copied.walk_rules[0].area, "gate");
    ASSERT_EQ(copied.subscriptions.size(), 1u);
    EXPECT_EQ(copied.subscriptions[0].handler, "OnKnock");
}

// Builds a saved record without a World. Fields not given keep their defaults, so a record counts
// as enabled until a test sets disabled.
state::SavedObject record(std::string_view name, ObjectKind kind, std::vector<state::SavedVar> vars = {},
                          std::uint8_t inParty = 0) {
    state::SavedObject r;
    r.name = name;
    r.kind = kind;
    r.vars = std::move(vars);
    r.in_party = inParty;
    return r;
}

// Items the party holds come to the end of the current level after a clone;
// an owner outside the party, place 0 or a disabled record leave them.
TEST(CloneSnapshot, ThePartysItemsAreGatheredIntoTheCurrentLevel) {
    using V = state::SavedVar;
    state::LevelSnapshot source;
    // Written in another case than the level "Dock1" below, which must still be found as the
    // current one.
    source.current = "dock1";
    source.hero = "Rook";
    source.levels.push_back({"Port", {}, {}, {}});
    source.levels.push_back({"Dock1", {}, {}, {}});
    auto& port = source.levels[0].objects;
    auto& dock = source.levels[1].objects;
    dock.push_back(record("Rook", ObjectKind::actor, {}, 1));
    dock.push_back(record("Guard", ObjectKind::actor));
    // The owner is matched to the party in any letter case. The blade after it shows the same for
    // variable names, and that a place of 2.5 counts as held.
    port.push_back(record("ring", ObjectKind::item, {{"owner", ScriptValue::ofString("rook")}, {"place", ScriptValue::ofInt(1)}}));
    port.push_back(record("blade", ObjectKind::weapon, {{"OWNER", ScriptValue::ofString("Rook")}, {"Place", ScriptValue::ofFloat(2.5f)}}));
    port.push_back(record("coin", ObjectKind::item, {V{"owner", ScriptValue::ofString("Guard")}, V{"place", ScriptValue::ofInt(1)}}));
    port.push_back(record("map", ObjectKind::item, {V{"owner", ScriptValue::ofString("Rook")}, V{"place", ScriptValue::ofInt(0)}}));
    // A place of 1e30 is beyond the range of a 32-bit integer, and the item is not gathered. The
    // note that follows has a fitting owner and place but is an actor, so it stays as well.
    port.push_back(record("huge", ObjectKind::item, {V{"owner", ScriptValue::ofString("Rook")}, V{"place", ScriptValue::ofFloat(1e30f)}}));
    port.push_back(record("note", ObjectKind::actor, {V{"owner", ScriptValue::ofString("Rook")}, V{"place", ScriptValue::ofInt(1)}}));
    state::SavedObject dropped = record("gem", ObjectKind::item, {V{"owner", ScriptValue::ofString("Rook")}, V{"place", ScriptValue::ofInt(1)}});
    dropped.disabled = 1;
    port.push_back(dropped);
    const auto clone = cloneSnapshot(source);
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->current, "dock1");
    // Equal text at a different address: the clone must not share the source's storage.
    EXPECT_NE(clone->current.data(), source.current.data());
    EXPECT_EQ(objectNames(clone->levels[1]), std::vector<std::string>({"Rook", "Guard", "ring", "blade"}));
    // All seven records are still in Port, so gathering adds copies to the current level and takes
    // nothing away from the level they were in.
    EXPECT_EQ(clone->levels[0].objects.size(), 7u);

    // A record of the same name in a level before it that the party does not hold keeps it away;
    // one the current level has already is never added twice.
    source.levels.insert(source.levels.begin(), state::SavedLevel{"Cave", {record("ring", ObjectKind::item)}, {}, {}});
    // Dock1 is now at index 2, behind Cave and Port. The insertion may have moved the levels, so
    // the port and dock references from above are no longer used and the level is reached by
    // index.
    source.levels[2].objects.push_back(record("blade", ObjectKind::weapon));
    const auto again = cloneSnapshot(source);
    ASSERT_TRUE(again);
    EXPECT_EQ(objectNames(again->levels[2]), std::vector<std::string>({"Rook", "Guard", "blade"}));
}

}  // namespace
}  // namespace halvren::world
