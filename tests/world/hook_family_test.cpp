// The interaction code's hook calls over a foundation that lacks one of
// them: the program stops with the message naming what is missing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "script/traits.h"
#include "support/native_rig.h"
#include "world/interact/area_actions.h"
#include "world/interact/hook_calls.h"
#include "world/interact/item_actions.h"

namespace halvren::world {
namespace {

using script::VarKind;
using script::runtime::ScriptObject;
using state::ObjectKind;
using rigs::num;
using rigs::txt;

// The foundation text without the trait's method (its declaration through
// the line that closes its body), or without a whole mark trait.
std::string withoutMethod(std::string text, std::string_view trait, std::string_view method) {
    // The trailing space in the search keeps a longer trait name with the same beginning from
    // matching, so "Item" finds only "trait Item ". A trait that is not found fails the
    // expectation at once.
    const std::size_t head = text.find(std::string("trait ") + std::string(trait) + " ");
    EXPECT_NE(head, std::string::npos) << trait;
    // An empty method name means a mark trait, which takes up one line. The erase runs from that
    // line's first character through its newline, so the lines around it stay whole.
    if (method.empty()) {
        const std::size_t start = text.rfind('\n', head) + 1;
        text.erase(start, text.find('\n', head) + 1 - start);
        return text;
    }
    // The opening bracket ends the name: "OnUse(" cannot match "OnUseItem(".
    const std::size_t fn = text.find(std::string(" fn ") + std::string(method) + "(", head);
    // The method must come before the line that closes this trait. Otherwise a method of the same
    // name in a later trait would be cut instead; a name found nowhere fails here too, as npos is
    // the largest value.
    EXPECT_LT(fn, text.find("\n}\n", head)) << trait << "." << method;
    const std::size_t start = text.rfind('\n', fn) + 1;
    // The nine added characters are the length of the closing pattern itself: a newline, four
    // spaces, "{ }" and a newline. This relies on the method having an empty body on a line of its
    // own.
    const std::size_t end = text.find("\n    { }\n", fn) + 9;
    text.erase(start, end - start);
    return text;
}

// One small world serves all the calls: a hero, a receiver, an item to take, an area to use it on
// and a box with a coin. The test bodies differ only in the foundation and in the hook they reach.
class HookFamily : public rigs::NativeRig {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child's hook caches start empty
        hero = &make("nato", ObjectKind::actor);
        receiver = &make("sara", ObjectKind::actor);
        item = &make("key", ObjectKind::item);
        var(*item, "action", num(3), VarKind::int_);  // Take
        area = &make("door", ObjectKind::area);
        var(*area, "action", num(10), VarKind::int_);  // TurnOn
        var(*area, "use_item_0", txt("key"), VarKind::string);
        box = &make("crate", ObjectKind::item);
        var(*box, "itm_1", txt("coin"), VarKind::string);
        world.game_object = &make("game", ObjectKind::other);
    }
    // Gives the host the method set bit of the short name.
    static void setBit(ScriptObject& host, std::string_view shortName) {
        // A name's index in bitNames is its bit number, spread over 64-bit words: index 70 is bit
        // 6 of word 1. A name not in the list sets nothing.
        const auto& names = script::loadFoundation().bitNames;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == shortName) host.methodSet[i / 64] |= std::uint64_t{1} << (i % 64);
    }

    // Null until SetUp fills them in. The cases' lambdas read them through the fixture when
    // called.
    ScriptObject* hero = nullptr;
    ScriptObject* receiver = nullptr;
    ScriptObject* item = nullptr;
    ScriptObject* area = nullptr;
    ScriptObject* box = nullptr;
};

