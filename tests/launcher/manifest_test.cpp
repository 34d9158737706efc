/*
 * Literal manifest text goes through two parsers and the resulting fields are compared. The game
 * manifest keeps engine and format as text, while the package manifest turns them, and base, into
 * typed values that isPlayableVersion and the enum comparisons can use.
 */
#include "launcher/manifest.h"

#include <gtest/gtest.h>

namespace halvren::launcher {
namespace {

TEST(GameManifest, FieldsAndDefaults) {
    // Keys are case-sensitive, so "Game" is not "game", and of two "game" lines the later one
    // wins. The line without an equals sign is skipped.
    GameManifest m = parseGameManifest(
        "# comment\r\n  format = hvs \r\nengine=0.1\nid = my.game\ntitle =  The Game\t\nGame = ignored\n"
        "no equals here\nlanguage = ru\ngame = C:\\Vardun\ngame = /opt/vardun");
    EXPECT_EQ(m.format, "hvs");
    EXPECT_EQ(m.engine, "0.1");
    EXPECT_EQ(m.id, "my.game");
    EXPECT_EQ(m.title, "The Game");
    EXPECT_EQ(m.base, "en");
    EXPECT_EQ(m.language, "ru");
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
    // A version that cannot be read leaves the value already held, which starts at 0.1: "bad"
    // after 0.2 keeps 0.2. A lone major gets minor 0, and a third part is dropped.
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
    EXPECT_EQ(parsePackageManifest("format = hvs   ").format, PackageFormat::hvs);
    EXPECT_EQ(parsePackageManifest("format = HVS").format, PackageFormat::classic);
    EXPECT_EQ(parsePackageManifest("format = hvs\nformat = other").format, PackageFormat::hvs);
    EXPECT_EQ(parsePackageManifest("Format = hvs").format, PackageFormat::classic);
    EXPECT_EQ(parsePackageManifest("base = RU").base, BaseEdition::en);
    EXPECT_EQ(parsePackageManifest("base = ru").base, BaseEdition::ru);
    // Overlong texts are cut, not refused: 200 letters become 128 for the title, and 70 become 64
    // for the id.
    PackageManifest m = parsePackageManifest("title = " + std::string(200, 't') + "\nid = " + std::string(70, 'i'));
    EXPECT_EQ(m.title, std::string(128, 't'));
    EXPECT_EQ(m.id, std::string(64, 'i'));
}

}  // namespace
}  // namespace halvren::launcher
