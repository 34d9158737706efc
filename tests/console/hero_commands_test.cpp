// The hero and item commands over a project World of the battle rig: their
// lines byte for byte, and what they change.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "classic/classic_texts.h"
#include "console/commands/command_map.h"
#include "console/commands/hero_commands.h"
#include "console/console.h"
#include "script/symbols.h"
#include "support/battle_rig.h"

namespace halvren::console {
namespace {

using script::ScriptValue;

// ann and bob are party heroes, cat an actor outside the party; the stacks
// of ammunition belong to party heroes (bolts by another spelling of bob),
// to cat and to nobody.
constexpr const char* kExtra =
    "fighter ann { hp = 3; max_hp = 12; level = 1; experience = 0; }\n"
    "fighter bob { hp = 1; max_hp = 8; level = 19; }\n"
    "fighter cat { hp = 1; max_hp = 9; }\n"
    "item arrows { kind = 10; count = 5; owner = \"ann\"; place = 1; }\n"
    "item bolts { kind = 10; count = 20; owner = \"BOB\"; place = 2; }\n"
    "item darts { kind = 10; count = 4; owner = \"ann\"; }\n"
    "item pellets { kind = 10; owner = \"ann\"; }\n"
    "item stray { kind = 10; count = 1; owner = \"cat\"; }\n"
    "item loose { kind = 10; count = 1; }\n"
    "item potion { kind = 20; count = 2; owner = \"ann\"; }\n"
    "item vest { kind = 30; owner = \"ann\"; place = 3; }\n"
    "item lost { kind = 30; owner = \"nobody\"; }\n"
    "item tag { kind = 30; owner = \"stone\"; }\n"
    "weapon knife { owner = \"wolf\"; place = 1; }\n"
    "weapon saw { owner = \"ann\"; }\n";

// A World with the extra objects made and ann selected, plus the click state the commands write
// to. Commands change it for good, so the steps of a test that share one Rig build on each other.
struct Rig : test::BattleRig {
    explicit Rig(bool inBattle = false) : BattleRig(inBattle, true, kExtra) {
        for (std::string_view name : {"ann", "bob", "cat"}) make("fighter", name);
        for (std::string_view name : {"arrows", "bolts", "darts", "pellets", "stray", "loose", "potion", "vest", "lost", "tag"})
            make("item", name);
        for (std::string_view name : {"knife", "saw"}) make("weapon", name);
        // The wolf comes from the base rig, not from kExtra. cat is left out on purpose of the
        // party commands, and the flag is set on the engine record after the objects are made,
        // since object(name) needs them to exist.
        for (std::string_view name : {"ann", "bob", "wolf"}) object(name).engine->in_party = 1;
        object("darts").engine->disabled = 0;
        world->selected_hero = "ann";
    }
    std::string run(std::string_view line) {
        // The first word picks the command and the same args, now standing behind it, go on to the
        // command, as in a typed line.
        ConsoleArgs args(line);
        const std::string_view word = args.next().value_or("");
        const auto entry = lookupCommand(word);
        EXPECT_TRUE(entry && entry->group == CommandGroup::hero) << line;
        // EXPECT_TRUE does not stop the function, so an unknown word must leave before the entry
        // is read.
        if (!entry) return {};
        std::string out;
        // Bound to the rig's own held and aim, so what pick stores is seen in rig.held after the
        // call.
        BattleClickState clicks{held, aim};
        const ConsoleResult result = runHeroCommand(entry->command, *world, clicks, args, out);
        // A failure is added to the text, so it cannot pass for an ordinary answer in a
        // comparison.
        if (result.error) out += std::string("error ") + std::string(errorName(*result.error));
        return out;
    }
    script::runtime::ScriptObject* held = nullptr;
    std::uint8_t aim = 0;
};

struct Case {
    const char* line;
    const char* out;
};

TEST(HeroCommands, GiveReadsItsWordsAndNamesTheClassFileAsUsed) {
    // No class file can be read here: every give that finds its hero ends in
    // "cannot create", naming the class file it asked for.
    const Case cases[] = {
        {"give", "usage: give <class.s> [count] [hero]\n"},
        {"give pistol", "cannot create pistol.s\n"},
        {"give pistol.S", "cannot create pistol.S.s\n"},
        {"give pistol.s", "cannot create pistol.s\n"},
        {"give s", "cannot create s.s\n"},
        {"give medkit.s nobody", "no hero nobody\n"},
        {"give medkit.s 3 nobody 4", "no hero nobody\n"},
        {"give medkit.s stone", "no hero stone\n"},
        {"give x.s 5 nobody 7 cat", "cannot create x.s\n"},
        {"give ../x.s bob", "cannot create ../x.s\n"},
    };
    Rig rig;
    for (const Case& c : cases) EXPECT_EQ(rig.run(c.line), c.out) << c.line;
    rig.world->selected_hero = "";
    // Without a hero word the selected hero is used; the name is empty here, which leaves a blank
    // before the newline.
    EXPECT_EQ(rig.run("give pistol"), "no hero \n");
}

TEST(HeroCommands, GodmodeTogglesTheWorldsFlag) {
    Rig rig;
    EXPECT_FALSE(rig.world->godmode);
    EXPECT_EQ(rig.run("godmode"), "godmode on\n");
    EXPECT_TRUE(rig.world->godmode);
    // Words behind godmode are ignored and the flag still flips.
    EXPECT_EQ(rig.run("GODMODE extra words"), "godmode off\n");
    EXPECT_FALSE(rig.world->godmode);
}

TEST(HeroCommands, LevelupAndExpFollowTheExperienceTable) {
    // Vardun's table: level 2 needs 450, level 1 220; no row past 19.
    struct Step {
        const char* line;
        const char* out;
        const char* level;
        const char* experience;
    };
    // The steps run on one World. A level is worth 5 points, so levelup gives 5 and levelup -1
    // takes them back to 0. Of several numbers the last one counts: "3 ann -2" moves level 1 to -1
    // and the points to -10. exp without a number takes the threshold of the current level, 450 at
    // level 2, and levels without a row get 0.
    const Step steps[] = {
        {"levelup", "ann: level 2, points 5\n", "2", "450"},
        {"exp 50", "ann: experience 50\n", "2", "50"},
        {"exp", "ann: experience 450\n", "2", "450"},
        {"levelup -1", "ann: level 1, points 0\n", "1", "220"},
        {"levelup 3 ann -2", "ann: level -1, points -10\n", "-1", "0"},
        {"exp ann 7 8", "ann: experience 8\n", "-1", "8"},
    };
    Rig rig;
    for (const Step& s : steps) {
        EXPECT_EQ(rig.run(s.line), s.out) << s.line;
        EXPECT_EQ(rig.var("ann", "level"), s.level) << s.line;
        EXPECT_EQ(rig.var("ann", "experience"), s.experience) << s.line;
    }
    // No row past level 19.
    EXPECT_EQ(rig.run("levelup bob"), "bob: level 20, points 5\n");
    EXPECT_EQ(rig.var("bob", "experience"), "0");
    // An explicit number needs no row in the table, so it works at level 20 too.
    EXPECT_EQ(rig.run("exp bob 9"), "bob: experience 9\n");
    // A stone is no hero: a variable it lacks is not made either.
    EXPECT_EQ(rig.run("exp stone 9"), "no hero\n");
    EXPECT_EQ(rig.var("stone", "experience"), "missing");
    const Case refused[] = {{"levelup nobody", "no hero\n"}, {"levelup stone 2", "no hero\n"}, {"exp stone", "no hero\n"}};
    for (const Case& c : refused) EXPECT_EQ(rig.run(c.line), c.out) << c.line;
}

TEST(HeroCommands, LevelupSaturatesLevelAndPoints) {
    Rig rig;
    rig.setVar("ann", "level", ScriptValue::ofInt(2147483000));
    // 2147483000 plus 2147483647 is past the int range, so the level stops at the largest int, and
    // so do the points, five for each level.
    EXPECT_EQ(rig.run("levelup 2147483647"), "ann: level 2147483647, points 2147483647\n");
    // The level is 2147483647 - 2147483648 = -1. For the points the full sum is clamped once: five
    // times the count plus 2147483647 is about -8.6 billion, which stops at the smallest int.
    // Clamping the product first would have given -1.
    EXPECT_EQ(rig.run("levelup -2147483648"), "ann: level -1, points -2147483648\n");
    // A float level keeps its kind.
    rig.setVar("ann", "level", ScriptValue::ofFloat(3.75f));
    // The fraction is dropped before adding, so 3.75 counts as 3 and becomes 4, while rounding
    // would give 5. The points rise by 5 from the smallest int.
    EXPECT_EQ(rig.run("levelup"), "ann: level 4, points -2147483643\n");
    const auto id = script::lookupSymbol("level");
    ASSERT_TRUE(id);
    // The slot is read directly because the kind has to be checked along with the value.
    const script::runtime::VarSlot* level = script::runtime::findObjectVariable(rig.object("ann"), *id);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->value.kind, script::ValueKind::float_);
    EXPECT_EQ(level->value.payload.f, 4.0f);
}

TEST(HeroCommands, HealHealsEveryPartyHeroBeforeItsLines) {
    Rig rig;
    // The lines follow the order in which the objects were made, so the rig's wolf stands before
    // ann and bob. cat is not in the party and keeps its hp of 1.
    EXPECT_EQ(rig.run("heal"), "wolf: hp 0\nann: hp 12\nbob: hp 8\n");
    EXPECT_EQ(rig.var("cat", "hp"), "1");
    rig.setVar("bob", "hp", ScriptValue::ofInt(2));
    EXPECT_EQ(rig.run("heal BOB"), "bob: hp 8\n");
    // A fighter outside the party is passed over without a message, even when named.
    EXPECT_EQ(rig.run("heal cat"), "");
    for (std::string_view name : {"ann", "bob", "wolf"}) rig.object(name).engine->in_party = 0;
    EXPECT_EQ(rig.run("heal"), "");
}

TEST(HeroCommands, AmmoFillsThePartysStacks) {
    struct Step {
        const char* line;
        const char* out;
        const char* arrows;
        const char* bolts;
    };
    // arrows, bolts and pellets (without a count) are the party's stacks.
    const Step steps[] = {
        {"ammo", "+30 rounds in 3 stacks\n", "35", "50"},
        {"ammo x", "+30 rounds in 3 stacks\n", "65", "80"},
        {"ammo 100 MIN", "+100 rounds in 3 stacks\n", "100", "100"},
        {"ammo 10 minimum", "+10 rounds in 3 stacks\n", "110", "110"},
        {"ammo 200 mi", "+200 rounds in 3 stacks\n", "310", "310"},
        {"ammo -400", "+-400 rounds in 3 stacks\n", "-90", "-90"},
        {"ammo 2147483647", "+2147483647 rounds in 3 stacks\n", "2147483557", "2147483557"},
        {"ammo 2147483647", "+2147483647 rounds in 3 stacks\n", "2147483647", "2147483647"},
    };
    Rig rig;
    // A disabled stack is left out, which makes three stacks instead of four and keeps darts at 4.
    rig.object("darts").engine->disabled = 1;
    for (const Step& s : steps) {
        EXPECT_EQ(rig.run(s.line), s.out) << s.line;
        EXPECT_EQ(rig.var("arrows", "count"), s.arrows) << s.line;
        EXPECT_EQ(rig.var("bolts", "count"), s.bolts) << s.line;
    }
    EXPECT_EQ(rig.var("darts", "count"), "4");
    // stray belongs to cat, who is outside the party, and loose has no owner, so neither is
    // filled.
    EXPECT_EQ(rig.var("stray", "count"), "1");
    EXPECT_EQ(rig.var("loose", "count"), "1");
    // A stack whose count is 0 counts and fills like the others.
    EXPECT_EQ(rig.var("pellets", "count"), "2147483647");
}

TEST(HeroCommands, SkillsNameTheWeaponTextOrAQuestionMark) {
    Rig rig;
    EXPECT_EQ(rig.run("skills"), "");
    // The second id is all ones and is read as the signed -1, both in the printed line and in the
    // text lookup. 77 has no text in the table and prints the question mark.
    rig.object("ann").engine->weaponSkills = {{501, 2, 7}, {0xFFFFFFFFu, 1, 0}, {77, 3, 1}};
    classic::ClassicTextTable table;
    // Held through a pointer, so the string keeps its address when the table is moved into place
    // below and the entry for 501 stays good.
    table.bytes = std::make_unique<const std::string>("pistol");
    table.texts[501] = *table.bytes;
    table.texts[-1] = "none";
    classic::installClassicTexts(std::move(table));
    EXPECT_EQ(rig.run("skills ANN"),
              "ann: weapon 501 level 2 uses 7 (pistol)\nann: weapon -1 level 1 uses 0 (none)\nann: weapon 77 level 3 uses 1 (?)\n");
    // The texts are installed for the whole process, so an empty table is put back for the tests
    // that follow.
    classic::installClassicTexts(classic::ClassicTextTable{});
    EXPECT_EQ(rig.run("skills stone"), "no hero\n");
    EXPECT_EQ(rig.run("skills nobody"), "no hero\n");
}

TEST(HeroCommands, HeroSelectsAnActorOrKeepsTheSelection) {
    Rig rig;
    // The answer names whoever is selected afterwards, not the word typed: "hero cat" prints bob
    // from the line before. Without a name nothing is selected, although ann was.
    const Case cases[] = {
        {"hero", "no such hero\n"},
        {"hero stone", "no such hero\n"},
        {"hero Bob", "selected bob\n"},
        // cat is outside the party: the selection stays.
        {"hero cat", "selected bob\n"},
    };
    rig.setVar("cat", "outside_party", ScriptValue::ofInt(1));
    for (const Case& c : cases) EXPECT_EQ(rig.run(c.line), c.out) << c.line;
}

TEST(HeroCommands, ItemsListWhatAHeroHolds) {
    Rig rig;
    rig.object("darts").engine->disabled = 1;
    // A project block's class is the engine's "hv".
    EXPECT_EQ(rig.run("items"),
              "arrows (hv) place 1 counter 5\npellets (hv) place 0 counter 0\npotion (hv) place 0 counter 2\n"
              "vest (hv) place 3 counter 0\nsaw (hv) place 0 counter 0\n");
    // The owner is stored as "BOB" and still matches bob, since owner names are compared without
    // case.
    EXPECT_EQ(rig.run("items bob"), "bolts (hv) place 2 counter 20\n");
    EXPECT_EQ(rig.run("items cat"), "stray (hv) place 0 counter 1\n");
    EXPECT_EQ(rig.run("items stone"), "no hero\n");
}

TEST(HeroCommands, EquipAndPickRefuseWhatTheyCannotHold) {
    // Three checks in turn: the item must exist, its owner must be a hero (nobody is no object,
    // stone is no hero, loose names none), and for equip its kind must fit, which ammunition and
    // medicine do not.
    const Case cases[] = {
        {"equip", "no such item\n"},
        {"equip nothing", "no such item\n"},
        {"equip lost", "item has no hero owner\n"},
        {"equip tag", "item has no hero owner\n"},
        {"equip loose", "item has no hero owner\n"},
        {"equip potion", "cannot equip potion\n"},
        {"equip arrows", "cannot equip arrows\n"},
        {"pick", "no such item\n"},
        {"pick lost", "item has no hero owner\n"},
    };
    Rig rig;
    for (const Case& c : cases) EXPECT_EQ(rig.run(c.line), c.out) << c.line;
    // A refused pick leaves nothing in the hand.
    EXPECT_EQ(rig.held, nullptr);
}

TEST(HeroCommands, EquipAndPickPutTheItemOnTheHero) {
    Rig rig;
    // Armour outside a battle: no fighter slot changes.
    EXPECT_EQ(rig.run("equip vest"), "ann equips vest\n");
    // The place is overwritten: the vest goes from 3 to 13, while the saw and the picked potion
    // get 11.
    EXPECT_EQ(rig.var("vest", "place"), "13");
    EXPECT_EQ(rig.run("equip saw"), "ann equips saw\n");
    EXPECT_EQ(rig.var("saw", "place"), "11");
    // pick holds a medicine equip would refuse.
    EXPECT_EQ(rig.run("pick potion"), "ann picks potion\n");
    EXPECT_EQ(rig.held, &rig.object("potion"));
    EXPECT_EQ(rig.var("potion", "place"), "11");
}

TEST(HeroCommands, EquipInABattleArmsTheHerosSlot) {
    Rig rig(true);
    EXPECT_EQ(rig.run("equip knife"), "wolf equips knife\n");
    // In a battle the equipped weapon is also set on the fighter slot of its owner, here the wolf
    // in slot 0.
    EXPECT_EQ(rig.fighter(0).weapon, &rig.object("knife"));
    // ann has no fighter slot: the weapon is still equipped.
    EXPECT_EQ(rig.run("equip saw"), "ann equips saw\n");
    EXPECT_EQ(rig.var("saw", "place"), "11");
    // The saw gets its place on ann but must not end up in another fighter's slot.
    for (const auto& slot : rig.battle().fighters) EXPECT_NE(slot.weapon, &rig.object("saw"));
    EXPECT_EQ(rig.run("pick vest"), "ann picks vest\n");
    EXPECT_EQ(rig.held, &rig.object("vest"));
}

}  // namespace
}  // namespace halvren::console
