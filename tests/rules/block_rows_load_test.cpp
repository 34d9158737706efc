// Block rows through the whole load: .hvs files parsed, converted,
// dispatched to their parsers and installed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.h"
#include "rules/load/data_blocks.h"
#include "rules/rows/ai_profile_row.h"
#include "rules/rows/attack_rows.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/fighter_rows.h"
#include "rules/rows/game_rows.h"
#include "rules/rows/hero_rows.h"
#include "rules/rows/music_rows.h"
#include "rules/rows/scoring_rows.h"
#include "rules/rules.h"

namespace halvren::rules {
namespace {

// The loaded rules are shared by the whole process. They are reset on both sides of each test, so
// no test reads rows that another one installed.
class BlockRowsLoad : public ::testing::Test {
protected:
    void SetUp() override { resetRules(); }
    void TearDown() override { resetRules(); }

    // Resets again so that each call starts from empty rules, even a second one in the same test.
    // The name game.hvs is the one that warnings quote. A failed ASSERT here returns from load
    // only, and the test goes on to its own checks.
    void load(std::string text) {
        resetRules();
        setProjectMode(true);
        ASSERT_TRUE(loadDataBlocks({{"game.hvs", std::move(text)}}));
    }
    template <class Row>
    RowView<Row> rules() const {
        // Reads the set that is active now, so it has to be called after load. The tests fetch
        // scoring, music and video rows through extraRows and currentExtraRow instead.
        return activeRules().view<Row>();
    }
};

TEST_F(BlockRowsLoad, LinkedFieldsReachTheirRows) {
    load(
        "module characters {\n"
        "  fighter rat { report_icon = \"rat.png\"; extra_wait = true; }\n"
        "  hero kid { extra_wait = false; }\n"
        "  level town { fighter guard { report_icon = \"g.png\"; extra_wait = true; } }\n"
        "}\n");
    auto icons = rules<KillIconRow>();
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].fighter.name, "characters::rat");
    EXPECT_EQ(icons[0].icon, "rat.png");
    // The nested fighter: its bare name, and none of its other links.
    EXPECT_EQ(icons[1].fighter.name, "guard");
    EXPECT_EQ(icons[1].icon, "g.png");
    auto waits = rules<WdelayHeroRow>();
    // Three blocks set extra_wait but one row results: kid's value is false, and guard is nested,
    // where this link does not apply.
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].hero.name, "characters::rat");
}

// Every link names a row kind and a key field that the row parsers know:
// a misspelt kind fails with "unknown table", a misspelt key field with
// "unknown field", whatever else the row lacks.
TEST_F(BlockRowsLoad, EveryLinkReachesAParserThatKnowsItsKey) {
    LogCapture log;
    load(
        "module m {\n"
        "  fighter rat { report_icon = \"i\"; hidden_weapons = [1]; spins = [1]; extra_wait = true;\n"
        "    bonus = HealBonus(); immunity = Resist(); chatter = IdleChatter(); ai = AiProfile();\n"
        "    abilities = Abilities(); glow = Glow(); device = Device(); strikes = MonsterAttack();\n"
        "    strike_fx = FighterFx(); battle_class = \"c\"; class_ai = AiProfile();\n"
        "    class_abilities = Abilities(); }\n"
        "  weapon gun { skill_icon = \"s\"; weapon_sound = \"w\"; flags = WeaponFlags(); fx = WeaponFx();\n"
        "    hero_attack = HeroAttack(); device = Device(); class = \"k\"; class_rules = WeaponClass();\n"
        "    class_zone = Pattern(); }\n"
        "  level town { grid_floor = 1; music = \"t\"; }\n"
        "  battle b1 { mode = \"night\"; transform = Transform(); grid_floor = 1; }\n"
        "  scene intro { repeat_trim = RepeatTrim(); }\n"
        "  item pill { medicine = Medicine(); }\n"
        "  game g { states = StateEffect(); }\n"
        "}\n");
    // Many of the rows are empty calls that fail for other reasons, such as a MonsterAttack
    // without an anim. The log is therefore not empty, and only these two messages are ruled out.
    EXPECT_FALSE(log.contains("unknown field")) << log.text();
    EXPECT_FALSE(log.contains("unknown table")) << log.text();
    // These two links need no more than the field's own value, so their rows must be installed.
    // This shows that the text was really converted and that the two messages are not absent for
    // want of rows.
    EXPECT_EQ(rules<KillIconRow>().size(), 1u);
    EXPECT_EQ(rules<WdelayHeroRow>().size(), 1u);
}

TEST_F(BlockRowsLoad, AClassKeyGivenAsANumberFailsItsRow) {
    LogCapture log;
    // The link copies the class as written, so the 3 reaches the row as its name, and it is the
    // row's parser that turns it down. The warning leads back to the file, the line, the block and
    // the row kind.
    load("weapon pistol { class = 3; class_rules = WeaponClass(classic_id = 4); }\n");
    EXPECT_TRUE(log.contains("warning: rules game.hvs:1: weapon pistol: WeaponClass: expected a string\n"))
        << log.text();
}

