/*
 * Checks the tuning values on their way from a scrambled file to typed reads. The container is
 * turned back into text, the text into named entries, and the entries fill one table that the int,
 * float and colour readers query with a fallback value. That table is shared by the whole process,
 * so the fixture empties it around each test. Entries keep the place where their name first
 * appeared while the value follows the last one set.
 */
#include "app/config/tuning.h"

#include <gtest/gtest.h>

#include "support/kdt_writer.h"
#include "support/temp_dir.h"

namespace halvren::config {
namespace {

class TuningTest : public ::testing::Test {
protected:
    // Clearing on both sides guards these tests against entries left by others, and others against
    // entries left here, even when a test stops early at an assertion.
    void SetUp() override { clearTunables(); }
    void TearDown() override { clearTunables(); }
};

struct LineCase {
    const char* line;
    bool kept;
    TunableValue value;
};

TEST_F(TuningTest, LineSyntax) {
    // The equals sign and the semicolon are optional, but the type word must match in case.
    // Numbers are strict: 3000000000 is past the int range and 1e39 past the float range, so both
    // lines are dropped. Colours are lenient: a channel that is absent, out of range or led by a
    // tab becomes 0, so "300, 20" gives 0, 20, 0, and a fourth number is ignored.
    const LineCase cases[] = {
        {"int x = 5;", true, TunableValue::ofInt(5)},
        {"int x 5", true, TunableValue::ofInt(5)},
        {"int x=5", true, TunableValue::ofInt(5)},
        {" \t int \t x \t = \t 5 \t ;;", true, TunableValue::ofInt(5)},
        {"int x = -7\r", true, TunableValue::ofInt(-7)},
        {"Int x = 5", false, {}},
        {"int x", false, {}},
        {"int x = 5.5", false, {}},
        {"int x = 3000000000", false, {}},
        {"// int x = 5", false, {}},
        {"float x = 2", true, TunableValue::ofFloat(2.0f)},
        {"float x = 0.25", true, TunableValue::ofFloat(0.25f)},
        {"float x = 2abc", false, {}},
        {"float x", false, {}},
        {"float x = 1e39", false, {}},
        {"float x = -1e300", false, {}},
        {"rgba x = 300, 20", true, TunableValue::ofColor({0, 20, 0})},
        {"rgba x", true, TunableValue::ofColor({0, 0, 0})},
        {"rgba x = 1, 2, 3, 4", true, TunableValue::ofColor({1, 2, 3})},
        {"rgba x = 1,\t2, -3", true, TunableValue::ofColor({1, 0, 0})},
        {"rgba x = 10 ,  20 , 30", true, TunableValue::ofColor({10, 20, 30})},
        {"", false, {}},
        {"int", false, {}},
    };
    for (const LineCase& c : cases) {
        auto entries = parseTuningText(c.line);
        // Stops the test on a wrong count, because entries[0] is read next.
        ASSERT_EQ(entries.size(), c.kept ? 1u : 0u) << c.line;
        if (!c.kept) continue;
        EXPECT_EQ(entries[0].name, "x") << c.line;
        const TunableValue& v = entries[0].value;
        EXPECT_EQ(v.kind, c.value.kind) << c.line;
        // The payload holds the raw bits, so floats are compared exactly here.
        EXPECT_EQ(v.payload, c.value.payload) << c.line;
    }
}

TEST_F(TuningTest, RepeatedNameKeepsFirstPositionAndNamesAreCaseSensitive) {
    // The float line replaces both kind and value of x at index 1, and X is an entry of its own.
    auto entries = parseTuningText("int a = 1\nint x = 5\nint X = 6\nfloat x = 2.5\n");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].name, "x");
    EXPECT_EQ(entries[1].value.kind, TunableKind::floatValue);
    EXPECT_EQ(entries[1].value.asFloat(), 2.5f);
    EXPECT_EQ(entries[2].name, "X");

