/*
 * Checks how a level's state becomes a save file, from single values through whole snapshots and
 * slot paths to files on disk. The text tests build values or a LevelSnapshot by hand and compare
 * the output with literal text, so a changed spelling, line order or version choice fails here.
 * One of them also passes its text through readSaveText to show that fields come back in place.
 * The slot tests start from a GameView with a World and rely on the text being put in place before
 * the thumbnail. Refused names are checked by their error and by the warning caught in a
 * LogCapture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/log.h"
#include "world/levels/game_view.h"
#include "world/saves/save_reader.h"
#include "world/saves/save_writer.h"
#include "world/objects/world_objects.h"
#include "support/temp_dir.h"

namespace halvren::world {
namespace {

using script::ScriptValue;
using state::ObjectKind;

// Writes one variable named v and returns its full line, newline included. A refusal is reported
// here, and the caller's comparison still runs.
std::string varLine(const ScriptValue& value) {
    std::string out;
    EXPECT_TRUE(writeSaveVars(out, {{"v", value}}));
    return out;
}

// The value encodings of a variable's line, alone and inside a list.
TEST(WriteSaveVars, ValueEncodings) {
    const ScriptValue three = ScriptValue::ofFloat(3.0f);
    const ScriptValue half = ScriptValue::ofFloat(2.5f);
    const ScriptValue inf = ScriptValue::ofFloat(std::numeric_limits<float>::infinity());
    const ScriptValue text = ScriptValue::ofString("a\"b\n");
    const ScriptValue keyOne = ScriptValue::ofInt(1);
    const ScriptValue x = ScriptValue::ofString("x");
    // Keys and values are two separate arrays, each with its own count; one key 1 and one value
    // "x" come out as {1: "x"}.
    const script::ScriptMap map{&keyOne, 1, &x, 1};
    const script::ScriptMap emptyMap{nullptr, 0, nullptr, 0};
    const ScriptValue items[] = {ScriptValue::ofInt(-4), ScriptValue::ofBool(true), ScriptValue::nil(),
                                 ScriptValue::ofList(&three, 1), ScriptValue::ofMap(&emptyMap)};
    script::ReferenceHeader ref{"Dock1::key", {}, nullptr};
    struct Case {
        ScriptValue value;
        const char* line;
    };
    // The letter before the colon picks the encoding. A number, text or truth value standing alone
    // has a short form, while lists, maps, nil and object references use v:. The same value can
    // differ between the two: 3 is f:3 alone but 3.0 in a list, where the point tells it from an
    // integer. Text alone runs to the end of the line, so its quotes stay bare and only
    // backslashes and line breaks are escaped; in a list it is quoted and its quotes are escaped
    // too. Floats never use an exponent, even at 1e-45.
    const Case cases[] = {
        {three, "var v f:3\n"},
        {ScriptValue::ofList(&three, 1), "var v v:[3.0]\n"},
        {half, "var v f:2.5\n"},
        {ScriptValue::ofList(&half, 1), "var v v:[2.5]\n"},
        {inf, "var v f:inf\n"},
        {ScriptValue::ofList(&inf, 1), "var v v:[inf]\n"},
        {ScriptValue::ofFloat(-std::numeric_limits<float>::infinity()), "var v f:-inf\n"},
        {ScriptValue::ofFloat(std::nanf("")), "var v f:nan\n"},
        {ScriptValue::ofFloat(1e30f), "var v f:1000000000000000000000000000000\n"},
        {ScriptValue::ofFloat(0.1f), "var v f:0.1\n"},
        {ScriptValue::ofFloat(-0.000001f), "var v f:-0.000001\n"},
        {ScriptValue::ofFloat(-0.0f), "var v f:-0\n"},
        {ScriptValue::ofFloat(123.456f), "var v f:123.456\n"},
        {ScriptValue::ofFloat(16777216.0f), "var v f:16777216\n"},
        {ScriptValue::ofFloat(1e-45f), "var v f:0.000000000000000000000000000000000000000000001\n"},
        {ScriptValue::ofFloat(3.4028235e38f), "var v f:340282350000000000000000000000000000000\n"},
        {ScriptValue::ofList(&text, 1), "var v v:[\"a\\\"b\\n\"]\n"},
        {ScriptValue::ofMap(&map), "var v v:{1: \"x\"}\n"},
        {ScriptValue::ofList(nullptr, 0), "var v v:[]\n"},
        {ScriptValue::ofList(items, 5), "var v v:[-4, true, nil, [3.0], {}]\n"},
        {ScriptValue::ofInt(-2147483647 - 1), "var v i:-2147483648\n"},
        {ScriptValue::ofString("a\\b\r\nc \""), "var v s:a\\\\b\\r\\nc \"\n"},
        {ScriptValue::ofBool(false), "var v b:0\n"},
        {ScriptValue::nil(), "var v v:nil\n"},
        {ScriptValue::ofObject(&ref), "var v v:@\"Dock1::key\"\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(varLine(c.value), c.line);
}

// A writer that called itself once per level would need 200000 nested calls here and could run out
// of stack.
TEST(WriteSaveValue, DeepNestingCostsNoStack) {
    std::vector<ScriptValue> chain(200000);
    chain[0] = ScriptValue::ofInt(1);
    // Each element points at the one before it, so the vector has its full size from the start;
    // growing it would move the elements and break those pointers.
    for (std::size_t i = 1; i < chain.size(); ++i) chain[i] = ScriptValue::ofList(&chain[i - 1], 1);
    std::string out;
    writeSaveValue(out, chain.back());
    // 199999 lists give two brackets each and the innermost value one digit: 399999 characters.
    EXPECT_EQ(out.size(), 2 * (chain.size() - 1) + 1);
    // The digit sits at index 199999, behind as many opening brackets, so three characters from
    // 199998 must be the innermost list.
    EXPECT_EQ(out.substr(out.size() / 2 - 1, 3), "[1]");
}

// Fields not set here keep their defaults, which are written as 0: the gull below ends in
// "active_animation 0 0 0 0".
state::SavedObject object(std::string_view name, ObjectKind kind) {
    state::SavedObject o;
    o.name = name;
    o.class_name = "dock/crate.itm";
    o.kind = kind;
    return o;
}

// The smallest snapshot the tests build on. Its level name holds a blank on purpose of the format:
// a level name fills the rest of its line, so a blank does not split it.
state::LevelSnapshot oneLevel() {
    state::LevelSnapshot s;
    s.current = "Dock 1";
    s.hero = "Rook";
    s.levels.push_back({"Dock 1", {}, {}, {}});
    return s;
}

// For snapshots the writer should accept; the refusal tests call writeSaveText themselves to see
// its status.
std::string written(const state::LevelSnapshot& s, std::string_view name = "") {
    std::string out;
    EXPECT_TRUE(writeSaveText(s, name, out));
    return out;
}

TEST(WriteSaveText, TheWholeTextLineByLine) {
    state::LevelSnapshot s = oneLevel();
    // The position in the array is not the number written: entry 0 comes out as 125 and entry 34
    // as 127. The mask is written in decimal, so 0x3FE is 1022, and the 33 entries left at zero
    // get no line.
    s.immunities[0] = 0x3FE;
    s.immunities[34] = 5;
    state::SavedObject crate = object("crate", ObjectKind::item);
    // The flags share one number. Live is 1, disabled 2 and placed 4, while in_party and reserved
    // add 8 and 16 between them. The crate therefore has 1 + 24 = 25 and the guard below 2 + 4 =
    // 6.
    crate.live = 1;
    crate.in_party = 1;
    crate.reserved = 1;
    crate.floor = 1;
    crate.stance = 9;
    crate.points = -3;
    // Text that may hold blanks goes last on its line, after the flag: "anim 1 open wide".
    crate.anim = "open wide";
    crate.anim_flag = 1;
    crate.vars = {{"count", ScriptValue::ofInt(2)}};
    crate.skills = {{1, -2, 3}};
    state::SavedObject guard = object("guard", ObjectKind::actor);
    guard.idle = "stand";
    guard.disabled = 1;
    guard.placed = 1;
    s.levels[0].objects = {crate, guard};
    // The line turns the order round: the last member comes first and the area name last, giving
    // "walk 1 -1 north gate".
    s.levels[0].walk_rules.push_back({"north gate", -1, 1});
    s.levels.push_back({"Port", {object("gull", ObjectKind::active_anim)}, {}, {}});
    EXPECT_EQ(written(s, "before the fight"),
              "HVSAVE 1\ncurrent Dock 1\nhero Rook\nname before the fight\n"
              "imm 125 1022\nimm 127 5\n"
              "world Dock 1\n"
              "obj crate dock/crate.itm item 25 1 9 -3\nvar count i:2\nskill 1 -2 3\nanim 1 open wide\n"
              "obj guard dock/crate.itm actor 6 0 0 0\nidle stand\n"
              "walk 1 -1 north gate\nend\n"
              "world Port\nobj gull dock/crate.itm active_animation 0 0 0 0\nend\n");
}

// An object without a class (the game object) is written with the word of
// no class and read back with every later field where it was written: the
// file itself is read, not a second snapshot of a live World.
TEST(WriteSaveText, AnObjectWithoutAClassReadsBackWithItsFields) {
    state::LevelSnapshot s = oneLevel();
    state::SavedObject game = object("game", ObjectKind::other);
    // An empty class is written as "-". Left empty, it would leave the line one word short, and
    // the later fields would be read from the wrong places.
    game.class_name = "";
    game.live = 1;
    game.placed = 1;
    game.stance = 3;
    game.points = 12;
    game.vars = {{"progress", ScriptValue::ofInt(4)}};
    // A second object with a class shows that reading is still in step after the one without.
    state::SavedObject crate = object("crate", ObjectKind::item);
    crate.points = -7;
    s.levels[0].objects = {game, crate};
    const std::string text = written(s);
    // Live and placed make 1 + 4 = 5, followed by floor 0, stance 3 and points 12.
    EXPECT_NE(text.find("\nobj game - other 5 0 3 12\n"), std::string::npos) << text;
    auto read = readSaveText(text, "Rook");
    ASSERT_TRUE(read) << errorName(read.error());
    ASSERT_EQ(read->levels.size(), 1u);
    ASSERT_EQ(read->levels[0].objects.size(), 2u);
    const state::SavedObject& back = read->levels[0].objects[0];
    EXPECT_EQ(back.name, "game");
    EXPECT_EQ(back.class_name, "");
    EXPECT_EQ(back.kind, ObjectKind::other);
    EXPECT_EQ(back.live, 1);
    EXPECT_EQ(back.placed, 1);
    EXPECT_EQ(back.stance, 3);
    EXPECT_EQ(back.points, 12);
    ASSERT_EQ(back.vars.size(), 1u);
    EXPECT_EQ(back.vars[0].name, "progress");
    EXPECT_EQ(read->levels[0].objects[1].class_name, "dock/crate.itm");
    EXPECT_EQ(read->levels[0].objects[1].points, -7);
}

// A component, a subscription or a long value of an object's own makes the text version 2.
TEST(WriteSaveText, TheVersionRule) {
    const ScriptValue one = ScriptValue::ofInt(1);
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so the shared value is
        // handed in as an argument.
        void (*change)(state::LevelSnapshot&, const ScriptValue&);
        const char* first;
    };
    const Case cases[] = {
        {"plain", [](state::LevelSnapshot&, const ScriptValue&) {}, "HVSAVE 1\n"},
        {"component", [](state::LevelSnapshot& s, const ScriptValue& v) {
             // The changes go into the second level, so a version chosen from the first level
             // alone would fail these cases.
             s.levels[1].objects[0].components.push_back({"lock", {{"code", v}}});
         }, "HVSAVE 2\n"},
        {"subscription", [](state::LevelSnapshot& s, const ScriptValue&) {
             // No lock component is added in this case; the writer accepts the listener without
             // one, and the subscription alone raises the version.
             s.levels[1].subscriptions.push_back({"door#lock", "knock", "OnKnock"});
         }, "HVSAVE 2\n"},
        {"list", [](state::LevelSnapshot& s, const ScriptValue& v) {
             s.levels[1].objects[0].vars.push_back({"bag", ScriptValue::ofList(&v, 1)});
         }, "HVSAVE 2\n"},
        {"nil", [](state::LevelSnapshot& s, const ScriptValue&) {
             // Nil has no short form and is written with v:, so it raises the version just as a
             // list does.
             s.levels[1].objects[0].vars.push_back({"none", ScriptValue::nil()});
         }, "HVSAVE 2\n"},
    };
    for (const Case& c : cases) {
        state::LevelSnapshot s = oneLevel();
        s.levels.push_back({"Port", {object("door", ObjectKind::actor)}, {}, {}});
        // Each case, the plain one included, carries a bool, which has a short form and leaves the
        // version at 1.
        s.levels[1].objects[0].vars.push_back({"open", ScriptValue::ofBool(true)});
        c.change(s, one);
        EXPECT_EQ(written(s).substr(0, 9), c.first) << c.what;
    }
    state::LevelSnapshot s = oneLevel();
    s.levels[0].objects.push_back(object("door", ObjectKind::actor));
    s.levels[0].objects[0].components.push_back({"lock", {{"code", one}}});
    // The line puts the handler before the event. The event comes last and its line break is
    // escaped, so it is accepted where a handler with a blank is refused.
    s.levels[0].subscriptions.push_back({"door#lock", "knock\nknock", "OnKnock"});
    EXPECT_NE(written(s).find("obj door dock/crate.itm actor 0 0 0 0\ncomp lock\nvar code i:1\n"), std::string::npos);
    EXPECT_NE(written(s).find("sub door#lock OnKnock knock\\nknock\nend\n"), std::string::npos);
}

TEST(WriteSaveText, ThirtyFiveMasksInTableOrder) {
    state::LevelSnapshot s = oneLevel();
    // Zero masks are left out, so all must be nonzero to get every line.
    s.immunities.fill(1);
    const std::string text = written(s);
    std::size_t lines = 0;
    for (std::size_t at = text.find("imm "); at != std::string::npos; at = text.find("imm ", at + 1)) ++lines;
    EXPECT_EQ(lines, 35u);
    // The order is the table's, not numeric: 125 comes first, then 105. The name line before and
    // the world line after pin both ends.
    EXPECT_NE(text.find("name \nimm 125 1\nimm 105 1\n"), std::string::npos);
    EXPECT_NE(text.find("imm 127 1\nworld"), std::string::npos);
}

// Texts that would read back differently are refused, naming the text.
TEST(WriteSaveText, BlanksInWordsAndLineBreaksAreRefused) {
    struct Case {
        const char* what;
        void (*change)(state::LevelSnapshot&);
        const char* warning;
    };
    // Two rules are at work. Names that share a line with other words may not hold a blank, and
    // texts that fill the rest of a line may not hold a line break. The word "-" is refused as a
    // class because it would read back as no class.
    const Case cases[] = {
        {"object name", [](state::LevelSnapshot& s) { s.levels[0].objects[0].name = "old crate"; },
         "warning: save: object name \"old crate\" holds a blank"},
        {"class", [](state::LevelSnapshot& s) { s.levels[0].objects[0].class_name = "a b.itm"; }, "class \"a b.itm\""},
        {"no-class word", [](state::LevelSnapshot& s) { s.levels[0].objects[0].class_name = "-"; },
         "class \"-\" holds the word of no class"},
        {"variable", [](state::LevelSnapshot& s) { s.levels[0].objects[0].vars = {{"my var", ScriptValue::ofInt(1)}}; },
         "variable \"my var\" holds a blank"},
        {"listener", [](state::LevelSnapshot& s) { s.levels[0].subscriptions = {{"a b", "e", "h"}}; }, "listener \"a b\""},
        {"handler", [](state::LevelSnapshot& s) { s.levels[0].subscriptions = {{"a", "e", "h h"}}; }, "handler \"h h\""},
        {"level", [](state::LevelSnapshot& s) { s.levels[0].name = "Dock\n1"; },
         "level name \"Dock\\n1\" holds a line break"},
        {"current", [](state::LevelSnapshot& s) { s.current = "Dock\r"; }, "current level \"Dock\\r\""},
        {"idle", [](state::LevelSnapshot& s) { s.levels[0].objects[0].idle = "st\nand"; }, "idle \"st\\nand\""},
        {"area", [](state::LevelSnapshot& s) { s.levels[0].walk_rules = {{"a\nb", 0, 1}}; }, "area \"a\\nb\""},
        {"component", [](state::LevelSnapshot& s) { s.levels[0].objects[0].components = {{"lo\nck", {}}}; },
         "component \"lo\\nck\""},
    };
    for (const Case& c : cases) {
        state::LevelSnapshot s = oneLevel();
        s.levels[0].objects.push_back(object("crate", ObjectKind::item));
        c.change(s);
        // A new capture for each case keeps an earlier warning from satisfying this one.
        LogCapture log;
        std::string out;
        const Status status = writeSaveText(s, "", out);
        ASSERT_FALSE(status) << c.what;
        EXPECT_EQ(status.error(), Error::BadSave);
        EXPECT_TRUE(log.contains(c.warning)) << c.what << ": " << log.text();
    }
    std::string out;
    // The typed save name is under the same line break rule, though it is passed beside the
    // snapshot and not in it.
    EXPECT_EQ(writeSaveText(oneLevel(), "two\nlines", out).error(), Error::BadSave);
}

TEST(SaveSlotPath, SlotsOneToThirtyAndNoPathBeyond) {
    const std::optional<std::string> saves = "/s";
    EXPECT_EQ(saveSlotPath(saves, 0), "/s/slot1.hvsave");
    EXPECT_EQ(saveSlotPath(saves, 29), "/s/slot30.hvsave");
    EXPECT_EQ(saveSlotPath(saves, 30), std::nullopt);
    // The largest 64-bit value wraps to 0 when one is added, so the range has to be checked before
    // the slot number is turned into a file number.
    EXPECT_EQ(saveSlotPath(saves, ~0ull), std::nullopt);
    EXPECT_EQ(saveSlotPath(std::nullopt, 0), std::nullopt);
    // "/slot30.hvsave" is 14 bytes: a folder of 497 fits 512 with the closing
    // zero, one more does not.
    EXPECT_TRUE(saveSlotPath(std::string(497, 'a'), 29));
    EXPECT_FALSE(saveSlotPath(std::string(498, 'a'), 29));
    EXPECT_EQ(slotThumbnailPath("/s/slot1.hvsave").value(), "/s/slot1.hvsave.png");
    // The suffix ".png" adds 4 bytes: 515 becomes 519 and fits, 516 becomes 520 and does not.
    // Unlike saveSlotPath, which gives no path, this reports an error.
    EXPECT_TRUE(slotThumbnailPath(std::string(515, 'a')));
    EXPECT_EQ(slotThumbnailPath(std::string(516, 'a')).error(), Error::NoSpaceLeft);
}

// A game view whose World holds one object.
struct Game {
    GameView view;
    Game(std::string_view objectName = "crate") {
        view.world = std::make_unique<state::World>();
        view.world->level_name = "Dock1";
        view.world->selected_hero = "Rook";
        state::WorldObject record;
        record.kind = ObjectKind::item;
        // Only the kind is set in the record. The slot test's line "obj crate - item 1 0 0 0"
        // shows that the object is created live and without a class.
        EXPECT_TRUE(createObject(*view.world, objectName, nullptr, record));
    }
};

data::RgbaImage picture() {
    data::RgbaImage image;
    image.width = 2;
    image.height = 1;
    // Four bytes a pixel, so 2 x 1 pixels need 8.
    image.pixels = {255, 0, 0, 255, 0, 255, 0, 255};
    return image;
}

TEST(WriteSaveSlot, TheTextThenTheThumbnailOrItsRemoval) {
    testing::TempDir dir;
    // Neither folder has been made yet; the write has to create both.
    const std::string saves = dir.file("deep/saves");
    Game game;
    const data::RgbaImage image = picture();
    const auto path = writeSaveSlot(game.view, saves, 29, "my save", &image);
    ASSERT_TRUE(path);
    ASSERT_EQ(*path, saves + "/slot30.hvsave");
    EXPECT_EQ(dir.read("deep/saves/slot30.hvsave"),
              "HVSAVE 1\ncurrent Dock1\nhero Rook\nname my save\nworld Dock1\nobj crate - item 1 0 0 0\nend\n");
    // These eight bytes are the signature every PNG file starts with.
    EXPECT_EQ(dir.read("deep/saves/slot30.hvsave.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    // Saving without a picture deletes the old one, which would otherwise stand beside a text it
    // does not belong to.
    ASSERT_TRUE(writeSaveSlot(game.view, saves, 29, "again", nullptr));
    EXPECT_FALSE(dir.exists("deep/saves/slot30.hvsave.png"));
    // A slot out of range or a missing saves folder is not an error: the result succeeds and holds
    // no path. Callers must check both layers before using it.
    EXPECT_EQ(writeSaveSlot(game.view, saves, 30, "", &image).value(), std::nullopt);
    EXPECT_EQ(writeSaveSlot(game.view, std::nullopt, 0, "", &image).value(), std::nullopt);
    EXPECT_FALSE(dir.exists("deep/saves/slot31.hvsave"));
    GameView empty;
    // A view without a World does fail, even with a good folder and slot.
    EXPECT_EQ(writeSaveSlot(empty, saves, 0, "", nullptr).error(), Error::NoWorld);
}

// A failing write or move, and a refused text, leave the previous files as they were.
TEST(WriteSaveSlot, AFailureLeavesThePreviousSlotUntouched) {
    testing::TempDir dir;
    const std::string saves = dir.path();
    dir.write("slot1.hvsave", "old text");
    dir.write("slot1.hvsave.png", "old png");
    const data::RgbaImage image = picture();

    // A folder under the temporary file's name keeps that file from being opened.
    std::filesystem::create_directory(dir.file("slot1.hvsave.tmp"));
    Game game;
    const auto blocked = writeSaveSlot(game.view, saves, 0, "", &image);
    ASSERT_FALSE(blocked);
    // The exact error comes from the file system, so the test only rules out the one for a refused
    // text.
    EXPECT_NE(blocked.error(), Error::BadSave);
    EXPECT_EQ(dir.read("slot1.hvsave"), "old text");
    EXPECT_EQ(dir.read("slot1.hvsave.png"), "old png");
    // With the obstacle gone, the next failure can come only from the object's name.
    std::filesystem::remove(dir.file("slot1.hvsave.tmp"));

    // Creating an object with a blank in its name works; it is the save that refuses it.
    Game blank("old crate");
    LogCapture log;
    EXPECT_EQ(writeSaveSlot(blank.view, saves, 0, "", &image).error(), Error::BadSave);
    EXPECT_TRUE(log.contains("save: object name \"old crate\" holds a blank"));
    EXPECT_EQ(dir.read("slot1.hvsave"), "old text");
    EXPECT_EQ(dir.read("slot1.hvsave.png"), "old png");

    // The text is in place before the thumbnail fails; the old thumbnail stays.
    std::filesystem::create_directory(dir.file("slot1.hvsave.png.tmp"));
    // The call reports an error although the text has already been replaced, so a caller must not
    // take a failure to mean that the slot is unchanged.
    const auto thumbnail = writeSaveSlot(game.view, saves, 0, "", &image);
    ASSERT_FALSE(thumbnail);
    EXPECT_EQ(dir.read("slot1.hvsave").substr(0, 9), "HVSAVE 1\n");
    EXPECT_EQ(dir.read("slot1.hvsave.png"), "old png");
}

}  // namespace
}  // namespace halvren::world