TEST_F(BlockRowsLoad, GameBlockRows) {
    load(
        "game vardun {\n"
        "  exp_levels = [0, 100, 300];\n"
        "  hero_attack = HeroAttack(hero = \"kid\", anim = \"swing\", wait = 3);\n"
        "  start = level::town;\n"
        "  music = Music(menu = \"m1\", credits = \"c1\", battle = \"b1\");\n"
        "  intro = [Video(name = \"a\", x = 10), \"b\"];\n"
        "}\n");
    auto levels = rules<ExpLevelRow>();
    ASSERT_EQ(levels.size(), 3u);
    // The position in exp_levels is the level, counted from 0, so the third entry sets 300 for
    // level 2.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(levels[i].level, static_cast<std::int32_t>(i));
    EXPECT_EQ(levels[0].exp, 0);
    EXPECT_EQ(levels[1].exp, 100);
    EXPECT_EQ(levels[2].exp, 300);

    auto attacks = rules<HeroAttackRow>();
    ASSERT_EQ(attacks.size(), 1u);
    // A game block adds no key of its own to the row. The weapon stays empty, and the hero is the
    // one written in the call.
    EXPECT_TRUE(attacks[0].weapon.empty());
    EXPECT_EQ(attacks[0].hero.name, "kid");

    // One campaign row gathers several fields. start gives the level without its level:: prefix,
    // music gives the menu and credits tracks, and the names in intro are joined with a space,
    // whether they come from a Video call or a plain string.
    auto campaign = rules<CampaignRow>();
    ASSERT_EQ(campaign.size(), 1u);
    EXPECT_EQ(campaign[0].level, "town");
    EXPECT_EQ(campaign[0].menuMusic, "m1");
    EXPECT_EQ(campaign[0].creditsMusic, "c1");
    EXPECT_EQ(campaign[0].intro, "a b");

    // The battle track goes to this row and not to the campaign. The pointer can be null, so it is
    // checked before use, and tracks that were not given read as empty strings.
    const ExeMusicRow* music = currentExtraRow<ExeMusicRow>();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->battle, "b1");
    EXPECT_EQ(music->levelUp, "");
    EXPECT_EQ(music->battleEnter, "");

    auto videos = extraRows<ExeVideoRow>();
    // Only the Video call makes a video row. The plain "b" counts for the intro text alone, and
    // fields left out of the call are 0 or false.
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(videos[0].name, "a");
    EXPECT_EQ(videos[0].x, 10);
    EXPECT_EQ(videos[0].y, 0);
    EXPECT_FALSE(videos[0].doubled);
}

TEST_F(BlockRowsLoad, AGameBlockWithoutStartGivesNoCampaign) {
    load("game g { exp_levels = [0]; music = Music(battle = \"b\"); }\n");
    EXPECT_TRUE(rules<CampaignRow>().empty());
    // The experience levels don't depend on start and are installed all the same.
    EXPECT_EQ(rules<ExpLevelRow>().size(), 1u);
    // The built-in music row stands in for the project's missing one.
    const ExeMusicRow* music = currentExtraRow<ExeMusicRow>();
    // Either no row or a row with another battle track is accepted. What must not appear is the
    // "b" from this block, since its music is dropped along with the campaign.
    EXPECT_TRUE(music == nullptr || music->battle != "b");
}

TEST_F(BlockRowsLoad, ProfilesGiveScoringAndProfileRows) {
    LogCapture log;
    load(
        "module m {\n"
        "  ai_profile p0 { weapons = first; near = @x; mode = 3; }\n"
        "  ai_profile p1 : p0 { score = \"pick\"; follow_lock = false; lock = 40; }\n"
        "  ai_profile calm { follow_lock = false; wakeful = 2; }\n"
        "  ai_profile a : b { }\n"
        "  ai_profile b : a { }\n"
        "  ai_profile listed { weapons = [w1]; }\n"
        "  fighter grunt { ai_profile = m::p1; }\n"
        "}\n");
    auto scoring = extraRows<AiScoringRow>();
    // Six profiles are declared and five rows are stored, because listed fails in the parser. The
    // order is that of the declarations.
    ASSERT_EQ(scoring.size(), 5u);
    EXPECT_EQ(scoring[0].eval, "m::p0");
    EXPECT_EQ(scoring[0].keep, ScoringKeep::first);
    EXPECT_EQ(scoring[0].near, "x");
    EXPECT_EQ(scoring[0].occupant, ScoringOccupant::generic);
    EXPECT_EQ(scoring[1].eval, "m::p1");
    // p1 sets neither weapons nor near, so this value and the next come from p0.
    EXPECT_EQ(scoring[1].keep, ScoringKeep::first);
    EXPECT_EQ(scoring[1].near, "x");
    // p1 has a string score besides follow_lock = false, which gives none. calm has the same
    // follow_lock but no score and gives no_lock.
    EXPECT_EQ(scoring[1].occupant, ScoringOccupant::none);
    EXPECT_EQ(scoring[1].script, "pick");
    EXPECT_EQ(scoring[2].eval, "m::calm");
    EXPECT_EQ(scoring[2].occupant, ScoringOccupant::no_lock);
    // The 2 was turned into 1 when the row was made, and it reads back as true.
    EXPECT_TRUE(scoring[2].wakeful);
    // The cycle: both rows are made.
    EXPECT_EQ(scoring[3].eval, "m::a");
    EXPECT_EQ(scoring[4].eval, "m::b");
    // A list of weapons is handed on unchanged and fails its row.
    EXPECT_TRUE(log.contains("ai_profile listed: AiScoring: ")) << log.text();

    auto profiles = rules<AiProfileRow>();
    // Only grunt picks a profile. Declaring one makes a scoring row but no AiProfile row.
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0].fighter.name, "m::grunt");
    EXPECT_EQ(profiles[0].scoring, "m::p1");
    EXPECT_EQ(profiles[0].profile, "m::p1");
    EXPECT_TRUE(profiles[0].mode.present);
    // The mode comes from p0 by way of p1, while the lock of 40 is p1's own, so the pick uses the
    // merged fields.
    EXPECT_EQ(profiles[0].mode.value, 3);
    EXPECT_EQ(profiles[0].lock.value, 40);
}

}  // namespace
}  // namespace halvren::rules