    ASSERT_TRUE(setTunable("speed", TunableValue::ofInt(3)));
    ASSERT_TRUE(setTunable("other", TunableValue::ofInt(1)));
    ASSERT_TRUE(setTunable("speed", TunableValue::ofFloat(-2.7f)));
    EXPECT_EQ(*lookupTunable("speed"), 0u);
    EXPECT_FALSE(lookupTunable("Speed"));
}

TEST_F(TuningTest, Readers) {
    ASSERT_TRUE(setTunable("f", TunableValue::ofFloat(-2.7f)));
    ASSERT_TRUE(setTunable("i", TunableValue::ofInt(3)));
    ASSERT_TRUE(setTunable("c", TunableValue::ofColor({1, 2, 3})));
    ASSERT_TRUE(setTunable("huge", TunableValue::ofFloat(1e20f)));
    // Conversion to int cuts towards zero: -2.7 gives -2, where rounding down would give -3.
    EXPECT_EQ(tunableInt("f", 9), -2);
    EXPECT_EQ(tunableFloat("i", 9.0f), 3.0f);
    EXPECT_EQ(tunableInt("c", 9), 9);
    EXPECT_EQ(tunableFloat("c", 9.0f), 9.0f);
    EXPECT_EQ(tunableColor("c", {}), (TunableColor{1, 2, 3}));
    EXPECT_EQ(tunableColor("i", {7, 7, 7}), (TunableColor{7, 7, 7}));
    EXPECT_EQ(tunableInt("missing", 4), 4);
    // 1e20 does not fit an int, so the fallback is returned; converting it directly would be
    // undefined behaviour in C++.
    EXPECT_EQ(tunableInt("huge", 4), 4);
}

TEST_F(TuningTest, Container) {
    // Records are joined with nothing between them, so the line break has to come from the first
    // record itself.
    EXPECT_EQ(*descrambleTuningFile(testing::buildTuningFile({"int a = 1\n", "int b = 2"})), "int a = 1\nint b = 2");
    // A zero length ends the stream, whatever follows.
    EXPECT_EQ(*descrambleTuningFile(testing::buildTuningFile({}) + "garbage"), "");
    // Fewer than four bytes left also end it.
    EXPECT_EQ(*descrambleTuningFile(testing::buildTuningFile({"ab"}, false) + "xy"), "ab");
    // Lengths 256 apart start from the same key.
    std::string shortText(3, 'q');
    std::string longText(259, 'q');
    std::string a = testing::buildTuningFile({shortText}, false);
    std::string b = testing::buildTuningFile({longText}, false);
    // The first four bytes hold the length and differ, so the comparison starts after them. Equal
    // text under an equal key gives equal bytes.
    EXPECT_EQ(a.substr(4, 3), b.substr(4, 3));
    std::string cut = testing::buildTuningFile({"int a = 1"}, false);
    // The record announces 9 bytes and 8 are left. The whole file is refused, with no partial
    // text.
    cut.pop_back();
    EXPECT_FALSE(descrambleTuningFile(cut));
}

TEST_F(TuningTest, ReadTuningFile) {
    testing::TempDir game;
    ASSERT_TRUE(setTunable("old", TunableValue::ofInt(1)));
    readTuningFile(game.path());  // missing: table unchanged
    EXPECT_TRUE(lookupTunable("old"));

    game.write("adjust.kdt", testing::buildTuningFile({"int speed = 4;\nrgba sky = 1,2,3\n", "float zoom = 1.5"}));
    readTuningFile(game.path());
    // A file that can be read replaces the table; its entries are not merged with the old ones.
    EXPECT_FALSE(lookupTunable("old"));
    EXPECT_EQ(tunableInt("speed", 0), 4);
    EXPECT_EQ(tunableFloat("zoom", 0), 1.5f);
    EXPECT_EQ(tunableColor("sky", {}), (TunableColor{1, 2, 3}));

    std::string broken = testing::buildTuningFile({"int speed = 5"}, false);
    broken.pop_back();
    game.write("adjust.kdt", broken);
    readTuningFile(game.path());
    // A damaged file empties the table, unlike a file that does not exist, so speed does not stay
    // at 4.
    EXPECT_EQ(tuningTable().size(), 0u);
}

