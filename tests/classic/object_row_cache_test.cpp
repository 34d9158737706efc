/*
 * Tests the cache that picks the rule rows for one object, keyed by class name, object name and
 * classic id. A pick scores the loaded rows against the key, stores the answer under the key's
 * case-folded hash and returns it as a row set whose texts may lie in the cache's arena. New rules
 * or a new entity table start a new generation, and the old arena is parked in the program's ring.
 * The hash is checked against a second implementation at the end of the file.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "base/program_state.h"
#include "classic/arena_ring.h"
#include "classic/entity_table.h"
#include "classic/object_row_cache.h"
#include "data/level/row_cache_generation.h"
#include "rules/row_load.h"
#include "rules/rules.h"
#include "support/row_calls.h"

namespace halvren::classic {

// Declared ahead because the tests in the unnamed namespace call it and its body stands at the end
// of the file. Inside the unnamed namespace this line would declare a different function.
std::uint64_t referenceWyhash(std::uint64_t seed, std::string_view input);

namespace {

// Rules, entity table, cache and arena ring outlive a test, so the whole program state is reset on
// both sides of each one.
class ObjectRowCacheTest : public ::testing::Test {
protected:
    void SetUp() override { resetProgramState(); }
    void TearDown() override { resetProgramState(); }

    // The rows dispatched and installed as a project load does.
    static void load(std::string_view text) {
        // The reset comes first, so a second load in the same test replaces the earlier rows
        // instead of adding to them. The rows reach the lookups only with the install at the end.
        rules::resetRules();
        rules::setProjectMode(true);
        for (const script::ExprNode* call : testing::parseRowCalls(rules::rulesArena(), text))
            ASSERT_TRUE(rules::dispatchRowCall(*call, "rows.hvs"));
        ASSERT_TRUE(rules::installBuiltRows());
    }
};

TEST(ObjectRowKeyHash, FoldsCaseAndSeedsWithTheClassicId) {
    const ObjectRowKey upper{"Rat_King", "BOSS", 7};
    const ObjectRowKey lower{"rat_king", "boss", 7};
    EXPECT_EQ(hashObjectRowKey(upper), hashObjectRowKey(lower));
    EXPECT_TRUE(sameObjectRowKey(upper, lower));

    const ObjectRowKey otherId{"rat_king", "boss", 8};
    EXPECT_NE(hashObjectRowKey(lower), hashObjectRowKey(otherId));
    EXPECT_FALSE(sameObjectRowKey(lower, otherId));

    // The separator keeps "a/bc" and "ab/c" apart.
    EXPECT_NE(hashObjectRowKey({"a", "bc", 0}), hashObjectRowKey({"ab", "c", 0}));
    EXPECT_FALSE(sameObjectRowKey({"a", "bc", 0}, {"ab", "c", 0}));
}

// The streaming hasher, byte by byte, against the one-shot form over the
// folded bytes "class/object", at lengths around the 16- and 48-byte edges.
TEST(ObjectRowKeyHash, StreamsAsTheOneShotHashOverTheFoldedBytes) {
    // With the slash counted, the cases reach 1, 4, 14, 16, 17, 27, 48, 49, 63, 96, 97 and 201
    // bytes. substr(0, 14) with "y" gives 14 + 1 + 1 = 16, the longest short form, and one letter
    // more gives 17, the first that needs the block loop.
    struct Case {
        std::string_view className, objectName;
        std::uint32_t seed;
    };
    const std::string longText(100, 'x');
    const std::string_view t(longText);
    const Case cases[] = {
        {"", "", 0},
        {"abc", "", 2},
        {"message", "digest", 3},
        {"abcdefghijklm", "nopqrstuvwxyz", 4},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz0123456789", 5},
        {longText, longText, 6},
        {t.substr(0, 14), "y", 1},
        {t.substr(0, 15), "y", 1},
        {t.substr(0, 47), "", 1},
        {t.substr(0, 46), "y", 1},
        {t.substr(0, 48), "", 1},
        {t.substr(0, 94), "z", 1},
        {t.substr(0, 95), "Z", 0xffffffffu},
    };
    for (const Case& c : cases) {
        // The reference knows nothing of keys, so the folding and the slash that the key hasher
        // applies on its own are done here beforehand.
        std::string bytes = std::string(c.className) + "/" + std::string(c.objectName);
        for (char& ch : bytes) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(hashObjectRowKey({c.className, c.objectName, c.seed}), referenceWyhash(c.seed, bytes))
            << c.className << "/" << c.objectName;
    }
}

TEST(ObjectRowKeyHash, ReferenceMatchesThePublishedVectors) {
    // The lengths 0, 1, 3, 14, 26, 62 and 80 take the reference through each of its branches, so
    // an error in it shows here and is not blamed on the key hasher.
    EXPECT_EQ(referenceWyhash(0, ""), 0x0409638ee2bde459ull);
    EXPECT_EQ(referenceWyhash(1, "a"), 0xa8412d091b5fe0a9ull);
    EXPECT_EQ(referenceWyhash(2, "abc"), 0x32dd92e4b2915153ull);
    EXPECT_EQ(referenceWyhash(3, "message digest"), 0x8619124089a3a16bull);
    EXPECT_EQ(referenceWyhash(4, "abcdefghijklmnopqrstuvwxyz"), 0x7a43afb61d7f5f40ull);
    EXPECT_EQ(referenceWyhash(5, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
              0xff42329b90e50d58ull);
    EXPECT_EQ(referenceWyhash(6, "12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              0xc39cab13b115aad3ull);
}

TEST(ObjectRowScore, NamesBeatClassesAndOnlyNamelessRowsMatchById) {
    struct Case {
        std::string_view rowName;
        std::int32_t rowId;
        ObjectRowKey key;
        // 3 for the object name, 2 for the class name, 1 for the id of a nameless row, 0 for no
        // match. Names must be equal over their whole length apart from case, so "ra" does not
        // match "rat".
        int score;
    };
    const Case cases[] = {
        {"Boss", 0, {"rat", "boss", 5}, 3},
        {"RAT", 0, {"rat", "boss", 5}, 2},
        {"rat", 5, {"", "", 5}, 0},      // a named row never matches by id
        {"", 5, {"rat", "boss", 5}, 1},
        {"", 6, {"rat", "boss", 5}, 0},
        {"mouse", 0, {"rat", "boss", 5}, 0},
        {"rat", 0, {"", "rat", 5}, 3},   // the object name alone
        {"ra", 0, {"rat", "boss", 5}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(objectRowScore(c.rowName, c.rowId, c.key), c.score) << c.rowName << " " << c.rowId;
}

TEST_F(ObjectRowCacheTest, TheBestRowApplies) {
    // A later row of an equal name replaces an earlier one as the rows load,
    // so each name here is written once.
    load("Medicine(item = \"potion\", kind = rage);\n"
         "Medicine(item = 40, kind = calm);\n"
         "Medicine(item = \"Flask\", kind = wake);\n");
    struct Case {
        ObjectRowKey key;
        rules::MedicineKind kind;
        std::int32_t id;
    };
    // The first key fits all three rows: "Flask" by object name for 3, "potion" by class for 2 and
    // id 40 for 1, so wake wins although its row was loaded last.
    const Case cases[] = {
        {{"potion", "flask", 40}, rules::MedicineKind::wake, 0},  // the object's name beats an earlier class row
        {{"POTION", "other", 40}, rules::MedicineKind::rage, 0},  // the class beats the id
        {{"", "", 40}, rules::MedicineKind::calm, 40},            // without names only the id
        {{"", "", 41}, rules::MedicineKind::heal, 41},            // nothing: an empty row with the key's id
    };
    for (const Case& c : cases) {
        const ItemRowSet set = pickMedicineRow(c.key);
        EXPECT_EQ(set.medicine.kind, c.kind) << c.key.className << "/" << c.key.objectName << " " << c.key.classicId;
        // A row matched by name keeps its own id, which is 0 here, and does not take over the 40
        // of the key.
        EXPECT_EQ(set.medicine.item.id, c.id);
        EXPECT_TRUE(set.name.empty());
    }
    EXPECT_TRUE(pickMedicineRow({"", "", 41}).medicine.item.name.empty());
}

TEST_F(ObjectRowCacheTest, WeaponRowsGiveSoundIconEffectsAndFlags) {
    load("WeaponSound(weapon = 12, sound = \"by_id\");\n"
         "WeaponSound(weapon = \"Pistol\", sound = \"bang\");\n"
         "SkillIcon(weapon = 12, icon = \"id_icon\");\n"
         "FxAs(weapon = \"pistol\", as = 0);\n"
         "FxAs(weapon = \"rifle\", as = 33);\n"
         "WeaponFlags(weapon = \"rifle\", shock = true, silent_frames = true);\n");
    // No FxAs row fits this key, so effectsClassicId falls back to the key's own id, 12.
    const WeaponRowSet byId = pickWeaponFxRows({"", "", 12});
    EXPECT_EQ(byId.sound, "");  // a sound row that applies only by id gives no sound
    EXPECT_EQ(byId.icon, "id_icon");
    EXPECT_EQ(byId.effectsClassicId, 12u);

    // Each kind of row is picked by itself: the sound comes from the row named "Pistol", while the
    // icon, which has no row of that name, comes from the row for id 12.
    const WeaponRowSet pistol = pickWeaponFxRows({"pistol", "", 12});
    EXPECT_EQ(pistol.sound, "bang");
    EXPECT_EQ(pistol.icon, "id_icon");
    EXPECT_EQ(pistol.effectsClassicId, 12u);  // as = 0 keeps the weapon's own id
    EXPECT_FALSE(pistol.shock);

    // Id 13 has no SkillIcon row, so the icon stays empty, while the FxAs row replaces the id 13
    // with 33.
    const WeaponRowSet rifle = pickWeaponFxRows({"RIFLE", "", 13});
    EXPECT_EQ(rifle.effectsClassicId, 33u);
    EXPECT_TRUE(rifle.shock);
    EXPECT_TRUE(rifle.silentFrames);
    EXPECT_FALSE(rifle.noCounter);
    EXPECT_FALSE(rifle.sparks);
    EXPECT_EQ(rifle.icon, "");
    ASSERT_NE(pickWeaponFlagsRow({"rifle", "", 0}), nullptr);
    EXPECT_EQ(pickWeaponFlagsRow({"pistol", "", 0}), nullptr);
}

TEST_F(ObjectRowCacheTest, FighterAndHeroRowsWithEntityNames) {
    load("Resist(fighter = \"rat\", armor = 2);\n"
         "KillIcon(fighter = \"rat\", icon = \"skull\");\n"
         "MonsterAttack(fighter = 9, anim = \"bite\", hit_delay = 3);\n"
         "IdleChatter(hero = \"ann\", dialog = \"chat\");\n"
         "HiddenWeapons(hero = 3, weapons = [\"knife\"]);\n"
         "HealBonus(healer = \"Ann\", pct = 10, hit = 2, damage = 3, walk = 4);\n"
         "WdelayHero(hero = \"bob\");\n");
    // Two entries share id 9 to show which name is taken; the names come from the id and not from
    // the class name in the key.
    const EntityInstall entries[] = {{"the_rat", 9, 1}, {"ann_entity", 3, 0}, {"second_rat", 9, 1}};
    ASSERT_TRUE(installEntityTable(entries));

    const FighterRowSet rat = pickResistRows({"rat", "", 9});
    ASSERT_NE(rat.resist, nullptr);
    EXPECT_EQ(rat.resist->armor, 2);
    EXPECT_EQ(rat.killIcon, "skull");
    // The MonsterAttack row is nameless and applies through id 9, beside the rows matched by the
    // name "rat".
    EXPECT_TRUE(rat.monsterAttack);
    EXPECT_EQ(rat.entityName, "the_rat");  // the first entry of an id names it

    const HeroRowSet ann = pickHeroRows({"ann", "", 3});
    ASSERT_NE(ann.idleChatter, nullptr);
    EXPECT_EQ(ann.idleChatter->dialog, "chat");
    // Matched by id 3, while the heal numbers below come from a row written "Ann" and matched
    // without regard to case.
    ASSERT_NE(ann.hiddenWeapons, nullptr);
    EXPECT_EQ(std::vector<int>({ann.healPct, ann.healHit, ann.healDamage, ann.healWalk}),
              std::vector<int>({10, 2, 3, 4}));
    EXPECT_FALSE(ann.monsterAttack);
    EXPECT_FALSE(ann.wdelay);
    EXPECT_EQ(ann.entityName, "ann_entity");
    EXPECT_TRUE(pickHeroRows({"bob", "", 0}).wdelay);

    // With nothing matched the row pointers are null and the numbers are 0, so a caller has to
    // test a pointer before reading through it. pickHealBonusRow instead gives an empty row that
    // carries the key's id.
    const HeroRowSet nobody = pickHeroRows({"", "", 77});
    EXPECT_EQ(nobody.idleChatter, nullptr);
    EXPECT_EQ(nobody.healPct, 0);
    EXPECT_EQ(nobody.entityName, "");
    EXPECT_EQ(pickHealBonusRow({"", "", 77}).healer.id, 77);
}

TEST_F(ObjectRowCacheTest, CaseEqualKeysShareOneEntry) {
    load("KillIcon(fighter = \"rat\", icon = \"skull\");\n");
    (void)pickResistRows({"Rat", "Boss", 9});
    const std::size_t count = cachedObjectRowCount();
    const FighterRowSet again = pickResistRows({"RAT", "boss", 9});
    EXPECT_EQ(cachedObjectRowCount(), count);
    EXPECT_EQ(again.key.className, "Rat");  // the stored key, as first asked
    (void)pickResistRows({"rat", "boss", 10});
    // The classic id is part of the key, so the same names with 10 in place of 9 make a second
    // entry.
    EXPECT_EQ(cachedObjectRowCount(), count + 1);
}

TEST_F(ObjectRowCacheTest, NewRulesStartANewGenerationAndTheWarmUpFillsTheMaps) {
    load("KillIcon(fighter = \"rat\", icon = \"old\");\n");
    // This pick puts the answer "old" into the cache; the same key after the second load would
    // still give it if the entry outlived its rules.
    EXPECT_EQ(pickResistRows({"rat", "", 1}).killIcon, "old");
    load("KillIcon(fighter = \"rat\", icon = \"new\");\n");
    EXPECT_EQ(pickResistRows({"rat", "", 1}).killIcon, "new");

    // Kinds 0, 1, 2 and 3 each warm their own map; kind 4 warms none.
    const EntityInstall entries[] = {{"h", 1, 0}, {"f", 2, 1}, {"w", 3, 2}, {"i", 4, 3}, {"o", 5, 4}};
    ASSERT_TRUE(installEntityTable(entries));
    // Five entities give four entries, as the last has kind 4. The "rat" entry picked above is
    // gone too, otherwise the count would be 5.
    EXPECT_EQ(cachedObjectRowCount(), 4u);
}

TEST_F(ObjectRowCacheTest, AnArenaIsFreedOnlyAfterEightParks) {
    load("KillIcon(fighter = \"rat\", icon = \"skull\");\n");
    std::string className = "rat";
    std::string objectName = "boss";
    const FighterRowSet set = pickResistRows({className, objectName, 9});
    // The new texts have the same lengths as the old ones, so a view into the caller's strings
    // would now show x and y.
    className.assign("xxx");
    objectName.assign("yyyy");
    EXPECT_EQ(set.key.className, "rat");  // copied out of the caller's text
    EXPECT_EQ(set.key.objectName, "boss");

    const ArenaRing& ring = programArenaRing();
    const std::size_t slot = ring.slot();
    // The first park: the arena that holds the key's names moves into the slot noted above.
    data::nextRowCacheGeneration();
    const Arena* parked = ring.parkedAt(slot);
    ASSERT_NE(parked, nullptr);
    EXPECT_EQ(parked->textCount(), 2u);  // the arena holding the two names
    // Seven more parks make eight in all. The arena must keep its slot through each of them, and
    // the views in set stay readable as long as it does.
    for (int park = 1; park < 8; ++park) {
        data::nextRowCacheGeneration();
        ASSERT_EQ(ring.parkedAt(slot), parked) << park;
        EXPECT_EQ(set.key.className, "rat");
    }
    // An entity table install parks twice: its own arena, then the cache's.
    const EntityInstall none[] = {{"n", 0, 4}};
    ASSERT_TRUE(installEntityTable(none));
    // Once the slot holds another arena the names in set are gone, so set is not read from here
    // on.
    EXPECT_NE(ring.parkedAt(slot), parked);
    // One park before the loop, seven in it and two from the install make ten.
    EXPECT_EQ(ring.slot(), (slot + 10) % ArenaRing::kSlots);
}

TEST_F(ObjectRowCacheTest, WithoutMemoryTheAnswerIsBuiltButNotKept) {
    load("Medicine(item = \"potion\", kind = calm);\n");
    // Makes the next one store fail. The pick must still answer in full, and the second pick,
    // whose store succeeds, brings the count from 0 to 1.
    failNextObjectRowStores(1);
    const ItemRowSet first = pickMedicineRow({"potion", "", 0});
    EXPECT_EQ(first.medicine.kind, rules::MedicineKind::calm);
    EXPECT_EQ(cachedObjectRowCount(), 0u);
    const ItemRowSet second = pickMedicineRow({"potion", "", 0});
    EXPECT_EQ(second.medicine.kind, rules::MedicineKind::calm);
    EXPECT_EQ(cachedObjectRowCount(), 1u);
}

}  // namespace

// The final wyhash read straight from its one-shot form, as a reference for
// the streaming hasher of the keys.
std::uint64_t referenceWyhash(std::uint64_t seed, std::string_view input) {
    constexpr std::uint64_t s[4] = {0xa0761d6478bd642full, 0xe7037ed1a0b428dbull, 0x8ebc6af09c88c6e3ull,
                                    0x589965cc75374cc3ull};
    // Multiplies to the full 128 bits and writes back in place: a gets the low half and b the high
    // half.
    auto mum = [](std::uint64_t& a, std::uint64_t& b) {
        const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
        a = static_cast<std::uint64_t>(r);
        b = static_cast<std::uint64_t>(r >> 64);
    };
    auto mix = [&](std::uint64_t a, std::uint64_t b) {
        mum(a, b);
        return a ^ b;
    };
    // Reads bytes as a little-endian number whatever the machine's own order is: rd(0, 4) on
    // "abcd" gives 0x64636261. The caller keeps at + bytes within the input.
    auto rd = [&](std::size_t at, int bytes) {
        std::uint64_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(input[at + i]);
        return v;
    };
    std::uint64_t state[3];
    // The three lanes start out equal; only the 48-byte loop makes them differ.
    state[0] = state[1] = state[2] = seed ^ mix(seed ^ s[0], s[1]);
    std::uint64_t a = 0, b = 0;
    const std::size_t n = input.size();
    if (n <= 16) {
        if (n >= 4) {
            // Four reads of 4 bytes cover any length from 4 to 16 and overlap where they must. For
            // n = 14, end is 10 and quarter is 4, so the reads start at 0, 4, 10 and 6; for n = 4
            // all of them start at 0.
            const std::size_t end = n - 4, quarter = (n >> 3) << 2;
            a = (rd(0, 4) << 32) | rd(quarter, 4);
            b = (rd(end, 4) << 32) | rd(end - quarter, 4);
        } else if (n > 0) {
            // First, middle and last byte, which repeat for short input: one byte is used three
            // times, two bytes give index 0, 1 and 1. With n = 0 both a and b stay 0.
            a = (std::uint64_t{static_cast<unsigned char>(input[0])} << 16) |
                (std::uint64_t{static_cast<unsigned char>(input[n >> 1])} << 8) |
                static_cast<unsigned char>(input[n - 1]);
        }
    } else {
        std::size_t i = 0;
        if (n >= 48) {
            // The test is strict, so at least one byte is left over: 48 bytes run no round, 49 and
            // 96 run one, 97 run two. A streaming hasher must likewise hold back a full block
            // until more input follows.
            for (; i + 48 < n; i += 48)
                for (int k = 0; k < 3; ++k)
                    state[k] = mix(rd(i + 16 * k, 8) ^ s[k + 1], rd(i + 16 * k + 8, 8) ^ state[k]);
            // At exactly 48 bytes no round has run and the lanes are still equal, so this leaves
            // state[0] as it was.
            state[0] ^= state[1] ^ state[2];
        }
        // Strict again, so that the tail is left for a and b: 17 bytes take one step, 48 take two.
        for (; i + 16 < n; i += 16) state[0] = mix(rd(i, 8) ^ s[1], rd(i + 8, 8) ^ state[0]);
        // The last 16 bytes are counted from the end and may overlap bytes already mixed in: for n
        // = 17 they start at 1. n is above 16 here, so the index cannot fall below 0.
        a = rd(n - 16, 8);
        b = rd(n - 8, 8);
    }
    a ^= s[1];
    b ^= state[0];
    mum(a, b);
    // The length goes into the result, so inputs that load the same a and b, such as one and two
    // equal bytes, still differ.
    return mix(a ^ s[0] ^ n, b ^ s[1]);
}

}  // namespace halvren::classic
