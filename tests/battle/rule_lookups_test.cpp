/*
 * Checks the lookups that turn rule rows into battle and tuning values: weapon classes,
 * resistances with their flag sets, per-weapon tuning overrides, and name aliases. The row tests
 * share one path: program state is reset, row text is parsed, dispatched and installed, and only
 * then are the lookups asked. They pin down which source wins when several match and what comes
 * back when none does. The alias test loads no rows; it swaps a global hook and puts the old one
 * back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/config/tuning.h"
#include "base/program_state.h"
#include "battle/immunity/protection.h"
#include "battle/rules/weapon_class.h"
#include "classic/entity_table.h"
#include "core/names/tuning_override.h"
#include "rules/row_load.h"
#include "rules/rules.h"
#include "support/row_calls.h"
#include "world/state/name_alias.h"

namespace halvren::battle::immunity {
namespace {

using rules::Resistance;
using world::state::ProtectionMemory;

// Program state is reset on both sides of a test, because load() installs rows that the next test
// would otherwise find.
class RuleLookups : public ::testing::Test {
protected:
    void SetUp() override { resetProgramState(); }
    void TearDown() override { resetProgramState(); }

    // Replaces the rules with the rows in `text`. The reset comes first because the calls are
    // parsed into the rules' own arena, and dispatch has to gather the rows before
    // installBuiltRows() can install them. A failed ASSERT returns from this helper only; the
    // calling test is marked failed but runs on.
    static void load(std::string_view text) {
        rules::resetRules();
        rules::setProjectMode(true);
        for (const script::ExprNode* call : testing::parseRowCalls(rules::rulesArena(), text))
            ASSERT_TRUE(rules::dispatchRowCall(*call, "rows.hvs"));
        ASSERT_TRUE(rules::installBuiltRows());
        ASSERT_TRUE(classic::installEntityTable({}));
    }
};

// The fallback counter is the witness for where an answer came from: an answer out of a row leaves
// it alone, while a built-in name used in place of a row's raises it by one.
TEST_F(RuleLookups, WeaponClassFromTheRowThenPatternThenBuiltInNames) {
    struct Case {
        std::int32_t number;
        std::string_view name;
    };
    // No rows are loaded yet, so these are the built-in names. Numbers without one, here 0, 25 and
    // 1021, give an empty name rather than an error.
    for (const Case& c : {Case{1, "pistol"}, Case{24, "shocker"}, Case{25, ""}, Case{127, "ally_rifle"},
                          Case{1003, "grandma_child"}, Case{1021, ""}, Case{0, ""}})
        EXPECT_EQ(lookupWeaponClass(c.number).name, c.name) << c.number;

    load("WeaponClass(name = \"zapper\", classic_id = 5, recharge = 2, rolls_to_hit = true, effect = freeze, "
         "effects = [burn, soak], kind = energy);\n"
         "Pattern(name = \"stinger\", classic_id = 7);\n"
         "Pattern(classic_id = 8);\n");
    // Taken after load(), so the checks below measure only what the lookups add, whatever the
    // count was before.
    const std::uint32_t before = rules::classicFallbackCount();
    const WeaponClass zapper = lookupWeaponClass(5);
    EXPECT_EQ(zapper.name, "zapper");
    EXPECT_EQ(zapper.recharge, 2);
    EXPECT_TRUE(zapper.rolls_to_hit);
    ASSERT_TRUE(zapper.effect.has_value());
    EXPECT_EQ(*zapper.effect, 2);
    ASSERT_EQ(zapper.effects.count, 2u);
    // Checks both entries and their order at once: burn is 1 and soak is 4, so 1 * 10 + 4 = 14,
    // while the reverse order would give 41.
    EXPECT_EQ(int(zapper.effects[0]) * 10 + int(zapper.effects[1]), 14);
    EXPECT_EQ(zapper.kind, rules::WeaponClassKind::energy);
    EXPECT_EQ(rules::classicFallbackCount(), before);

    const WeaponClass stinger = lookupWeaponClass(7);
    EXPECT_EQ(stinger.name, "stinger");
    // A Pattern row supplies only the name here; the effect fields stay empty instead of being
    // filled from elsewhere.
    EXPECT_TRUE(stinger.effects.empty());
    EXPECT_FALSE(stinger.effect.has_value());
    EXPECT_EQ(rules::classicFallbackCount(), before);

    // A nameless Pattern row falls back to the built-in name, counted.
    EXPECT_EQ(lookupWeaponClass(8).name, "satellite");
    EXPECT_EQ(rules::classicFallbackCount(), before + 1);
}

// A row is found by name or by classic id: `rat` matches the first row although no row has its id
// 9, and an identity without names matches the second row by 40.
TEST_F(RuleLookups, ResistRowsFlagsAndArmourClass) {
    load("Resist(fighter = \"rat\", armor = -2, resist = [fire]);\n"
         "Resist(fighter = 40, armor = 0, resist = [gas]);\n");
    ProtectionMemory memory;
    const FighterIdentity rat{"rat", "", 9};
    EXPECT_TRUE(resistRowValue(memory, rat, Resistance::fire));
    EXPECT_FALSE(resistRowValue(memory, rat, Resistance::gas));
    // The class is one less than the negated armour of the row: -2 gives 2 - 1 = 1. An armour of 0
    // gives no class at all, which is not the same as class 0.
    EXPECT_EQ(resistArmorClass(memory, rat), std::optional<std::int32_t>(1));
    const FighterIdentity byId{"", "", 40};
    EXPECT_TRUE(resistRowValue(memory, byId, Resistance::gas));
    EXPECT_EQ(resistArmorClass(memory, byId), std::nullopt);
    const FighterIdentity nobody{"mole", "", 41};
    EXPECT_FALSE(resistRowValue(memory, nobody, Resistance::fire));
    EXPECT_FALSE(findResistRow(memory, nobody).has_value());
    // Without a row there is no flag set either, so a caller must be ready for a null pointer.
    EXPECT_EQ(protectionEntry(memory, nobody), nullptr);
}

TEST_F(RuleLookups, ArmourAndResistanceBitsShareOneFlagSet) {
    load("Resist(fighter = \"rat\", armor = -1, resist = [fire]);\n");
    ProtectionMemory memory;
    const FighterIdentity rat{"rat", "", 9};
    // The pointer leads into `memory` itself, so bits set through it are the ones
    // resistProtectionBit() reads afterwards.
    std::uint16_t* entry = protectionEntry(memory, rat);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry, &memory.first_entries[0]);
    *entry |= 1 << 1;
    EXPECT_TRUE(resistProtectionBit(memory, rat, 1));
    EXPECT_FALSE(resistProtectionBit(memory, rat, 9));  // the armour bit is still clear
    *entry |= world::state::kArmorShownBit;
    EXPECT_TRUE(resistProtectionBit(memory, rat, 9));
    // The bit index wraps at 16, the width of an entry: 9 + 16 = 25 is read as 9.
    EXPECT_TRUE(resistProtectionBit(memory, rat, 9 + 16));
}

// Forty rows overrun the 35 fixed entries. Row i below 35 uses first_entries[i], and a later one
// uses kept_entries[i - 35], so id 235 gets kept entry 0 and id 239 gets kept entry 4.
TEST_F(RuleLookups, KindsPastTheFirstRowsAreKeptByClassicId) {
    std::string rows;
    for (int i = 0; i < 40; ++i) rows += "Resist(fighter = " + std::to_string(200 + i) + ", armor = -3);\n";
    load(rows);
    ProtectionMemory memory;
    for (int i = 0; i < 40; ++i) {
        const FighterIdentity kind{"", "", std::uint32_t(200 + i)};
        std::uint16_t* entry = protectionEntry(memory, kind);
        ASSERT_NE(entry, nullptr) << i;
        if (i < 35) {
            EXPECT_EQ(entry, &memory.first_entries[std::size_t(i)]) << i;
        } else {
            EXPECT_EQ(entry, &memory.kept_entries[std::size_t(i - 35)]) << i;
        }
        EXPECT_EQ(protectionEntry(memory, kind), entry);  // asked again: the same set, nothing kept twice
    }
    EXPECT_EQ(memory.kept_count, 5u);
    // Id 238 is row 38, past the fixed entries, and its armour is still read from its row: -3
    // gives 2.
    EXPECT_EQ(resistArmorClass(memory, {"", "", 238}), std::optional<std::int32_t>(2));
}

TEST_F(RuleLookups, VardunKindsUseTheBuiltInRows) {
    ProtectionMemory memory;
    std::uint16_t* entry = protectionEntry(memory, {"", "", 100});
    // With no built-in Resist rows there is nothing to find, so the pointer is checked only when
    // some exist. It may then be any of the 35 fixed entries.
    if (!rules::builtinRules().view<rules::ResistRow>().empty()) {
        ASSERT_NE(entry, nullptr);
        EXPECT_GE(entry, &memory.first_entries[0]);
        EXPECT_LE(entry, &memory.first_entries[34]);
    }
}

}  // namespace
}  // namespace halvren::battle::immunity

namespace halvren::core {
namespace {

// Resets and loads like the fixture above but installs no entity table: these lookups get their
// names and ids from the key passed in.
class TuningOverrides : public ::testing::Test {
protected:
    void SetUp() override { resetProgramState(); }
    void TearDown() override { resetProgramState(); }
    static void load(std::string_view text) {
        rules::resetRules();
        rules::setProjectMode(true);
        for (const script::ExprNode* call : testing::parseRowCalls(rules::rulesArena(), text))
            ASSERT_TRUE(rules::dispatchRowCall(*call, "rows.hvs"));
        ASSERT_TRUE(rules::installBuiltRows());
    }
};

// The rows of one tunable compete and the closest match wins. Id 9 alone gives 10, adding the
// class `rat` gives 2.5, and adding the name `boss` gives the colour.
TEST_F(TuningOverrides, ScoresNameOverClassOverClassicId) {
    load("Setting(name = \"attack_ball_ms\", int = 1);\n"                       // global: never an override
         "Setting(name = \"attack_ball_ms\", weapon = 9, int = 10);\n"
         "Setting(name = \"attack_ball_ms\", weapon = \"rat\", float = 2.5);\n"
         "Setting(name = \"attack_ball_ms\", weapon = \"boss\", rgba = [1, 2, 3]);\n"
         "Setting(name = \"ATTACK_BALL_MS\", weapon = \"king\", int = 5);\n"      // the tunable's case counts
         "Setting(name = \"attack_ball_ms\", weapon = \"mute\");\n"
         "Setting(name = \"attack_ball_exp\", weapon = \"rat\", int = 7);\n");
    struct Case {
        classic::ObjectRowKey key;
        bool found;
        OverrideKind kind;
        std::uint32_t bits;
    };
    float twoAndHalf = 2.5f;
    std::uint32_t floatBits = 0;
    // An override carries raw bits, so the expected float is copied byte for byte; a plain
    // conversion to an integer would give 2.
    std::memcpy(&floatBits, &twoAndHalf, 4);
    // A colour has its first component in the lowest byte: [1, 2, 3] is 1 + 2 * 256 + 3 * 65536 =
    // 0x030201. The `mute` case shows that the winning row is picked before its value is looked
    // at, so the lookup does not fall back to the `rat` row.
    const Case cases[] = {
        {{"", "", 9}, true, OverrideKind::integer, 10},
        {{"rat", "", 9}, true, OverrideKind::real, floatBits},
        {{"rat", "boss", 9}, true, OverrideKind::colour, 0x030201},
        {{"", "king", 0}, false, OverrideKind::integer, 0},
        {{"rat", "mute", 9}, false, OverrideKind::integer, 0},  // the best row has no value
        {{"", "", 8}, false, OverrideKind::integer, 0},
    };
    for (const Case& c : cases) {
        const TuningOverride got = fighterTuningOverride("attack_ball_ms", c.key);
        EXPECT_EQ(got.found, c.found) << c.key.className << "/" << c.key.objectName;
        // When nothing is to be found, the kind and bits in the case are only fillers.
        if (!c.found) continue;
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.bits, c.bits);
    }
    EXPECT_EQ(fighterTuningOverride("attack_ball_exp", {"rat", "", 0}).intValue(), 7);
}

// The shocker's values: the weapon's own Setting first (a float timeout
// truncated, a colour ignored), then the table, whose colour reads as the
// default; an invalid key asks the table only.
TEST_F(TuningOverrides, ShockerValuesTakeTheOverrideFirst) {
    load("Setting(name = \"attack_shocker_shocked_timeout\", weapon = \"zap\", float = 2.5);\n"
         "Setting(name = \"attack_shocker_light_range\", weapon = \"zap\", int = 70);\n"
         "Setting(name = \"attack_shocker_light_level\", weapon = \"zap\", rgba = [1, 2, 3]);\n");
    // Set so that the table's answers can be told from the overrides: a timeout of 12 can only
    // come from here. The range has no tunable set and reads as its default, 600.
    ASSERT_TRUE(config::setTunable("attack_shocker_light_level", config::TunableValue::ofColor({9, 9, 9})));
    ASSERT_TRUE(config::setTunable("attack_shocker_shocked_timeout", config::TunableValue::ofInt(12)));
    const classic::ObjectRowKey zap{"", "zap", 0}, other{"", "stick", 0};
    struct Case {
        const classic::ObjectRowKey* key;
        bool valid;
        float level, range;
        std::int32_t timeout;
    };
    const Case cases[] = {
        {&zap, true, 500.0f, 70.0f, 2},     // the colour override and the colour tunable both give way
        {&zap, false, 500.0f, 600.0f, 12},  // the key not valid: the table and its defaults
        {&other, true, 500.0f, 600.0f, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key->objectName);
        EXPECT_FLOAT_EQ(shockerLightLevel(*c.key, c.valid), c.level);
        EXPECT_FLOAT_EQ(shockerLightRange(*c.key, c.valid), c.range);
        EXPECT_EQ(shockerShockedTimeout(*c.key, c.valid), c.timeout);
    }
    // The tunables were set apart from the rule rows, so the test takes them out itself.
    config::clearTunables();
}

TEST_F(TuningOverrides, NoSettingRowsFindNothing) {
    EXPECT_FALSE(fighterTuningOverride("attack_ball_ms", {"rat", "rat", 9}).found);
}

}  // namespace
}  // namespace halvren::core

namespace halvren::world::state {
namespace {

// The hook hands out a reference, so the map is static and outlives the call. `wolf` and `dog`
// share a target without naming each other.
const AliasMap& testAliases() {
    static const AliasMap map{{"wolf", "pkg::canine"}, {"dog", "pkg::canine"}, {"cub", "bear"}};
    return map;
}

// Names are the same if they match in any case, or do so once aliases are put in. The map's keys
// are case sensitive, though: `WOLF` has no entry, so it does not reach the target it would share
// with `dog`. `cub` becomes `bear`, which then matches `Bear`.
TEST(NameAliases, CaseBlindFirstThenTheAliasMap) {
    const AliasMapHook installed = aliasMapHook();
    EXPECT_NE(installed, nullptr);  // start-up installs the entity table's map
    setAliasMapHook(&testAliases);
    struct Case {
        std::string_view a, b;
        bool same;
    };
    for (const Case& c : {Case{"Wolf", "WOLF", true}, Case{"", "", true}, Case{"wolf", "dog", true},
                          Case{"cub", "Bear", true}, Case{"bear", "cub", true}, Case{"WOLF", "dog", false},
                          Case{"wolf", "cub", false}, Case{"wolf", "wolves", false}})
        EXPECT_EQ(sameNameOrAlias(c.a, c.b), c.same) << c.a << " " << c.b;
    EXPECT_EQ(lookupAlias(testAliases(), "wolf"), std::optional<std::string_view>("pkg::canine"));
    EXPECT_EQ(lookupAlias(testAliases(), "Wolf"), std::nullopt);
    // No fixture resets the state here, so the saved hook must go back or later tests would use
    // the test aliases.
    setAliasMapHook(installed);
}

}  // namespace
}  // namespace halvren::world::state