TEST_F(HookFamily, AFoundationLackingAHookStopsWithItsMessage) {
    struct Case {
        // A list, since a name shared by two traits, such as Accepts, has to be cut from both
        // before it is gone.
        std::vector<std::pair<std::string_view, std::string_view>> removed;  // trait, method (none: the mark)
        std::function<void()> call;
        const char* message;
    };
    const std::function<void()> take = [&] { (void)takeItem(world, item, hero); };
    const std::function<void()> give = [&] { (void)canGiveItem(world, *item, *hero, *receiver); };
    const std::function<void()> use = [&] { (void)runItemUseHooks(world, hero, item, area); };
    const std::function<void()> accepted = [&] { (void)acceptedUseItems(world, area, hero); };
    // Two wordings are expected. "Method or mark X" is for a name that no trait provides any more,
    // "method Trait.X" for a method looked up on one given trait. The two Accepts cases show both
    // for the same hook.
    const Case cases[] = {
        {{{"Item", "OnAction"}}, take, "has no method Item.OnAction\n"},
        {{{"Hero", "CanCarry"}}, take, "has no method or mark CanCarry\n"},
        {{{"Item", "CanTake"}}, take, "has no method or mark CanTake\n"},
        {{{"Item", "OnTaken"}}, take, "has no method or mark OnTaken\n"},
        {{{"Hero", "OnPickUp"}}, take, "has no method or mark OnPickUp\n"},
        {{{"NoHands", ""}}, give, "has no method or mark NoHands\n"},
        {{{"Item", "CanGive"}}, give, "has no method or mark CanGive\n"},
        {{{"Item", "OnUse"}}, use, "has no method or mark OnUse\n"},
        {{{"Game", "OnItemUse"}}, use, "has no method Game.OnItemUse\n"},
        {{{"Area", "OnUseItem"}}, [&] { (void)callAreaOnUseItem(world, *area, *item, hero); },
         "has no method Area.OnUseItem\n"},
        {{{"Area", "OnExit"}}, [&] { (void)callAreaOnExit(world, area); }, "has no method Area.OnExit\n"},
        {{{"Area", "Accepts"}, {"Item", "Accepts"}}, accepted, "has no method or mark Accepts\n"},
        // The bit stays by the item's method; a host with it asks for the area's.
        {{{"Area", "Accepts"}}, [&] {
             // This runs in the child after the cut foundation is installed, so the parent's area
             // keeps its method set.
             setBit(*area, "Accepts");
             (void)acceptedUseItems(world, area, hero);
         },
         "has no method Area.Accepts\n"},
        {{{"Area", "OnAction"}}, [&] { (void)runAreaAction(world, area, hero, 0); }, "has no method Area.OnAction\n"},
        {{{"Item", "OnFirstOpen"}}, [&] { (void)openBoxFirstTime(world, *box, *hero); },
         "has no method Item.OnFirstOpen\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A fresh copy for each case, so cuts do not pile up from one case to the next.
        std::string traits(script::foundationTraitsText());
        for (const auto& [trait, method] : c.removed) traits = withoutMethod(traits, trait, method);
        // The foundation is replaced only in the child. If the call returns, exit code 0 fails the
        // case, so a hook passed over in silence is noticed. The newline ending each message keeps
        // OnUse from matching OnUseItem.
        EXPECT_EXIT(
            {
                script::installFoundation(traits, script::foundationTypesText());
                c.call();
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), std::string("foundation/traits.hvs ") + c.message);
    }
}

// The whole foundation answers every call of the family with no stop.
TEST_F(HookFamily, TheBuiltInFoundationHasEveryHook) {
    // No child process here: a missing hook would end the whole test program instead of failing
    // one line. The calls share one world, so each sees what the earlier ones changed.
    EXPECT_TRUE(takeItem(world, item, hero));
    EXPECT_TRUE(canGiveItem(world, *item, *hero, *receiver));
    EXPECT_TRUE(runItemUseHooks(world, hero, item, area));
    EXPECT_TRUE(callAreaOnUseItem(world, *area, *item, hero));
    EXPECT_TRUE(callAreaOnExit(world, area));
    EXPECT_TRUE(acceptedUseItems(world, area, hero));
    EXPECT_TRUE(runAreaAction(world, area, hero, 0));
    EXPECT_TRUE(openBoxFirstTime(world, *box, *hero));
    EXPECT_FALSE(hasNoHands(*hero));
}

}  // namespace
}  // namespace halvren::world
