/*
 * Checks the schemas that say which fields each kind of block has, and the functions that read and
 * judge the literal values written into those fields. The schema tests look at two views of a
 * kind: the flat list of script variables from fieldSchemaFor, and the lookup of a single block
 * field through findBlockField. A name can be present in one view and absent from the other, or
 * have a different type in each. The value tests parse no script text; they build expression nodes
 * by hand with Nodes and pass them straight to the literal readers and validators.
 */
#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/blocks/literals.h"
#include "core/schema/host_kinds.h"
#include "core/schema/schema.h"

namespace halvren::core {
namespace {

using script::ExprKind;
using script::ExprNode;
using script::ScriptValue;
using script::SigilKind;
using script::VarKind;

// Small value trees; the nodes live as long as the builder.
struct Nodes {
    // A deque, because emplace_back leaves existing elements where they are. The builder hands out
    // raw pointers and then keeps adding nodes; a vector would leave those pointers dangling as
    // soon as it grew.
    std::deque<ExprNode> nodes;
    // Backing storage for the list nodes, which refer to one of these vectors by pointer and
    // count. A stored vector must not change size once its node has been made.
    std::deque<std::vector<ExprNode*>> lists;

    ExprNode* literal(ScriptValue v, SigilKind sigil = SigilKind::none) {
        ExprNode& n = nodes.emplace_back();
        n.kind = ExprKind::literal;
        n.ops.literal = v;
        n.sigil = sigil;
        return &n;
    }
    ExprNode* i(int v) { return literal(ScriptValue::ofInt(v)); }
    ExprNode* f(float v) { return literal(ScriptValue::ofFloat(v)); }
    ExprNode* text(std::string_view s, SigilKind sigil = SigilKind::none) { return literal(ScriptValue::ofString(s), sigil); }
    ExprNode* boolean(bool b) { return literal(ScriptValue::ofBool(b)); }
    ExprNode* qualified(std::string_view name) {
        ExprNode& n = nodes.emplace_back();
        n.kind = ExprKind::qualifiedName;
        n.ops.text.name = name;
        return &n;
    }
    // Puts a unary node above the operand instead of changing the operand's value, so -3 is a
    // negate node over the literal 3. Calls can be nested to get a double negation.
    ExprNode* negate(ExprNode* operand) {
        ExprNode& n = nodes.emplace_back();
        n.kind = ExprKind::unary;
        n.ops.unary.op = script::UnaryOp::negate;
        n.ops.unary.operand = operand;
        return &n;
    }
    // The items are copied into a stored vector first, because the array behind an
    // initializer_list is gone once the caller's expression ends. The node then points at the
    // stored copy, which lives as long as the builder.
    ExprNode* list(std::initializer_list<ExprNode*> items) {
        std::vector<ExprNode*>& store = lists.emplace_back(items);
        ExprNode& n = nodes.emplace_back();
        n.kind = ExprKind::listLiteral;
        n.ops.list.items = {store.data(), static_cast<std::uint32_t>(store.size())};
        return &n;
    }
};

// Keeps the order of the fields, since the tests below check positions as well as presence.
std::vector<std::string> namesOf(const std::vector<const FieldSpec*>& fields) {
    std::vector<std::string> out;
    for (const FieldSpec* f : fields) out.emplace_back(f->name);
    return out;
}

TEST(FieldSchemas, KindsFoundByNameCaseInsensitively) {
    for (std::string_view kind : {"combatlevel", "level", "weapon", "item", "fighter", "actor", "activebitmapanimation",
                                  "bitmapanimation", "activearea", "animation", "model", "gameobject"}) {
        const ClassicClassSchema* schema = blockKindSchema(kind);
        ASSERT_NE(schema, nullptr) << kind;
        EXPECT_EQ(schema->name, kind);
    }
    // Compares pointers, so both spellings must lead to the same schema object and not to two
    // equal ones.
    EXPECT_EQ(blockKindSchema("CombatLevel"), blockKindSchema("combatlevel"));
    // The obstacle and the look do have schemas, but those are reached through blockFieldSchema,
    // as a later test shows; this lookup must refuse them. The plural "levels" shows that the
    // whole name has to match, not just its start.
    EXPECT_EQ(blockKindSchema("obstacle"), nullptr);
    EXPECT_EQ(blockKindSchema("look"), nullptr);
    EXPECT_EQ(blockKindSchema("levels"), nullptr);
    // These are the rows a kind declares itself, block-only ones included, without those of its
    // parents. The combatlevel schema has 12 such rows, while its full variable list, tested
    // below, has 44 entries.
    const std::pair<std::string_view, std::size_t> counts[] = {
        {"combatlevel", 12}, {"level", 38}, {"weapon", 43}, {"item", 33}, {"fighter", 52}, {"actor", 13},
        {"activebitmapanimation", 2}, {"bitmapanimation", 7}, {"activearea", 9}, {"animation", 1}, {"model", 1},
        {"gameobject", 5},
    };
    for (auto [kind, count] : counts) EXPECT_EQ(blockKindSchema(kind)->fields.size(), count) << kind;
}

TEST(FieldSchemas, WeaponVariablesReplaceItemKindAndKeepIntClass) {
    auto fields = fieldSchemaFor(*blockKindSchema("weapon"));
    ASSERT_TRUE(fields);
    const std::vector<std::string> names = namesOf(*fields);
    auto item = fieldSchemaFor(*blockKindSchema("item"));
    ASSERT_TRUE(item);
    const std::vector<std::string> itemNames = namesOf(*item);
    // The position of "kind" in the item's list is reused as an index into the weapon's list. That
    // works because the weapon's variables start with the item's in the same order, and a
    // replacement keeps its slot.
    const auto kindAt = std::find(itemNames.begin(), itemNames.end(), "kind") - itemNames.begin();
    ASSERT_LT(static_cast<std::size_t>(kindAt), names.size());
    EXPECT_EQ(names[static_cast<std::size_t>(kindAt)], "damage_kind");
    EXPECT_EQ(std::count(names.begin(), names.end(), "kind"), 0);
    // A weapon has "class" both as a variable and as a block-only field. One entry here means that
    // the block-only row neither replaced the variable nor was added beside it.
    EXPECT_EQ(std::count(names.begin(), names.end(), "class"), 1);
    for (const FieldSpec* f : *fields) {
        EXPECT_FALSE(f->blockOnly) << f->name;
        // Both are ints when seen as variables. In a block, "ammo" is a string naming an item
        // instead, which the block lookup test checks, so the two views must not be merged.
        if (f->name == "class" || f->name == "ammo") {
            EXPECT_EQ(f->kind, VarKind::int_) << f->name;
        }
    }
    EXPECT_EQ(std::count(names.begin(), names.end(), "ammo"), 1);
}

TEST(FieldSchemas, CombatLevelVariablesRunFromGameObjectToOwnFields) {
    auto fields = fieldSchemaFor(*blockKindSchema("combatlevel"));
    ASSERT_TRUE(fields);
    const std::vector<std::string> names = namesOf(*fields);
    ASSERT_FALSE(names.empty());
    // Parents come first and the kind's own fields last, so the first and last names pin down the
    // direction of the walk.
    EXPECT_EQ(names.front(), "classic_id");
    EXPECT_EQ(names.back(), "enemies_killed");
    for (std::string_view blockOnly : {"name", "examine", "same_as", "pickable", "transform", "music", "camera"})
        EXPECT_EQ(std::count(names.begin(), names.end(), std::string(blockOnly)), 0) << blockOnly;
    // gameobject 1 + level 32 variables + combatlevel 11.
    EXPECT_EQ(names.size(), 1u + 32u + 11u);
    // The opposite of the block-only names above: isCombat is a variable, yet findBlockField does
    // not offer it for a block.
    EXPECT_NE(std::find(names.begin(), names.end(), "isCombat"), names.end());
}

TEST(FieldSchemas, FighterResistsOverrideActorFieldsInPlace) {
    // A later kind's field of the same name (any case) takes the earlier one's place.
    auto fields = fieldSchemaFor(*blockKindSchema("fighter"));
    ASSERT_TRUE(fields);
    const std::vector<std::string> names = namesOf(*fields);
    EXPECT_EQ(names[0], "classic_id");
    EXPECT_EQ(names[1], "x");
    EXPECT_EQ(std::count(names.begin(), names.end(), "battle_class"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "ai"), 0);  // block only on both rows
}

TEST(FieldSchemas, BlockFieldLookup) {
    const ClassicClassSchema& weapon = *blockKindSchema("weapon");
    // A weapon's block has no "kind", although the item's variable list has one. The second
    // spelling makes sure that ignoring case does not bring it back.
    EXPECT_EQ(findBlockField(weapon, "kind"), nullptr);
    EXPECT_EQ(findBlockField(weapon, "KIND"), nullptr);
    const FieldSpec* cls = findBlockField(weapon, "Class");
    ASSERT_NE(cls, nullptr);
    EXPECT_TRUE(cls->blockOnly);
    // Comparing function addresses pins the exact validator, so another one that happened to
    // accept the same values would still fail here.
    EXPECT_EQ(cls->validator, &validateWeaponClass);
    const FieldSpec* ammo = findBlockField(weapon, "ammo");
    ASSERT_NE(ammo, nullptr);
    EXPECT_EQ(ammo->kind, VarKind::string);
    EXPECT_EQ(ammo->names, SigilKind::item);
    const FieldSpec* owner = findBlockField(weapon, "owner");  // from item
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->kind, VarKind::string);
    EXPECT_NE(findBlockField(weapon, "same_as"), nullptr);  // from gameobject

