/*
 * Tests two text parsers: one for a level's lights and shadow settings, one for a background's
 * configuration. The lights format is strict: a count, that many light lines, then four settings
 * in fixed order, with BadSyntax for anything else. The background format is lenient: unknown or
 * bad lines are skipped and defaults stay in place. Its result describes a depth scale, a camera
 * or neither, and the tl line decides which.
 */
#include "data/level/level_lights.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/level_fixtures.h"

namespace halvren::data {
namespace {

// The four lines that must follow the lights, in this order. Tests put a count and light lines in
// front of them to make a full text.
constexpr const char* settings =
    "ambient=0.1,0.2,0.3\n"
    "directionalColor=1,1,1\n"
    "shadowLight=5,6,7\n"
    "shadowIntensity=0.75\n";

TEST(LightsFile, ReadsWhatTheWriterWrote) {
    // The values go through the fixture's writer and back, so writer and parser must agree on
    // keys, order and separators.
    LevelLighting spec;
    spec.lights = {{{1, 2, 3}, {0.5f, 0.5f, 0.5f}, 300}, {{-4, 5.5f, 6}, {1, 0, 0}, 12}};
    spec.ambient = {0.1f, 0.2f, 0.3f};
    spec.directionalColor = {1, 1, 1};
    spec.shadowLight = {5, 6, 7};
    spec.shadowIntensity = 0.75f;
    auto lighting = parseLightsFile(testing::lightsText(spec));
    ASSERT_TRUE(lighting.ok()) << errorName(lighting.error());
    ASSERT_EQ(lighting->lights.size(), 2u);
    EXPECT_EQ(lighting->lights[1].pos, (std::array<float, 3>{-4, 5.5f, 6}));
    EXPECT_EQ(lighting->lights[0].color, (std::array<float, 3>{0.5f, 0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(lighting->lights[1].range, 12.0f);
    EXPECT_EQ(lighting->ambient, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(lighting->shadowLight, (std::array<float, 3>{5, 6, 7}));
    EXPECT_FLOAT_EQ(lighting->shadowIntensity, 0.75f);
}

TEST(LightsFile, KeysInAnyOrderOnALightLine) {
    // Within a light line spaces and commas both separate, and stray ones are skipped, as in
    // "range:, 300 ,pos:". Each key takes the numbers up to the next key.
    for (const char* line : {"pos: 1 2 3 color: 0.5,0.5,0.5 range: 300",
                             "range: 300 color: 0.5, 0.5, 0.5 pos: 1,2,3",
                             "color:0.5 0.5 0.5 range:, 300 ,pos:1 2 3"}) {
        SCOPED_TRACE(line);
        auto lighting = parseLightsFile(std::string("omniNo=1\n") + line + "\n" + settings);
        ASSERT_TRUE(lighting.ok()) << errorName(lighting.error());
        ASSERT_EQ(lighting->lights.size(), 1u);
        EXPECT_EQ(lighting->lights[0].pos, (std::array<float, 3>{1, 2, 3}));
        EXPECT_EQ(lighting->lights[0].color, (std::array<float, 3>{0.5f, 0.5f, 0.5f}));
        EXPECT_FLOAT_EQ(lighting->lights[0].range, 300.0f);
    }
}

TEST(LightsFile, CrLfReadsLikeLf) {
    std::string text = std::string("omniNo=1\npos: 1 2 3 color: 1,1,1 range: 2\n") + settings;
    std::string crlf;
    for (char c : text) {
        // Puts a carriage return before each line feed, so both texts differ in nothing but their
        // line ends.
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    auto a = parseLightsFile(text);
    auto b = parseLightsFile(crlf);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(a->lights[0].pos, b->lights[0].pos);
    EXPECT_FLOAT_EQ(a->shadowIntensity, b->shadowIntensity);
}

struct BrokenCase {
    const char* name;
    std::string text;
};

TEST(LightsFile, BrokenFilesAreBadSyntax) {
    const std::string light = "pos: 1 2 3 color: 1,1,1 range: 2\n";
    // With a count of 3 and two light lines, the ambient line is read as the third light and fails
    // for want of its keys. The count 4000000000 fits 32 bits but exceeds the size of the text.
    // The ambient case shows that settings need commas, although spaces do separate numbers on
    // light lines.
    const BrokenCase cases[] = {
        {"empty", ""},
        {"count key in another case", std::string("omnino=0\n") + settings},
        {"too few lights: ambient taken as a light", "omniNo=3\n" + light + light + settings},
        {"count above the file size", std::string("omniNo=4000000000\n") + settings},
        {"light without range", std::string("omniNo=1\npos: 1 2 3 color: 1,1,1\n") + settings},
        {"range with junk after it", std::string("omniNo=1\npos: 1 2 3 color: 1,1,1 range: 2 x\n") + settings},
        {"range empty", std::string("omniNo=1\npos: 1 2 3 color: 1,1,1 range: ,\n") + settings},
        {"pos with two numbers", std::string("omniNo=1\npos: 1 2 color: 1,1,1 range: 2\n") + settings},
        {"ambient with spaces only", "omniNo=0\nambient=0.1 0.2 0.3\ndirectionalColor=1,1,1\nshadowLight=5,6,7\n"
                                     "shadowIntensity=0.75\n"},
        {"settings out of order", "omniNo=0\ndirectionalColor=1,1,1\nambient=1,1,1\nshadowLight=5,6,7\n"
                                  "shadowIntensity=0.75\n"},
        {"no shadow intensity", "omniNo=0\nambient=1,1,1\ndirectionalColor=1,1,1\nshadowLight=5,6,7\n"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto lighting = parseLightsFile(c.text);
        ASSERT_FALSE(lighting.ok());
        EXPECT_EQ(lighting.error(), Error::BadSyntax);
    }
}

TEST(LightsFile, NoLightsAndTrailingLinesIgnored) {
    // Reading stops after the last setting, so text beyond it cannot make the file fail.
    auto lighting = parseLightsFile(std::string("omniNo=0\n") + settings + "anything at all\n");
    ASSERT_TRUE(lighting.ok());
    EXPECT_TRUE(lighting->lights.empty());
    EXPECT_EQ(lighting->ambient, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
}

TEST(BackgroundConfig, DepthScaleDefaultsAndOverrides) {
    // One line changes only its own value; g0 and g1 keep their defaults.
    BackgroundConfig config = parseBackgroundConfig("gscale 150\n");
    EXPECT_TRUE(config.hasDepthScale);
    EXPECT_FALSE(config.hasCamera);
    EXPECT_FLOAT_EQ(config.gscale, 150);
    EXPECT_FLOAT_EQ(config.g0, 57088);
    EXPECT_FLOAT_EQ(config.g1, 27904);

    // Only the first word after the key is the value, and a tab may stand between them. Neither
    // gscale line counts, so the default of 200 remains.
    config = parseBackgroundConfig("Gscale 150\ngscale abc\ng0\t1  extra words\r\ng0 2\n");
    EXPECT_TRUE(config.hasDepthScale);
    EXPECT_FLOAT_EQ(config.gscale, 200);  // other case and a bad value are ignored
    EXPECT_FLOAT_EQ(config.g0, 2);        // the later line wins

    // Even an empty text yields a depth scale, made of the defaults alone.
    config = parseBackgroundConfig("");
    EXPECT_TRUE(config.hasDepthScale);
}

TEST(BackgroundConfig, CameraFiles) {
    const std::vector<std::pair<std::string, float>> lines = {{"vx", 10}, {"vy", 20}, {"vz", 30}, {"tx", 0},
                                                              {"ty", 0},  {"tz", 0},  {"tl", 45}};
    // A camera excludes the depth scale, so both flags are checked together.
    auto expectCamera = [](const BackgroundConfig& c) {
        EXPECT_TRUE(c.hasCamera);
        EXPECT_FALSE(c.hasDepthScale);
        EXPECT_FLOAT_EQ(c.vx, 10);
        EXPECT_FLOAT_EQ(c.vy, 20);
        EXPECT_FLOAT_EQ(c.vz, 30);
        EXPECT_FLOAT_EQ(c.tl, 45);
    };
    expectCamera(parseBackgroundConfig(testing::backgroundConfigText(lines)));
    auto tlFirst = lines;
    // Moves the tl line from the end to the front. The other camera values must be picked up
    // whether they come before or after it.
    std::rotate(tlFirst.begin(), tlFirst.end() - 1, tlFirst.end());
    expectCamera(parseBackgroundConfig(testing::backgroundConfigText(tlFirst)));

    // A tl of 0 parses, so the depth scale is dropped, but it makes no camera either: both flags
    // end up false.
    auto zero = lines;
    zero.back().second = 0;
    BackgroundConfig none = parseBackgroundConfig(testing::backgroundConfigText(zero));
    EXPECT_FALSE(none.hasCamera);
    EXPECT_FALSE(none.hasDepthScale);

    // The tl line wins over a gscale line that was read before it.
    BackgroundConfig mixed = parseBackgroundConfig("gscale 150\ntl 5\n");
    EXPECT_FALSE(mixed.hasDepthScale);
    EXPECT_TRUE(mixed.hasCamera);

    // A tl line whose value does not parse is no camera line.
    EXPECT_TRUE(parseBackgroundConfig("tl x\n").hasDepthScale);
}

}  // namespace
}  // namespace halvren::data
