/*
 * Tests the two parsers for "key = value" manifests, one for a game and one for a package. Both
 * ignore lines they do not know and start from defaults, so an empty text is valid. The package
 * parser turns its values into types, keeps the earlier value when a new one is bad, and limits
 * the length of texts.
 */
#include "data/mods/manifest.h"

#include <gtest/gtest.h>

namespace halvren::data {
namespace {

TEST(GameManifest, FieldsAndDefaults) {
    // Keys are case-sensitive, so "Game" is not "game". Blanks and carriage returns around keys
    // and values are dropped, a value may contain spaces, and the last line needs no line end.
    GameManifest m = parseGameManifest(
        "# comment\r\n  format = hvs \r\nengine=0.1\nid = my.game\ntitle =  The Game\t\nGame = ignored\n"
        "no equals here\nlanguage = ru\ngame = C:\\Vardun\ngame = /opt/vardun");
    EXPECT_EQ(m.format, "hvs");
    EXPECT_EQ(m.engine, "0.1");
    EXPECT_EQ(m.id, "my.game");
    EXPECT_EQ(m.title, "The Game");
    EXPECT_EQ(m.base, "en");
    EXPECT_EQ(m.language, "ru");
    // When a key is repeated, the later line wins.
    EXPECT_EQ(m.game, "/opt/vardun");
    GameManifest empty = parseGameManifest("");
    EXPECT_EQ(empty.game, "");
    EXPECT_EQ(empty.language, "en");
}

struct VersionCase {
    const char* text;
    EngineVersion version;
    bool playable;
};

TEST(PackageManifest, EngineVersion) {
    // A version is a major number and an optional minor one; a third part is ignored. Anything
    // malformed, including 65536, which needs more than 16 bits, leaves the value set so far: 0.2
    // after "0.2" then "bad", and the default 0.1 when nothing came before. Versions up to 0.1 are
    // playable.
    const VersionCase cases[] = {
        {"", {0, 1}, true},
        {"engine = 0", {0, 0}, true},
        {"engine = 0.1", {0, 1}, true},
        {"engine = 0.0", {0, 0}, true},
        {"engine = 0.2", {0, 2}, false},
        {"engine = 1", {1, 0}, false},
        {"engine = 1.0", {1, 0}, false},
        {"engine = 0.1.9", {0, 1}, true},
        {"engine = 0.", {0, 1}, true},
        {"engine = .1", {0, 1}, true},
        {"engine = 0.x", {0, 1}, true},
        {"engine = 65536.0", {0, 1}, true},
        {"engine = 0.2\nengine = bad", {0, 2}, false},
        {"engine = 0.2\nengine = 0.0", {0, 0}, true},
    };
    for (const VersionCase& c : cases) {
        PackageManifest m = parsePackageManifest(c.text);
        EXPECT_EQ(m.engine, c.version) << c.text;
        EXPECT_EQ(isPlayableVersion(m.engine), c.playable) << c.text;
    }
}

TEST(PackageManifest, FormatBaseAndTexts) {
    // Only the exact value "hvs" changes the format; another value neither sets nor resets it, so
    // the order of the two lines makes no difference here.
    EXPECT_EQ(parsePackageManifest("format = hvs   ").format, PackageFormat::hvs);
    EXPECT_EQ(parsePackageManifest("format = HVS").format, PackageFormat::classic);
    EXPECT_EQ(parsePackageManifest("format = hvs\nformat = other").format, PackageFormat::hvs);
    EXPECT_EQ(parsePackageManifest("Format = hvs").format, PackageFormat::classic);
    EXPECT_EQ(parsePackageManifest("base = RU").base, BaseEdition::en);
    EXPECT_EQ(parsePackageManifest("base = ru").base, BaseEdition::ru);
    // Titles are cut to 128 bytes and ids to 64, without an error.
    PackageManifest m = parsePackageManifest("title = " + std::string(200, 't') + "\nid = " + std::string(70, 'i'));
    EXPECT_EQ(m.title, std::string(128, 't'));
    EXPECT_EQ(m.id, std::string(64, 'i'));
}

TEST(PackageManifest, LongTextsAreCutBetweenCharacters) {
    const std::string cyrillic = "\xD0\x96";  // two bytes a letter
    struct Case {
        std::string prefix;  // before the run of two-byte letters
        std::size_t titleBytes;
        std::size_t idBytes;
    };
    // The limits fall inside a letter when the prefix is odd.
    const Case cases[] = {{"", 128, 64}, {"a", 127, 63}};
    for (const Case& c : cases) {
        std::string letters;
        for (int i = 0; i < 100; ++i) letters += cyrillic;
        const PackageManifest m = parsePackageManifest("title = " + c.prefix + letters + "\nid = " + c.prefix + letters);
        EXPECT_EQ(m.title.size(), c.titleBytes) << c.prefix;
        EXPECT_EQ(m.id.size(), c.idBytes) << c.prefix;
        EXPECT_EQ(m.title, (c.prefix + letters).substr(0, c.titleBytes));
    }
}

}  // namespace
}  // namespace halvren::data
