/*
 * Checks how saved values become live ones again. A written reference such as "lab::crate" is
 * resolved against the running level's name: it gives the live object if the level matches, and
 * otherwise a far object that stands for it. Lists and maps are built anew, saved variables go
 * only into variables the object already has, and saved listeners are subscribed again. What finds
 * no match becomes an empty reference, is skipped, or is dropped with a warning, and the restore
 * as a whole still succeeds.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "base/log.h"
#include "classic/components.h"
#include "script/runtime/restore.h"
#include "script/runtime/runtime.h"
#include "support/script_rig.h"

namespace halvren::script::runtime {
namespace {

using test::valueString;

// Saved references: headers that hold only the written text.
struct Saved {
    // A deque keeps its elements in place on push_back. The values made below point at these
    // headers, and a growing vector would leave those pointers dangling.
    std::deque<ReferenceHeader> headers;
    ScriptValue ref(std::string_view text) {
        headers.push_back({});
        headers.back().name = text;
        return ScriptValue::ofObject(&headers.back());
    }
};

// A null result with no test failure means the restore succeeded but found no object; a restore
// that fails is reported here.
ScriptObject* restoredObject(ScriptRuntime& runtime, Saved& saved, std::string_view text, std::string_view level) {
    auto value = restoreSavedValue(runtime, runtime.arena, saved.ref(text), level);
    EXPECT_TRUE(value);
    return value ? objectOfValue(*value) : nullptr;
}

TEST(RestoreSavedValue, LevelObjectsAndFarObjects) {
    ScriptRuntime runtime;
    ScriptObject* crate = *runtime.createObject("crate", nullptr);
    Saved saved;
    // Level and object names match whatever their case, and a name without a level means the
    // running one.
    EXPECT_EQ(restoredObject(runtime, saved, "lab::crate", "LAB"), crate);
    EXPECT_EQ(restoredObject(runtime, saved, "Crate", "LAB"), crate);
    // The lookup by "Crate" must not change the object's own spelling.
    EXPECT_EQ(crate->ref.name, "crate");

    // The same text, but lab is no longer the running level, so the live crate must not be
    // returned even though its name fits.
    ScriptObject* far = restoredObject(runtime, saved, "lab::crate", "museum");
    ASSERT_NE(far, nullptr);
    EXPECT_NE(far, crate);
    EXPECT_EQ(far->name, "crate");
    EXPECT_EQ(far->ref.qualifier, "lab");
    EXPECT_EQ(far->active, 0);
    ASSERT_NE(far->cls, nullptr);
    EXPECT_EQ(far->cls->className, "far");
    EXPECT_EQ(restoredObject(runtime, saved, "LAB::Crate", "museum"), far);  // one far object for both
    ScriptObject* other = restoredObject(runtime, saved, "lab::box", "museum");
    EXPECT_NE(other, far);
    // Far objects are separate, yet share one class.
    EXPECT_EQ(other->cls, far->cls);
    // A name without a level that is not found gives no object; a far object is made only for
    // another level.
    EXPECT_EQ(restoredObject(runtime, saved, "vanished", "LAB"), nullptr);
}

TEST(RestoreSavedValue, ComponentsByExactName) {
    test::ScriptRig rig("component Patrol { param int speed; }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    ScriptRuntime& runtime = *rig.runtime;
    ScriptObject* guard = *runtime.createObject("guard", nullptr);
    auto patrol = classic::attachComponent(runtime, *guard, *rig.component("Patrol"), nullptr, 0);
    ASSERT_TRUE(patrol);
    Saved saved;
    // The part before # names the object and the part after it the component.
    EXPECT_EQ(restoredObject(runtime, saved, "guard#Patrol", "lab"), *patrol);
    EXPECT_EQ((*patrol)->ref.name, "Patrol");
    // Component names are compared with their case, unlike object and level names.
    EXPECT_EQ(restoredObject(runtime, saved, "guard#patrol", "lab"), nullptr);
    EXPECT_EQ(restoredObject(runtime, saved, "lab::guard#Patrol", "LAB"), *patrol);
    EXPECT_EQ(restoredObject(runtime, saved, "ghost#Patrol", "lab"), nullptr);
}

TEST(RestoreObjectVars, SkipsUnknownAndKeepsKinds) {
    ScriptRuntime runtime;
    ScriptObject* crate = *runtime.createObject("crate", nullptr);
    ScriptObject* guard = *runtime.createObject("guard", nullptr);
    // The restore fills only variables that exist, so the three it should reach are set up first.
    ASSERT_TRUE(setObjectVar(*guard, "hp", {ScriptValue::ofInt(1), VarKind::int_}));
    ASSERT_TRUE(setObjectVar(*guard, "loot", {ScriptValue::nil(), VarKind::any}));
    ASSERT_TRUE(setObjectVar(*guard, "note", {ScriptValue::ofString(""), VarKind::string}));
    // Interned, but not a variable of guard. Together with the name that was never interned, this
    // covers both ways a saved variable can be unknown.
    ASSERT_TRUE(internName("gone_var"));
    Saved saved;
    ScriptValue items[] = {saved.ref("crate"), ScriptValue::ofInt(3)};
    std::string text = "kept";
    const SavedVar vars[] = {
        {"hp", ScriptValue::ofFloat(2.5f)},  // not converted
        {"gone_var", ScriptValue::ofInt(9)},  // the object lacks it
        {"never_interned_anywhere_xyz", ScriptValue::ofInt(9)},
        {"loot", ScriptValue::ofList(items, 2)},
        {"note", ScriptValue::ofString(text)},
    };
    ASSERT_TRUE(restoreObjectVars(runtime, "lab", *guard, {vars, 5}));
    // Names from a save are looked up, not interned, so a stale save does not add symbols.
    EXPECT_FALSE(lookupSymbol("never_interned_anywhere_xyz"));
    EXPECT_EQ(guard->vars.count(), 3u);
    const VarSlot* hp = findObjectVariable(*guard, *lookupSymbol("hp"));
    // The slot's declared kind and its value's kind are separate: the saved 2.5 stays a float in a
    // variable declared int.
    EXPECT_EQ(hp->value.kind, ValueKind::float_);
    EXPECT_EQ(hp->kind, VarKind::int_);
    const VarSlot* loot = findObjectVariable(*guard, *lookupSymbol("loot"));
    ASSERT_EQ(loot->value.kind, ValueKind::list);
    EXPECT_NE(loot->value.payload.list.items, items);  // a new list
    EXPECT_EQ(objectOfValue(loot->value.payload.list.items[0]), crate);
    EXPECT_EQ(valueString(loot->value.payload.list.items[1]), "3");
    text = "changed";  // the restored text is a copy
    EXPECT_EQ(valueString(findObjectVariable(*guard, *lookupSymbol("note"))->value), "\"kept\"");
}

TEST(RestoreSavedValue, MapsAndDeepNesting) {
    ScriptRuntime runtime;
    ScriptObject* crate = *runtime.createObject("crate", nullptr);
    Saved saved;
    ScriptValue keys[] = {ScriptValue::ofString("box")};
    ScriptValue values[] = {saved.ref("crate")};
    ScriptMap map{keys, 1, values, 1};
    auto restored = restoreSavedValue(runtime, runtime.arena, ScriptValue::ofMap(&map), "lab");
    ASSERT_TRUE(restored);
    ASSERT_EQ(restored->kind, ValueKind::map);
    EXPECT_NE(restored->payload.map, &map);
    EXPECT_EQ(objectOfValue(restored->payload.map->values[0]), crate);

    // A list nested a million deep restores without running out of stack.
    constexpr int kDepth = 1'000'000;
    // Sized once up front, because each list points at the next element and a reallocation would
    // break the chain. It is filled from the end: the last element is the reference, and each one
    // before it is a list of one item.
    std::vector<ScriptValue> chain(kDepth + 1);
    chain[kDepth] = saved.ref("crate");
    for (int i = kDepth - 1; i >= 0; --i) chain[i] = ScriptValue::ofList(&chain[i + 1], 1);
    auto deep = restoreSavedValue(runtime, runtime.arena, chain[0], "lab");
    ASSERT_TRUE(deep);
    // Walked in a loop, since a recursive check would itself run out of stack at this depth.
    const ScriptValue* at = &*deep;
    for (int i = 0; i < kDepth; ++i) {
        ASSERT_EQ(at->kind, ValueKind::list);
        at = &at->payload.list.items[0];
    }
    EXPECT_EQ(objectOfValue(*at), crate);
}

TEST(RestoreWarnings, DroppedListenerLines) {
    LogCapture capture;
    // Both take the listener, event, handler and error in the same order; only the leading word of
    // the line differs.
    warnSaveDropped("guard", "OnAlarm", "Alert", Error::NoSuchMethod);
    warnPartyRestore("nato#Talk", "OnMeet", "Greet", Error::NotInComponent);
    EXPECT_EQ(capture.text(),
              "warning: save: guard cannot hear OnAlarm with Alert: NoSuchMethod (dropped)\n"
              "warning: party: nato#Talk cannot hear OnMeet with Greet: NotInComponent (dropped)\n");
}

TEST(RestoreListeners, ResubscribesOrWarnsAndDrops) {
    test::ScriptRig rig("component Patrol { fn Alert() { return 1; } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    ScriptRuntime& runtime = *rig.runtime;
    ScriptObject* guard = *runtime.createObject("guard", nullptr);
    ASSERT_TRUE(classic::attachComponent(runtime, *guard, *rig.component("Patrol"), nullptr, 0));
    // The first can be restored. The second names a method Patrol lacks, and the third names the
    // object itself where a component is needed.
    const SavedListener listeners[] = {
        {"guard#Patrol", "OnAlarm", "Alert"},
        {"guard#Patrol", "OnAlarm", "Sleep"},
        {"guard", "OnAlarm", "Alert"},
    };
    // Counted after the attach, so that only what the restore adds is measured.
    const std::size_t before = runtime.subscriptions.size();
    LogCapture capture;
    ASSERT_TRUE(restoreListeners(runtime, {listeners, 3}, false));
    EXPECT_EQ(runtime.subscriptions.size(), before + 1);
    EXPECT_TRUE(capture.contains("warning: save: guard#Patrol cannot hear OnAlarm with Sleep: NoSuchMethod (dropped)"));
    EXPECT_TRUE(capture.contains("warning: save: guard cannot hear OnAlarm with Alert: NotInComponent (dropped)"));
    LogCapture partyCapture;
    // Passes just the failing second entry. The last argument selects the party wording in place
    // of the save one.
    ASSERT_TRUE(restoreListeners(runtime, {listeners + 1, 1}, true));
    EXPECT_TRUE(partyCapture.contains("warning: party: guard#Patrol cannot hear OnAlarm with Sleep"));
}

}  // namespace
}  // namespace halvren::script::runtime