TEST_F(TuningTest, SizeLimit) {
    testing::TempDir game;
    std::string record = "int a = 1\n";
    auto fileOfSize = [&](std::size_t size) {
        // The file is two length fields, the record, the padding and a closing zero length. For
        // 1,048,576 bytes that leaves 1,048,576 - 4 - 10 - 4 - 4 = 1,048,554 spaces.
        std::string padding(size - 4 - record.size() - 4 - 4, ' ');
        return testing::buildTuningFile({record, padding}, true);
    };
    game.write("adjust.kdt", fileOfSize(1048576));
    ASSERT_EQ(game.read("adjust.kdt").size(), 1048576u);
    readTuningFile(game.path());
    EXPECT_FALSE(lookupTunable("a"));
    // One byte less is accepted, so the limit itself already counts as too large.
    game.write("adjust.kdt", fileOfSize(1048575));
    readTuningFile(game.path());
    EXPECT_TRUE(lookupTunable("a"));
}

TEST_F(TuningTest, PutKeepsFirstPlaceAndLastValue) {
    ASSERT_TRUE(setTunable("before", TunableValue::ofInt(1)));
    ASSERT_TRUE(setTunable("zoom_speed", TunableValue::ofFloat(0.1f)));
    ASSERT_TRUE(setTunable("Zoom_speed", TunableValue::ofInt(7)));
    ASSERT_TRUE(setTunable("zoom_speed", TunableValue::ofInt(2)));
    const TuningTable& table = tuningTable();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table.nameAt(1), "zoom_speed");
    EXPECT_EQ(table.valueAt(1), TunableValue::ofInt(2));
    EXPECT_EQ(table.nameAt(2), "Zoom_speed");
    EXPECT_EQ(tunableInt("Zoom_speed", 0), 7);
    // A key with its hash worked out at compile time finds the same entry.
    static constexpr TunableKey kZoom{"zoom_speed"};
    static_assert(kZoom.hash == tunableNameHash("zoom_speed"));
    EXPECT_EQ(tunableInt(kZoom, 0), 2);
}

TEST_F(TuningTest, ColourPayload) {
    TunableValue v = TunableValue::ofColor({255, 160, 0});
    // Red sits in the lowest byte: 255 + 160 * 256 + 0 = 0x00A0FF.
    EXPECT_EQ(v.payload, 0x00A0FFu);
    EXPECT_EQ(v.kind, TunableKind::color);
    ASSERT_TRUE(setTunable("c", v));
    EXPECT_EQ(tunableColor("c", {}), (TunableColor{255, 160, 0}));
    EXPECT_EQ(TunableValue::ofInt(-1).payload, 0xFFFFFFFFu);
    EXPECT_EQ(TunableValue::ofFloat(-0.5f).asFloat(), -0.5f);
}

TEST_F(TuningTest, EmptyingKeepsStorageAndForgetsNames) {
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(setTunable("name_" + std::to_string(i), TunableValue::ofInt(i)));
    const TuningTable& table = tuningTable();
    const std::size_t entries = table.entryCapacity();
    const std::size_t names = table.nameCapacity();
    clearTunables();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_FALSE(lookupTunable("name_5"));
    // The new names have the same lengths as the old ones, so they fit the same storage exactly
    // and any growth would show. They differ in one letter, so a leftover old name would still be
    // found by the lookup below.
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(setTunable("nome_" + std::to_string(i), TunableValue::ofInt(-i)));
    EXPECT_EQ(table.entryCapacity(), entries);
    EXPECT_EQ(table.nameCapacity(), names);
    EXPECT_FALSE(lookupTunable("name_299"));
    EXPECT_EQ(tunableInt("nome_299", 0), -299);
    // Every name is still found after the index grew several times.
    for (int i = 0; i < 300; ++i) ASSERT_EQ(*lookupTunable("nome_" + std::to_string(i)), static_cast<std::size_t>(i));
}

}  // namespace
}  // namespace halvren::config
