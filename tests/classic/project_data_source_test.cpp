/*
 * Loads small script projects through the project loader and reads their levels, scenes and
 * dialogues back through the data source calls. A fixture test first calls load(), which writes
 * the folders, links the sources and installs the project data source; open(), readSceneScript()
 * and readDialogLines() then answer from that program-wide state. It is reset before and after
 * each fixture test, and a further load within a test replaces what the last one linked. The two
 * plain tests at the end check the quoted-text search and the command table without a project.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.h"
#include "base/program_state.h"
#include "classic/project_declarations.h"
#include "data/level/classic_data_source.h"
#include "data/level/project_data_source.h"
#include "rules/project.h"
#include "rules/project_lookup.h"
#include "support/game_folder.h"
#include "support/temp_dir.h"

namespace halvren::classic {
namespace {

// A project folder whose scripts are parsed and linked by the real loader,
// with Vardun's `dat` folder beside it; its levels open through the opener.
class ProjectDataSourceTest : public ::testing::Test {
protected:
    // Installs the data source but loads no project, so a test that skips load() runs with the
    // hooks in place and nothing behind them.
    void SetUp() override {
        resetProgramState();
        installProjectDataSource();
    }
    void TearDown() override {
        uninstallProjectDataSource();
        resetProgramState();
    }

    // Takes the sources by value because it adds the required rows to them. A failing ASSERT
    // leaves only this helper, so the calling test goes on with datFolder unset.
    void load(std::vector<rules::ProjectSourceFile> sources) {
        // The empty files are written for their folders: the dat folder of the game named in the
        // manifest, and the source folder the description points at.
        dir.write("game/dat/keep", "");
        dir.write("project/src/keep", "");
        rules::ProjectDescription description;
        description.manifest.game = "game";
        description.srcFolder = dir.path() + "/project/src";
        // The rows every project must have, in a file of their own.
        sources.push_back({"game.hvs", testing::requiredProjectRows()});
        LogCapture quiet;
        auto dat = rules::loadProject(dir.path(), std::move(description), std::move(sources));
        ASSERT_TRUE(dat) << errorName(dat.error());
        datFolder = *dat;
        // A test with several loads comes here repeatedly before the single uninstall in TearDown,
        // so installing twice has to be accepted.
        installProjectDataSource();
    }

    // Needs a finished load(), which sets datFolder.
    Result<data::DataSource> open(std::string_view name) { return data::openClassicDataSource(datFolder, name); }

    // The scriptlet of the one scene of a one-file project.
    data::Scriptlet scene(const std::string& body) {
        load({{"scenes/s.hvs", "scene s {\n" + body + "\n}\n"}});
        auto scriptlet = readSceneScript("s");
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        // On failure the caller gets an empty scriptlet and fails on its own count.
        EXPECT_TRUE(scriptlet) << body;
        return scriptlet ? *scriptlet : data::Scriptlet{};
    }

    testing::TempDir dir;
    std::string datFolder;
};

// One argument as the test writes it: a number, or a text in quotes.
std::string show(const data::ScriptletCommand& command) {
    std::string out = command.word;
    for (const data::ScriptletArgument& arg : command.args) {
        out += ' ';
        if (arg.isNumber) {
            // std::to_string writes six decimals: 1.500000 becomes 1.5, and 100.000000 becomes
            // "100." and then 100. The point stops the search, so zeros of the whole part stay.
            std::string number = std::to_string(arg.number);
            number.erase(number.find_last_not_of('0') + 1);
            if (number.back() == '.') number.pop_back();
            out += number;
        } else {
            out += '"' + arg.text + '"';
        }
    }
    return out;
}

TEST_F(ProjectDataSourceTest, SceneCommandsBecomeScriptletCommands) {
    struct Case {
        std::string command;
        std::string expected;
    };
    // Some arguments are scaled on the way: a wait is multiplied by 30, so 1.5 gives 45 and -0.05
    // gives -1.5, rounded to -2; zooms and move times are multiplied by 100, so 0.07 gives 7. An
    // extra argument of dialog::Open lands fifth, with empty texts filling the gap. A true or
    // false literal picks between two rows of one script name, and is then left out of the
    // arguments unless the row itself writes a number.
    const Case cases[] = {
        {"dialog::Open(intro);", "DIALOG_INIT \"\" \"intro.dlg\""},
        {"dialog::Open(intro, x);", "DIALOG_INIT \"\" \"intro.dlg\" \"\" \"\" \"x\""},
        {"dialog::Open(\"Outro.DLG\");", "DIALOG_INIT \"\" \"Outro.DLG\""},
        {"dialog::Open(@talk::intro);", "DIALOG_INIT \"\" \"talk::intro\""},  // an @ name gets no .dlg
        {"scene::Wait(1.5);", "DELAY 45"},
        {"scene::Wait(-0.05);", "DELAY -2"},  // halves away from zero
        {"camera::Zoom(1.5, 0.25);", "ZOOM 150 25"},
        {"camera::Move(p, 0.07, 1);", "DOLLY \"p\" 7 100"},
        {"gui::Input(true);", "GUI_ENABLE"},
        {"gui::Input(false);", "GUI_DISABLE"},
        {"gui::Input();", "GUI_DISABLE"},
        {"gui::Input(3);", "GUI_DISABLE"},  // not a literal: the first row, the argument still taken
        {"gui::Cutscene(false);", "GUI_NORMAL"},
        {"actor::Weapon(ann, gun, false);", "WEAPON \"ann\" \"gun\""},
        {"actor::Weapon(ann, gun, true);", "WEAPON \"ann\" \"gun\" 1"},
        {"object::Enable(door, false);", "DISABLEOBJECT \"door\" 1"},
        {"actor::Idle(ann, true);", "IDLE_ON \"ann\""},
        {"area::Walkable(2, 3, false);", "FORBID_WALK_IN_AREA 2 3"},
        {"actor::WalkTo(@hero::selected, @hero::last_action);",
         "WALKTO \"#HERO_SELECTED\" \"#LAST_ACTION_HERO\""},
        {"actor::Place(items::box, p, -4);", "PLACE \"box\" \"p\" -4"},
        {"WALKTO(a, 1.5, false);", "WALKTO \"a\" 1.5 0"},  // Vardun's word: no letters
        {"fx::Unknown(a, 1.5);", "fx::Unknown \"a\" 1.5"},
        {"level::Load(\"town\", extra = 2);", "LOADLEVEL \"town\" 2"},  // named values follow
        {"sound::Play(\"\xD0\x94\");", "SOUND \"\xC4\""},                  // UTF-8 to Vardun's code page
        {"hero::PlaceAll(1 + 2);", "PLACEHEROES \"\""},                     // no number, no name: empty text
    };
    for (const Case& c : cases) {
        const data::Scriptlet scriptlet = scene(c.command);
        // ASSERT, because the checks after it index the first command.
        ASSERT_EQ(scriptlet.commands.size(), 1u) << c.command;
        EXPECT_EQ(show(scriptlet.commands[0]), c.expected) << c.command;
        EXPECT_EQ(scriptlet.commands[0].line, 2u);
    }
}

TEST_F(ProjectDataSourceTest, ScenePointsAndTheOffFlag) {
    // The two assignments fill fields of the scriptlet and do not become commands, which is why
    // NO_SKIP is the only one counted below.
    const data::Scriptlet off = scene("enabled = false;\n"
                                      "points = [ScenePoint(name = door, x = 1, y = -2.5, angle = 90), 4,\n"
                                      "          ScenePoint(name = \"gate\")];\n"
                                      "NO_SKIP();");
    EXPECT_TRUE(off.disabled);
    ASSERT_EQ(off.points.size(), 2u);  // the element that is no record is skipped
    EXPECT_EQ(off.points[0].name, "door");
    EXPECT_EQ(off.points[0].y, -2.5f);
    EXPECT_EQ(off.points[0].angle, 90.0f);
    EXPECT_EQ(off.points[1].name, "gate");
    EXPECT_EQ(off.points[1].x, 0.0f);
    ASSERT_EQ(off.commands.size(), 1u);
    EXPECT_EQ(off.commands[0].word, "NO_SKIP");

    EXPECT_FALSE(scene("enabled = true;").disabled);
    EXPECT_FALSE(scene("enabled = 0;").disabled);  // only the literal false
}

TEST_F(ProjectDataSourceTest, DialogueLines) {
    load({{"talk.hvs",
           "dialog intro {\n"
           "  Line(who = ann, text = \"\xD0\x9F\xD1\x80\xD0\xB8\", voice = \"voice/ann_1.wav\", cam = [10, -20]);\n"
           "  Line(who = \"Bob\", voice = \"voice/\", cam = [1, 2, 3]);\n"
           "  Say(who = nobody);\n"
           "  Line(who = people::cara, text = \"plain\", voice = \"voice.wav\", cam = [1.9, x]);\n"
           "}\n"}});
    // The lookup ignores case and drops a .dlg ending in either case, so all three names reach the
    // dialog intro.
    for (std::string_view asked : {"intro", "INTRO.dlg", "intro.DLG"}) {
        auto lines = readDialogLines(asked);
        ASSERT_TRUE(lines) << asked;
        ASSERT_EQ(lines->size(), 3u);  // Say is not a line
        EXPECT_EQ((*lines)[0].who, "ann");
        // Three letters of two UTF-8 bytes each come back as three single bytes, the same
        // conversion scene texts get.
        EXPECT_EQ((*lines)[0].text, "\xCF\xF0\xE8");
        // The leading "voice/" is cut off; "voice.wav" in the third line has no such prefix and
        // stays whole.
        EXPECT_EQ((*lines)[0].voice, "ann_1.wav");
        EXPECT_TRUE((*lines)[0].hasCam);
        EXPECT_EQ((*lines)[0].cam[1], -20);
        EXPECT_EQ((*lines)[1].voice, "");  // the prefix alone leaves nothing
        EXPECT_FALSE((*lines)[1].hasCam);        // three elements
        EXPECT_EQ((*lines)[1].text, "");
        EXPECT_EQ((*lines)[2].who, "cara");
        EXPECT_EQ((*lines)[2].voice, "voice.wav");
        // The list has two elements, so it is taken: 1.9 is cut to 1, and x, being no number,
        // gives 0.
        EXPECT_EQ((*lines)[2].cam[0], 1);
        EXPECT_EQ((*lines)[2].cam[1], 0);
    }
    EXPECT_EQ(readDialogLines("outro").error(), Error::NotFound);
    EXPECT_EQ(readDialogLines(".dlg").error(), Error::NotFound);
    EXPECT_EQ(readSceneScript("intro").error(), Error::NotFound);  // a dialog is no scene
}

TEST_F(ProjectDataSourceTest, OpensTheFirstLevelAndRefusesUnsafeNames) {
    load({{"a.hvs", "level Town { }\nlevel \"../up\" { }\nlevel \"a/b\" { }\nscene s { }\n"},
          {"b.hvs", "module arena {\n  battle b1 { }\n}\n"}});

    // The name is matched without regard to case, while qualifiedName keeps the spelling of the
    // declaration.
    auto townOpened = open("TOWN");
    ASSERT_TRUE(townOpened) << errorName(townOpened.error());
    data::DataSource town = *townOpened;
    EXPECT_EQ(town.qualifiedName, "level Town");
    ASSERT_NE(town.levelGeometry, nullptr);
    ASSERT_NE(town.sceneScripts, nullptr);
    // A project source leaves these two entries null, so a caller has to test them before calling.
    EXPECT_EQ(town.readDataFile, nullptr);
    EXPECT_EQ(town.readVariablesFile, nullptr);
    // The scene stands beside the level in the file, not inside it, and is still found through the
    // level's source.
    EXPECT_TRUE(town.sceneScripts(town.state, "s"));
    EXPECT_EQ(town.sceneScripts(town.state, "none").error(), Error::NotFound);
    // A successful open hands over a state that the opener must release; nothing of this source
    // may be called afterwards.
    town.release(town.state);

    auto battleOpened = open("b1");
    ASSERT_TRUE(battleOpened) << errorName(battleOpened.error());
    data::DataSource battle = *battleOpened;
    // The kind comes first, then the path through the enclosing modules.
    EXPECT_EQ(battle.qualifiedName, "battle arena::b1");
    battle.release(battle.state);
    EXPECT_TRUE(rules::hasProjectBattle("B1"));
    EXPECT_FALSE(rules::hasProjectBattle("town"));

    // "../up" and "a/b" are declared as levels above, so they are refused for their form and not
    // for being absent: a level name also becomes a folder name under assets/levels. "s" exists
    // too, but as a scene.
    for (std::string_view name : {"nowhere", "s", "../up", "a/b", "..", ".", "", "x\\y"}) {
        Result<data::DataSource> refused = open(name);
        ASSERT_FALSE(refused) << name;
        EXPECT_EQ(refused.error(), Error::NoSuchLevel) << name;
    }
}

TEST_F(ProjectDataSourceTest, NoProjectOpensNothing) {
    // Calls the project opener directly, since no load() has set a dat folder for open().
    Result<data::DataSource> source = data::openProjectDataSource("town");
    ASSERT_FALSE(source);
    EXPECT_EQ(source.error(), Error::NoProject);
    EXPECT_FALSE(rules::findDeclaration({"level"}, "town"));
    EXPECT_FALSE(rules::hasProjectBattle("town"));
}

TEST_F(ProjectDataSourceTest, PathsComeFromEveryLevelSpelledAlike) {
    // Gives the level a path file holding a path "old", which must not appear among the paths the
    // scripts declare.
    dir.write("project/src/assets/levels/town/paths.ap",
              "pathCnt=1\npathName:old\nlink:1 2 3 4\npointCnt=1\n1,2,3,4\n");
    load({{"a.hvs",
           "module one {\n"
           "  level town {\n"
           "    path p1 { link = [3, -4]; points = [PathPoint(x = 1, y = -2, z = 5), 7, PathPoint(angle = 1.5)]; }\n"
           "    path p2 { link = 5; points = \"none\"; }\n"
           "  }\n"
           "}\n"},
          {"b.hvs", "module two {\n  battle town {\n    path p3 { link = [1, 2, 3, 4, 5]; }\n  }\n}\n"
                    "module three {\n  level Town {\n    path other { }\n  }\n}\n"}});
    auto townOpened = open("town");
    ASSERT_TRUE(townOpened) << errorName(townOpened.error());
    data::DataSource town = *townOpened;
    auto geometry = town.levelGeometry(town.state);
    ASSERT_TRUE(geometry) << errorName(geometry.error());
    // p1 and p2 come from the level in module one and p3 from the battle in module two. Spelling
    // counts here, although opening a level ignores case.
    ASSERT_EQ(geometry->paths.size(), 3u);  // not the assets' paths.ap, not Town
    const data::LevelPath& p1 = geometry->paths[0];
    EXPECT_EQ(p1.name, "p1");
    // A link always has four numbers: [3, -4] is filled up with zeros, a list of five loses its
    // last, and a value that is no list gives four zeros.
    EXPECT_EQ(p1.link, (std::array<float, 4>{3, -4, 0, 0}));
    // The bare 7 between the two points is skipped, so the second record moves up to index 1.
    ASSERT_EQ(p1.points.size(), 2u);
    EXPECT_EQ(p1.points[0].y, -2.0f);
    EXPECT_EQ(p1.points[0].z, 5.0f);
    EXPECT_EQ(p1.points[0].angle, 0.0f);
    EXPECT_EQ(p1.points[1].angle, 1.5f);
    EXPECT_EQ(geometry->paths[1].name, "p2");
    EXPECT_EQ(geometry->paths[1].link, (std::array<float, 4>{}));
    EXPECT_TRUE(geometry->paths[1].points.empty());
    EXPECT_EQ(geometry->paths[2].link, (std::array<float, 4>{1, 2, 3, 4}));
    town.release(town.state);
}

TEST_F(ProjectDataSourceTest, FilesComeFromTheProjectAssetsFirst) {
    load({{"a.hvs", "level town { }\n"}});
    auto beforeOpened = open("town");
    ASSERT_TRUE(beforeOpened) << errorName(beforeOpened.error());
    data::DataSource before = *beforeOpened;
    // A sprite that cannot be found counts zero frames; there is no error to handle.
    EXPECT_EQ(before.spriteFrameCount(before.state, "guard"), 0u);
    before.release(before.state);

    // The assets folder appears after the first open: the next open finds it.
    std::string header("spr1\0\0\0\0\x05\0\0\0", 12);
    // The header is built with an explicit length of 12, as a plain literal would end at its first
    // zero byte. The 5 in its ninth byte is the count expected below.
    dir.write("project/src/assets/levels/town/sprites/guard.spr", header);
    auto townOpened = open("town");
    ASSERT_TRUE(townOpened) << errorName(townOpened.error());
    data::DataSource town = *townOpened;
    EXPECT_EQ(town.spriteFrameCount(town.state, "guard"), 5u);
    EXPECT_FALSE(town.backgroundSize(town.state).found);
    town.release(town.state);
}

TEST(FindKeyLine, QuotedTextAfterTheKeyOnItsLine) {
    struct Case {
        std::string_view text, key;
        std::size_t start;
        std::optional<std::string_view> expected;
    };
    // The search begins at the start offset: from 1 the first key, at 0, is already passed, so "b"
    // is found. Other text may stand between key and quote. An empty pair of quotes gives an empty
    // text, which differs from finding nothing.
    const Case cases[] = {
        {"scene \"intro\"\n", "scene ", 0, "intro"},
        {"x = 1; scene   s \"a b\" \"c\"", "scene ", 0, "a b"},
        {"scene intro\n\"next\"", "scene ", 0, std::nullopt},  // the quote is on the next line
        {"scene \"open\nclose\"", "scene ", 0, std::nullopt},  // the pair must close on the line
        {"no key here", "scene ", 0, std::nullopt},
        {"scene \"a\"\nscene \"b\"", "scene ", 1, "b"},
        {"scene \"\"", "scene ", 0, ""},
        {"scene \"a\"", "scene ", 50, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(data::findKeyLine(c.text, c.key, c.start), c.expected) << c.text;
}

TEST(SceneCommandTable, SixtySevenRowsWithSelectorsInPairs) {
    const auto table = data::sceneCommandTable();
    // The count and the two end rows are fixed, so a row added to or taken from the table has to
    // be matched here.
    ASSERT_EQ(table.size(), 67u);
    EXPECT_EQ(table.front().word, "PLACEHEROES");
    EXPECT_EQ(table.back().word, "WALKAREA");
    // Every script name with a selector has both values, so either literal finds its row.
    for (const data::SceneCommandRow& row : table) {
        if (!row.hasSelector) continue;
        bool both[2] = {false, false};
        // selectorValue serves as the index, false to 0 and true to 1. A script name with just one
        // of the two rows would leave the other literal without a match.
        for (const data::SceneCommandRow& other : table)
            if (other.scriptName == row.scriptName && other.hasSelector) both[other.selectorValue] = true;
        EXPECT_TRUE(both[0] && both[1]) << row.scriptName;
    }
}

}  // namespace
}  // namespace halvren::classic
