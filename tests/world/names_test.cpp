/*
 * Covers two lookups: reading a float from the start of a text, and finding an owner's item by its
 * classic id in the object list. The second runs on a small hand-built world whose objects differ
 * in kind, id and owner, so the checks show what rules an object out.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "script/runtime/runtime.h"
#include "world/objects/names.h"
#include "world/state/world.h"

namespace halvren::world {
namespace {

using namespace script;
using namespace script::runtime;

TEST(NumberPrefix, ReadsTheLongestNumberAtTheStart) {
    struct Case {
        std::string_view text;
        float value;
    };
    // An exponent without digits is dropped, so 3e+ reads as 3. A number too large for a float,
    // such as 1e999, gives 0 and not infinity.
    const Case cases[] = {
        {"  -12.5e2abc", -1250.0f}, {"3e", 3.0f},     {"3e+", 3.0f},   {"letters", 0.0f}, {"", 0.0f},
        {" \t ", 0.0f},             {"-", 0.0f},      {"+7.25", 7.25f}, {"12abc", 12.0f}, {"5.", 5.0f},
        {".5", 0.5f},               {"1E-2x", 0.01f}, {"\t42 7", 42.0f}, {"+-3", 0.0f},  {"1e999", 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(parseNumberPrefix(c.text), c.value) << "'" << c.text << "'";
}

class ItemsOfOwner : public ::testing::Test {
protected:
    // Passing no owner leaves the variable unset, a separate case from an owner of empty text.
    ScriptObject& object(std::string_view name, state::ObjectKind kind, std::int32_t classicId,
                         std::optional<ScriptValue> owner) {
        ScriptObject* made = *world.runtime->createObject(name, nullptr);
        world.engineRecords.push_back(std::make_unique<state::WorldObject>());
        world.engineRecords.back()->kind = kind;
        made->engine = world.engineRecords.back().get();
        EXPECT_TRUE(setObjectVar(*made, "classic_id", {ScriptValue::ofInt(classicId), VarKind::int_}));
        if (owner) {
            EXPECT_TRUE(setObjectVar(*made, "owner", {*owner, VarKind::any}));
        }
        return *made;
    }
    ScriptObject* find(std::string_view owner, std::int32_t id, const ScriptObject* skipped = nullptr) {
        return findItemOfOwner(world.runtime->objects, owner, id, skipped);
    }
    state::World world;
};

TEST_F(ItemsOfOwner, ByClassicIdAndOwner) {
    ScriptObject& actor = object("key_actor", state::ObjectKind::actor, 7, ScriptValue::ofString("Ann"));
    ScriptObject& hers = object("hers", state::ObjectKind::item, 7, ScriptValue::ofString("Ann"));
    ScriptObject& gun = object("gun", state::ObjectKind::weapon, 9, ScriptValue::ofString("ann"));
    ScriptObject& loose = object("loose", state::ObjectKind::item, 7, ScriptValue::ofString(""));
    ScriptObject& numbered = object("numbered", state::ObjectKind::item, 8, ScriptValue::ofInt(3));
    ScriptObject& bare = object("bare", state::ObjectKind::item, 8, std::nullopt);
    (void)actor;
    // key_actor has the same id and owner but is passed over because of its kind.
    EXPECT_EQ(find("ANN", 7), &hers);
    EXPECT_EQ(find("ann", 9), &gun);
    EXPECT_EQ(find("", 7), &loose);  // an empty owner text counts as none; Ann's is skipped
    EXPECT_EQ(find("", 8), &numbered);  // an owner that is not a text counts as none
    // Skipping the first match reaches the next one, and shows that an unset owner counts as none
    // too.
    EXPECT_EQ(find("", 8, &numbered), &bare);
    // The whole owner name must match; a prefix is not enough.
    EXPECT_EQ(find("An", 7), nullptr);
    EXPECT_EQ(find("Ann", 7, &hers), nullptr);
    // A disabled item is no longer found, and the actor with its id and owner still does not stand
    // in.
    hers.engine->disabled = 1;
    EXPECT_EQ(find("Ann", 7), nullptr);
}

}  // namespace
}  // namespace halvren::world