    const ClassicClassSchema& battle = *blockKindSchema("combatlevel");
    const FieldSpec* fov = findBlockField(battle, "fov");
    ASSERT_NE(fov, nullptr);
    EXPECT_EQ(fov->kind, VarKind::float_);
    EXPECT_EQ(findBlockField(battle, "isCombat"), nullptr);
    EXPECT_EQ(findBlockField(battle, "nonsense"), nullptr);
    const FieldSpec* transform = findBlockField(battle, "transform");
    ASSERT_NE(transform, nullptr);
    EXPECT_TRUE(transform->rowLink);
    EXPECT_EQ(transform->validator, &acceptAny);
}

TEST(FieldSchemas, MarksSitOnTheirFields) {
    struct Case {
        std::string_view kind, field;
        int flag, engine;
    } cases[] = {
        {"level", "perspective", 1, 0}, {"level", "ctrlPoint3Z", 0, 1}, {"level", "grid", 0, 1},
        {"weapon", "long_attack", 1, 0}, {"weapon", "attackEffectDelay", 0, 1}, {"item", "resist_flammable", 1, 0},
        {"fighter", "actRot", 0, 1}, {"fighter", "resist_gas", 0, 1}, {"fighter", "outside_party", 1, 0},
        {"activearea", "examine_hidden", 1, 0}, {"fighter", "hp", 0, 0},
    };
    for (const Case& c : cases) {
        const FieldSpec* found = nullptr;
        // Goes through the kind's own rows and not findBlockField, so a field has to be listed
        // under the kind that declares it, spelled exactly. An inherited name would leave found
        // null and stop at the assertion.
        for (const FieldSpec& f : blockKindSchema(c.kind)->fields)
            if (f.name == c.field) found = &f;
        ASSERT_NE(found, nullptr) << c.field;
        EXPECT_EQ(found->flagMark, c.flag) << c.kind << "." << c.field;
        EXPECT_EQ(found->engineMark, c.engine) << c.kind << "." << c.field;
    }
}

TEST(FieldSchemas, HostKindsMapToSchemas) {
    EXPECT_EQ(kHostKinds.size(), 19u);
    // An empty schema name means that no schema is expected. The first 19 rows match the size
    // checked above: 12 with a schema and 7 without. The last two must find nothing: "Fighter"
    // because case counts here, unlike in blockKindSchema, and "gameobject" because it is a
    // schema's name but not a host kind.
    struct Case {
        std::string_view hostKind, schema;
    } cases[] = {
        {"fighter", "fighter"}, {"hero", "fighter"}, {"item", "item"}, {"weapon", "weapon"}, {"actor", "actor"},
        {"area", "activearea"}, {"anim", "bitmapanimation"}, {"active_anim", "activebitmapanimation"},
        {"level", "level"}, {"battle", "combatlevel"}, {"obstacle", "obstacle"}, {"look", "look"},
        {"path", ""}, {"scene", ""}, {"dialog", ""}, {"speaker", ""}, {"game", ""}, {"ai_profile", ""},
        {"action", ""}, {"Fighter", ""}, {"gameobject", ""},
    };
    for (const Case& c : cases) {
        const ClassicClassSchema* schema = blockFieldSchema(c.hostKind);
        if (c.schema.empty()) {
            EXPECT_EQ(schema, nullptr) << c.hostKind;
        } else {
            ASSERT_NE(schema, nullptr) << c.hostKind;
            EXPECT_EQ(schema->name, c.schema);
        }
    }
    // The obstacle schema reaches gameobject's fields; the look has no parent.
    EXPECT_NE(findBlockField(*blockFieldSchema("obstacle"), "same_as"), nullptr);
    EXPECT_EQ(findBlockField(*blockFieldSchema("obstacle"), "tile")->validator, &validateTile);
    EXPECT_EQ(findBlockField(*blockFieldSchema("look"), "same_as"), nullptr);
    EXPECT_EQ(findBlockField(*blockFieldSchema("look"), "walk")->typeName, "list<Speed>");
}

TEST(BlockLiterals, NumbersAndNegations) {
    Nodes n;
    EXPECT_EQ(literalAsInt(*n.negate(n.i(3))), -3);
    EXPECT_EQ(literalAsInt(*n.negate(n.negate(n.i(3)))), 3);
    // No conversion towards int takes place: a float is refused rather than cut to 2, and a string
    // of digits is not parsed. The other direction is allowed, so the negated int 2 reads as -2.0f
    // below.
    EXPECT_FALSE(literalAsInt(*n.f(2.5f)));
    EXPECT_FALSE(literalAsInt(*n.text("3")));
    EXPECT_EQ(literalAsFloat(*n.negate(n.i(2))), -2.0f);
    EXPECT_EQ(literalAsFloat(*n.f(2.5f)), 2.5f);
    EXPECT_FALSE(literalAsFloat(*n.boolean(true)));
    // Negating -2147483648 would give 2147483648, one more than an int can hold. The result must
    // stay at INT32_MIN, so the reader cannot use plain signed negation, which is undefined in
    // this case.
    EXPECT_EQ(literalAsInt(*n.negate(n.i(INT32_MIN))), INT32_MIN);
}

TEST(FieldValidators, AcceptAndRejectWithTheirMessages) {
    Nodes n;
    const std::string blockRef =
        "expected a block's path (characters::c_nato) or a level's object (\"03_museum/card\")";
    const std::string tile = "expected [x, y] or [x, y, direction]";
    const std::string pose = "expected [x, y, angle]";
    const std::string fighter = "expected a fighter class's name (smokerider)";
    const std::string weaponRef = "expected a weapon (~w\"\u2026\") or a classic_id";
    // One row is one call: the validator, the node it gets and the message it must return. The
    // nodes belong to n, which outlives the loop that uses them.
    struct Case {
        FieldValidator validator;
        ExprNode* value;
        std::string message;  // empty: accepted
    } cases[] = {
        {validateBlockRef, n.qualified("characters::c_nato"), ""},
        {validateBlockRef, n.text("03_museum/card"), ""},
        {validateBlockRef, n.text("card"), blockRef},
        {validateBlockRef, n.text("a/b", SigilKind::item), blockRef},
        {validateBlockRef, n.qualified("c_nato"), blockRef},
        {validateText, n.text("Hello"), ""},
        {validateText, n.text("x", SigilKind::text), "expected a text (\"\u2026\")"},
        {validateText, n.i(1), "expected a text (\"\u2026\")"},
        {validatePose, n.list({n.i(1), n.f(2.5f), n.negate(n.f(0.5f))}), ""},
        {validatePose, n.list({n.i(1), n.i(2)}), pose},
        {validatePose, n.list({n.i(1), n.text("a"), n.i(2)}), pose + ": numbers"},
        {validatePose, n.i(1), pose},
        {validateTile, n.list({n.i(3), n.i(4)}), ""},
        {validateTile, n.list({n.i(3), n.i(4), n.i(2)}), ""},
        {validateTile, n.list({n.i(3), n.negate(n.i(4))}), ""},
        {validateTile, n.list({n.i(3)}), tile},
        {validateTile, n.list({n.i(3), n.i(4), n.i(2), n.i(1)}), tile},
        {validateTile, n.list({n.i(3), n.f(4.5f)}), tile + ": ints"},
        {validateTile, n.text("3,4"), tile},
        {validateFighterClass, n.qualified("smokerider"), ""},
        {validateFighterClass, n.qualified("s"), ""},
        {validateFighterClass, n.i(103), ""},
        {validateFighterClass, n.qualified("characters::smokerider"), fighter},
        {validateFighterClass, n.text("smokerider"), fighter},
        {validateActionName, n.qualified("Take"), ""},
        {validateActionName, n.qualified("a::Take"), "expected an action's name (Take), none or walk"},
        {validateBool, n.boolean(false), ""},
        {validateBool, n.i(0), "expected true or false"},
        {validateItemRef, n.text("medkit", SigilKind::item), ""},
        {validateItemRef, n.text("medkit"), "expected an item (~i\"\u2026\")"},
        {validateWeaponRef, n.i(12), ""},
        {validateWeaponRef, n.text("pistol", SigilKind::weapon), ""},
        {validateWeaponRef, n.text("pistol", SigilKind::item), weaponRef},
        {validateWeaponRef, n.f(1.0f), weaponRef},
        {validateWeaponClass, n.qualified("pistol"), ""},
        {validateWeaponClass, n.text("pistol"), "expected a weapon class's name (pistol)"},
        {validatePointName, n.text("capt_start"), ""},
        {validatePointName, n.qualified("capt_start"), "expected a point's name (\"capt_start\")"},
        {acceptAny, n.i(0), ""},
    };
    for (const Case& c : cases) {
        const std::optional<std::string_view> message = c.validator(*c.value);
        if (c.message.empty()) {
            // The streamed *message is evaluated only when the expectation fails, that is, when a
            // message exists. An accepted value therefore never reads the empty optional.
            EXPECT_FALSE(message) << *message;
        } else {
            // Has to be an ASSERT, since the next line reads the optional and must not run without
            // a message.
            ASSERT_TRUE(message) << c.message;
            EXPECT_EQ(*message, c.message);
        }
    }
}

}  // namespace
}  // namespace halvren::core
