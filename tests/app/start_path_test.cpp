/*
 * Covers the way from a start request to a playable `dat` folder. A `--start` value is turned into
 * options, the command line and the settings decide which folder or package is used, and
 * openStartPath opens it, giving back the `dat` folder while loading the rules project or the
 * tunables as a side effect. Further tests cover the archive listing, the mods folders and the
 * texts logged on failure. Inputs are real files built in temporary folders. The mods folders, the
 * loaded project and the tunables are process-wide and outlive a test, so the fixture clears them
 * around each one.
 */
#include "app/start/start_path.h"
#include "app/start/level_archives.h"
#include "app/start/start_messages.h"
#include "app/start/start_target.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/config/tuning.h"
#include "base/fs.h"
#include "base/log.h"
#include "data/archive/game_folders.h"
#include "data/level/classic_data_source.h"
#include "rules/project.h"
#include "rules/rules.h"
#include "support/dat_writer.h"
#include "support/game_folder.h"
#include "support/hvp_writer.h"
#include "support/kdt_writer.h"
#include "support/sparse_file.h"
#include "support/temp_dir.h"

namespace halvren::app {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

class StartPathTest : public ::testing::Test {
protected:
    // Clearing before as well as after keeps a test independent of what ran earlier in the
    // process, including tests that do not use this fixture.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        data::setModsFolders({});
        rules::closeLoadedProject();
        config::clearTunables();
    }
};

// `ok` decides which fields count: `archive` and `area` are compared for accepted values, `line`
// for refused ones. A null `area` on an accepted value means that no area may be set.
struct TargetCase {
    const char* value;
    bool ok;
    const char* archive;
    const char* area;
    const char* line;  // expected in the log when it fails
};

TEST_F(StartPathTest, StartTarget) {
    // This is the tail of the log line, after the value itself. For "battle:" the full text looked
    // for is "--start battle:: location:<level>...", with one colon from the value and one from
    // here.
    const char* syntax = ": location:<level>[@<area>] | battle:<battle> | test-room:<character>[@<battle>]";
    // The first `@` splits level from area, so "port@gate@x" gives the area "gate@x". A location
    // may leave out its area, but an `@` with nothing after it is refused. The fixture has closed
    // the project, so a test room that names no battle has none to fall back on and gets its own
    // message.
    const TargetCase cases[] = {
        {"location:port@gate", true, "port/sprite.dat", "gate", nullptr},
        {"location:port", true, "port/sprite.dat", nullptr, nullptr},
        {"location:port@gate@x", true, "port/sprite.dat", "gate@x", nullptr},
        {"battle:b1", true, "b1/sprite.dat", nullptr, nullptr},
        {"test-room:Kestrov@arena", true, "arena/sprite.dat", nullptr, nullptr},
        {"location:@gate", false, nullptr, nullptr, syntax},
        {"location:port@", false, nullptr, nullptr, syntax},
        {"area:x", false, nullptr, nullptr, syntax},
        {"battle:", false, nullptr, nullptr, syntax},
        {"battle", false, nullptr, nullptr, syntax},
        {"test-room:Kestrov", false, nullptr, nullptr, ": the project has no battle"},
        {"test-room:Kestrov@", false, nullptr, nullptr, ": the project has no battle"},
        // Names become folders under `dat`: one component only.
        {"location:../x", false, nullptr, nullptr, syntax},
        {"battle:..", false, nullptr, nullptr, syntax},
        {"battle:a/b", false, nullptr, nullptr, syntax},
        {"location:a\\b@gate", false, nullptr, nullptr, syntax},
        {"test-room:K@../../etc", false, nullptr, nullptr, syntax},
    };
    for (const TargetCase& c : cases) {
        config::CommandLineOptions options;
        options.start = c.value;
        std::optional<std::string> area;
        LogCapture log;
        Status status = parseStartTarget(options, area);
        // Fatal, unlike the checks below: with the wrong outcome the branch taken next would
        // compare null fields.
        ASSERT_EQ(status.ok(), c.ok) << c.value;
        if (c.ok) {
            EXPECT_EQ(options.archive, c.archive) << c.value;
            EXPECT_TRUE(options.level && options.heroes && options.play) << c.value;
            EXPECT_EQ(area.has_value(), c.area != nullptr) << c.value;
            // The mismatch above is not fatal, so both sides are tested again before the optional
            // is dereferenced.
            if (c.area && area) {
                EXPECT_EQ(*area, c.area) << c.value;
            }
        } else {
            EXPECT_EQ(status.error(), Error::Usage) << c.value;
            EXPECT_TRUE(log.contains(std::string("--start ") + c.value + c.line)) << c.value << "\n" << log.text();
            // A refused value must leave no half-filled target behind. The options are new for
            // each case, so an archive found here could only come from this parse.
            EXPECT_TRUE(options.archive.empty()) << c.value;
        }
    }
    config::CommandLineOptions none;
    std::optional<std::string> area;
    // Without a `--start` value parsing succeeds and does not switch play on.
    EXPECT_TRUE(parseStartTarget(none, area));
    EXPECT_FALSE(none.play);
}

TEST_F(StartPathTest, LevelArchives) {
    TempDir game;
    const std::string dat = game.file("dat");
    // An archive directly in `dat` belongs to no level folder and is left out; the `flat` case
    // below has nothing else and ends in NoArchives.
    testing::writeDatArchive(dat + "/loose.dat", {{"a.jpg", "x"}});
    testing::writeDatArchive(dat + "/port/sprite.dat", {{"background\\port.jpg", "x"}});
    // The extension matches in either case, and the listing keeps the spelling found on disk.
    testing::writeDatArchive(dat + "/port/other.DAT", {{"port.wm", "x"}, {"a.wav", "x"}});
    // A readable archive is still left out when its entries are of no use to a level, as here, or
    // when it has no entries, as in empty.dat.
    testing::writeDatArchive(dat + "/port/text.dat", {{"readme.txt", "x"}});
    testing::writeDatArchive(dat + "/port/empty.dat", {});
    testing::writeDatArchive(dat + "/port/x.data", {{"a.jpg", "x"}});
    // A bare ".dat" has no name before the extension and does not count as an archive, although
    // its content would qualify.
    testing::writeDatArchive(dat + "/port/.dat", {{"a.jpg", "x"}});
    // Five bytes are no archive. The listing has to pass over such a file and still succeed, so
    // one damaged archive does not hide the others.
    game.write("dat/port/broken.dat", "short");
    testing::writeDatArchive(dat + "/a/deep/sprite.dat", {{"s.spr", "x"}});
    auto archives = listLevelArchives(dat);
    ASSERT_TRUE(archives);
    EXPECT_EQ(*archives, (std::vector<std::string>{"a/deep/sprite.dat", "port/other.DAT", "port/sprite.dat"}));

    TempDir flat;
    testing::writeDatArchive(flat.file("dat/only.dat"), {{"a.jpg", "x"}});
    auto none = listLevelArchives(flat.file("dat"));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), Error::NoArchives);
}

// The order is that of backslash-joined paths, whatever separator the listing gives.
TEST_F(StartPathTest, LevelArchivesSortAsBackslashPaths) {
    TempDir game;
    const std::string dat = game.file("dat");
    for (const char* folder : {"lvl", "lvl2", "lvl-a", "lvl_b"}) {
        testing::writeDatArchive(dat + "/" + folder + "/x.dat", {{"a.jpg", "x"}});
    }
    auto archives = listLevelArchives(dat);
    ASSERT_TRUE(archives);
    // The byte after "lvl" decides: '-' is 0x2D, '2' is 0x32, '\' is 0x5C and '_' is 0x5F. With
    // '/' (0x2F) as the separator, "lvl/x.dat" would move up to second place.
    EXPECT_EQ(*archives, (std::vector<std::string>{"lvl-a/x.dat", "lvl2/x.dat", "lvl/x.dat", "lvl_b/x.dat"}));
}

TEST_F(StartPathTest, PackageSettingPicksAModsPackage) {
    TempDir game;
    TempDir settingsFolder;
    testing::writeVardunFolder(game.path());
    testing::writeHvpPackage(settingsFolder.file("mods/MyMod.hvp"), {{"halvren.mod", "title = Mine"}});
    config::Settings settings;
    settings.gamePath.set(game.path());
    // The setting differs from the file name in case alone. It still matches, and the path
    // returned has the spelling on disk, not the one in the setting.
    settings.package.set("mymod.HVP");
    config::SettingsPaths paths{settingsFolder.path(), settingsFolder.file("halvren.cfg")};
    config::CommandLineOptions options;
    EXPECT_EQ(*chooseStartPath(options, settings, paths), settingsFolder.file("mods/MyMod.hvp"));

    // One letter short of the extension, so nothing matches. The start falls back to the game
    // folder with a warning instead of failing.
    settings.package.set("mymod.hv");
    LogCapture log;
    EXPECT_EQ(*chooseStartPath(options, settings, paths), game.path());
    EXPECT_TRUE(log.contains("warning: package mymod.hv: not in the game's or the settings' mods/ folder, the "
                             "original game starts"));
}

TEST_F(StartPathTest, CommandLineFolderIsRememberedWhenPlaying) {
    TempDir game;
    TempDir settingsFolder;
    testing::writeVardunFolder(game.path());
    config::SettingsPaths paths{settingsFolder.path(), settingsFolder.file("halvren.cfg")};
    config::Settings settings;
    config::CommandLineOptions options;
    options.gameFolder = game.path();
    EXPECT_EQ(*chooseStartPath(options, settings, paths), game.path());
    // The folder on the command line was used for this start, yet the settings keep their empty
    // path because `play` was off.
    EXPECT_TRUE(settings.gamePath.empty());  // not playing
    options.play = true;
    EXPECT_EQ(*chooseStartPath(options, settings, paths), game.path());
    EXPECT_EQ(settings.gamePath.str(), game.path());
    // The test itself writes no settings file, so its presence shows that the choice was saved to
    // disk and not just kept in `settings`.
    EXPECT_TRUE(fs::isFile(settingsFolder.file("halvren.cfg")));
}

TEST_F(StartPathTest, VardunFolder) {
    TempDir dir;
    testing::writeVardunFolder(dir.file("vardun"));
    testing::writeProjectFolder(dir.file("project"), "format = hvs");
    // With a `dat` folder of its own the project looks more like a game folder, so a lookup that
    // checked for `dat` alone would wrongly accept it.
    ASSERT_TRUE(fs::createFolders(dir.file("project/dat")));
    config::Settings settings;
    // HALVREN_GAME takes precedence over the setting, as the "/somewhere" case shows, so a value
    // from the machine running the tests must not reach the checks below.
    ScopedEnv noGame("HALVREN_GAME", nullptr);
    settings.gamePath.set(dir.file("vardun"));
    EXPECT_EQ(findVardunFolder(settings), dir.file("vardun"));
    settings.gamePath.set(dir.file("project"));
    EXPECT_FALSE(findVardunFolder(settings));
    settings.gamePath.set(dir.file("vardun/x.hvp"));
    EXPECT_FALSE(findVardunFolder(settings));
    {
        ScopedEnv game("HALVREN_GAME", "/somewhere");
        // The setting still names a package and would give nothing, so this answer can only come
        // from the variable.
        EXPECT_EQ(findVardunFolder(settings), "/somewhere");
    }
    {
        ScopedEnv empty("HALVREN_GAME", "");
        // An empty variable must not be handed back as a folder with an empty name.
        EXPECT_FALSE(findVardunFolder(settings));
    }
}

TEST_F(StartPathTest, VardunDataResetsRulesAndReadsTuning) {
    TempDir game;
    testing::writeVardunFolder(game.path());
    game.write("adjust.kdt", testing::buildTuningFile({"int speed = 4"}));
    // Planted to show that opening a start path replaces the tunables: a merge would bring in
    // `speed` and leave this one standing.
    ASSERT_TRUE(config::setTunable("stale", config::TunableValue::ofInt(1)));
    // Taken before opening, since the later check compares against it. The test asks for an
    // increase and not for a particular step.
    std::uint64_t generation = rules::rulesGeneration();
    auto dat = openStartPath(game.path(), std::nullopt);
    ASSERT_TRUE(dat);
    EXPECT_EQ(*dat, game.file("dat"));
    EXPECT_GT(rules::rulesGeneration(), generation);  // the one program generation moved on
    EXPECT_FALSE(rules::projectMode());
    EXPECT_EQ(config::tunableInt("speed", 0), 4);
    EXPECT_FALSE(config::lookupTunable("stale"));

    // A classic manifest reads like Vardun's folder.
    game.write("halvren.mod", "format = classic\nengine = 0.0\n");
    // The manifest's engine 0.0 is not above the 0.1 this engine reads, so the version check lets
    // it through.
    EXPECT_TRUE(openStartPath(game.path(), std::nullopt));
}

struct StartErrorCase {
    const char* what;
    Error error;
};

TEST_F(StartPathTest, LevelListingHoldsNoHugeDirectory) {
    TempDir game;
    const std::string dat = game.file("dat");
    testing::writeDatArchive(dat + "/port/sprite.dat", {{"background\\port.jpg", "x"}});
    // 2^23 empty records: a 1 GiB sparse archive that names nothing.
    const std::uint32_t count = 1u << 23;
    // The size is a 32-byte header plus 128 bytes for each of the 8,388,608 records, which is 1
    // GiB and 32 bytes. The count in the header therefore agrees with the file's length, and a
    // check of one against the other would not reject it.
    testing::writeSparseFile(dat + "/huge/other.dat", testing::buildDatRaw(count, {}), 32 + 128 * std::uint64_t{count});
    // Starts as an error, so the assertion below passes only if the measured call really assigned
    // a result.
    Result<std::vector<std::string>> archives = Error::Unexpected;
    const std::uint64_t grown = testing::peakMemoryGrowth([&] { archives = listLevelArchives(dat); });
    ASSERT_TRUE(archives);
    EXPECT_EQ(*archives, std::vector<std::string>{"port/sprite.dat"});
    // 256 MiB is a quarter of the directory's size, so reading the directory into memory as a
    // whole would break this limit.
    EXPECT_LT(grown, std::uint64_t{256} << 20);
}

// The head of a package whose scripts all start at offset 0 and overlap,
// with the manifest right after the directory; the rest of the file is a hole.
std::string overlappingPackage(const std::vector<std::pair<std::string, std::uint64_t>>& scripts,
                               const std::string& manifest) {
    // Offset of the first byte after the directory: a 12-byte header, then 50 bytes plus the name
    // for each entry. With the single script "src/big.hvs" that is 12 + 61 + 61 = 134. This must
    // match what buildHvpEntry writes, or the manifest entry points at the wrong bytes.
    std::uint64_t manifestOffset = 12 + 50 + std::string("halvren.mod").size();
    for (const auto& [name, size] : scripts) manifestOffset += 50 + name.size();
    std::string directory;
    for (const auto& [name, size] : scripts) directory += testing::buildHvpEntry({name, 0, size});
    directory += testing::buildHvpEntry({"halvren.mod", manifestOffset, manifest.size()});
    // The count includes the manifest's own entry. The manifest text has to follow the directory
    // directly, because that is where its offset points.
    return testing::buildHvpRaw(static_cast<std::uint32_t>(scripts.size() + 1), directory) + manifest;
}

TEST_F(StartPathTest, PackageStartReadsBoundedBytes) {
    TempDir dir;
    testing::writeVardunFolder(dir.file("vardun"));
    // The package lies in `mods`, so `game` leads to the `vardun` folder made above. The game is
    // there to be found, which leaves the script sizes as the reason for failing.
    const std::string manifest = "format = hvs\ngame = vardun\n";
    constexpr std::uint64_t mib = 1 << 20;
    struct Case {
        const char* what;
        std::uint64_t fileSize;
        std::vector<std::pair<std::string, std::uint64_t>> entries;
        Error error;
    };
    std::vector<std::pair<std::string, std::uint64_t>> many;
    // Together the twenty entries claim 80 MiB, yet each fits inside the 4 MiB file. Comparing
    // entries with the file size would accept them; their sizes have to be added up.
    for (int k = 0; k < 20; ++k) many.push_back({"src/s" + std::to_string(k) + ".hvs", 4 * mib});
    const Case cases[] = {
        {"one 64 MiB script", 64 * mib, {{"src/big.hvs", 64 * mib}}, Error::FileTooBig},
        {"twenty overlapping 4 MiB scripts", 4 * mib, many, Error::FileTooBig},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("mods/hostile.hvp");
        testing::writeSparseFile(path, overlappingPackage(c.entries, manifest), c.fileSize);
        Result<std::string> opened = Error::Unexpected;
        const std::uint64_t grown = testing::peakMemoryGrowth([&] { opened = openStartPath(path, std::nullopt); });
        ASSERT_FALSE(opened) << c.what;
        EXPECT_EQ(opened.error(), c.error) << c.what;
        EXPECT_LT(grown, 96 * mib) << c.what;  // the scripts limit, and no more
    }

    // The manifest entry itself is held to the manifest limit.
    std::string directory = testing::buildHvpEntry({"halvren.mod", 0, 65536});
    const std::string path = dir.file("mods/bigmanifest.hvp");
    // The entry starts at offset 0 and ends exactly at the end of the file, so it is in bounds and
    // is refused for its size: 65536 bytes is already over the manifest limit.
    testing::writeSparseFile(path, testing::buildHvpRaw(1, directory), 65536);
    auto opened = openStartPath(path, std::nullopt);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), Error::FileTooBig);
}

// Links that lead out of the walked folder or back into it: `out` to a folder
// beside it, `up` to the walked folder itself, `top` to the root of the disk.
void linkOutAndBack(const TempDir& dir, const std::string& walked, const std::string& inner) {
    // `inner` must already exist, as two links are created inside it and these calls throw on
    // failure. A walk that followed `up` would come back to where it began, and one that followed
    // `top` would wander over the disk.
    std::filesystem::create_symlink(dir.file("beside"), dir.file(walked + "/out"));
    std::filesystem::create_symlink(dir.file(walked), dir.file(inner + "/up"));
    std::filesystem::create_symlink("/", dir.file(inner + "/top"));
}

TEST_F(StartPathTest, FolderWalksFollowNoLinkOutOrBack) {
    TempDir dir;
    testing::writeDatArchive(dir.file("dat/port/sprite.dat"), {{"background\\port.jpg", "x"}});
    // A valid archive, so it would appear as "out/far/sprite.dat" if the link were followed.
    testing::writeDatArchive(dir.file("beside/far/sprite.dat"), {{"background\\far.jpg", "x"}});
    linkOutAndBack(dir, "dat", "dat/port");
    // Following this link would list the one archive a second time as "same/sprite.dat".
    std::filesystem::create_symlink(dir.file("dat/port"), dir.file("dat/same"));  // inside, but walked already
    auto archives = listLevelArchives(dir.file("dat"));
    ASSERT_TRUE(archives);
    EXPECT_EQ(*archives, std::vector<std::string>{"port/sprite.dat"});

    TempDir project;
    testing::writeVardunFolder(project.file("vardun"));
    testing::writeProjectFolder(project.file("p"), "format = hvs\n");
    project.write("p/src/scenes/a.hvs", "a");
    project.write("beside/stolen.hvs", "x");
    linkOutAndBack(project, "p/src", "p/src/scenes");
    auto dat = openStartPath(project.file("p"), project.file("vardun"));
    ASSERT_TRUE(dat) << errorName(dat.error());
    std::vector<std::string> paths;
    for (const auto& source : rules::loadedProject()->sources) paths.push_back(source.path);
    // The script behind `out` must be missing here. "main.hvs" comes from writeProjectFolder, and
    // paths are relative to the project's `src`.
    EXPECT_EQ(paths, (std::vector<std::string>{"main.hvs", "scenes/a.hvs"}));
}

TEST_F(StartPathTest, StartErrors) {
    TempDir dir;
    ASSERT_TRUE(fs::createFolders(dir.file("nodat")));
    dir.write("datfile/dat", "x");
    testing::writeProjectFolder(dir.file("newer"), "format = hvs\nengine = 0.2\n");
    // There is no `dat` folder here, yet the expected error is EngineTooNew and not FileNotFound:
    // the version is judged before the data is looked for.
    dir.write("newerclassic/halvren.mod", "engine = 1.0\n");
    // Neither the manifest nor the call names a Vardun folder, which gives NoGame.
    testing::writeProjectFolder(dir.file("project"), "format = hvs\n");
    testing::writeHvpPackage(dir.file("mods/nomanifest.hvp"), {{"src/main.hvs", "x"}});
    // Four bytes end inside the 12-byte header, so the package is bad, whereas a path with no file
    // behind it gives FileNotFound.
    dir.write("mods/broken.hvp", "HVP1");
    const std::pair<std::string, Error> cases[] = {
        {dir.file("missing"), Error::FileNotFound},
        {dir.file("nodat"), Error::FileNotFound},
        {dir.file("datfile"), Error::NotDir},
        {dir.file("newer"), Error::EngineTooNew},
        {dir.file("newerclassic"), Error::EngineTooNew},
        {dir.file("project"), Error::NoGame},
        {dir.file("mods/nomanifest.hvp"), Error::BadPackage},
        {dir.file("mods/broken.hvp"), Error::BadPackage},
        {dir.file("mods/missing.hvp"), Error::FileNotFound},
    };
    for (const auto& [path, error] : cases) {
        auto opened = openStartPath(path, std::nullopt);
        ASSERT_FALSE(opened) << path;
        EXPECT_EQ(opened.error(), error) << path;
    }
}

TEST_F(StartPathTest, StartErrorMessages) {
    TempDir dir;
    testing::writeProjectFolder(dir.file("quest"), "format = hvs\ngame = /opt/vardun\n");
    testing::writeProjectFolder(dir.file("newer"), "format = hvs\nengine = 0.2\n");
    {
        LogCapture log;
        // The error comes back unchanged; the call just adds an explanation to the log. The
        // trailing slash must not cost the project its name, which is still "quest".
        EXPECT_EQ(handleStartError(Error::NoGame, dir.file("quest") + "/", std::nullopt, false), Error::NoGame);
        // The expected text is built with the same language choice as the logged one, so the check
        // holds on an English or a Russian system.
        EXPECT_TRUE(log.contains(missingVardunMessage("quest", "/opt/vardun", prefersRussian())));
    }
    {
        // The folder start-up settled names Vardun, not the manifest.
        LogCapture log;
        EXPECT_EQ(handleStartError(Error::NoGame, dir.file("quest"), std::string("/settled/vardun"), false), Error::NoGame);
        EXPECT_TRUE(log.contains(missingVardunMessage("quest", "/settled/vardun", prefersRussian())));
    }
    {
        // Not a project: the error was not about Vardun, and nothing is said.
        LogCapture log;
        EXPECT_EQ(handleStartError(Error::FileNotFound, dir.file("missing"), std::nullopt, false), Error::FileNotFound);
        EXPECT_EQ(log.text(), "");
    }
    {
        LogCapture log;
        EXPECT_EQ(handleStartError(Error::EngineTooNew, dir.file("newer"), std::nullopt, false), Error::EngineTooNew);
        EXPECT_TRUE(log.contains("error: This game folder is an Halvren project that needs Halvren 0.2 or newer (this "
                                 "one reads 0.1). Update Halvren to play it."));
    }
    EXPECT_EQ(handleStartError(Error::BadPackage, dir.file("quest"), std::nullopt, false), Error::BadPackage);
}

TEST_F(StartPathTest, MessageTexts) {
    EXPECT_EQ(missingVardunMessage("quest", "/opt/vardun", false),
              "quest needs the installed Vardun, which is not in \"/opt/vardun\". Choose your Vardun folder in the "
              "launcher (hold Shift when starting Halvren) or set HALVREN_GAME to it.");
    // A folder name of 1000 characters does not fit the message, which then falls back to a
    // shorter text naming neither project nor folder. The fallback exists in both languages.
    EXPECT_EQ(missingVardunMessage("quest", std::string(1000, 'f'), false),
              "This Halvren game needs the installed Vardun: choose its folder in the launcher.");
    EXPECT_EQ(missingVardunMessage("quest", std::string(1000, 'f'), true),
              "Для этой игры Halvren нужна установленная Vardun: укажите её папку в окне запуска.");
    // 65535 is the largest 16-bit number, so both versions are at five digits here. The limit of
    // 400 counts bytes, not characters.
    EXPECT_EQ(newerEngineMessage(65535, 65535).size() <= 400, true);
}

TEST_F(StartPathTest, ProjectFolderLoads) {
    TempDir dir;
    testing::writeVardunFolder(dir.file("vardun"));
    testing::writeProjectFolder(dir.file("project"), "format = hvs\ntitle = Quest\n");
    dir.write("project/src/scenes/intro.HVS", "scene");
    // Scripts under `src/assets` are not loaded as rules. With the text file skipped as well, two
    // sources remain, and the upper-case extension of intro.HVS does not exclude it.
    dir.write("project/src/assets/skip.hvs", "asset");
    dir.write("project/src/b/notes.txt", "not a script");
    std::uint64_t generation = rules::rulesGeneration();
    auto dat = openStartPath(dir.file("project"), dir.file("vardun"));
    ASSERT_TRUE(dat) << errorName(dat.error());
    // A project plays on the installed game's data, so the folder returned is Vardun's `dat` and
    // not one inside the project.
    EXPECT_EQ(*dat, dir.file("vardun/dat"));
    EXPECT_GT(rules::rulesGeneration(), generation);
    EXPECT_TRUE(rules::projectMode());
    const rules::LoadedProject* project = rules::loadedProject();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->description.manifest.title, "Quest");
    EXPECT_EQ(project->description.srcFolder, dir.file("project/src"));
    EXPECT_EQ(project->description.assetsFolder, dir.file("project/src/assets"));
    ASSERT_EQ(project->sources.size(), 2u);
    EXPECT_EQ(project->sources[0].path, "main.hvs");
    EXPECT_EQ(project->sources[1].path, "scenes/intro.HVS");
}

TEST_F(StartPathTest, PackageLoadsWithRelativeGamePath) {
    TempDir dir;
    testing::writeVardunFolder(dir.file("vardun"));
    // The package lies in <project>/mods; `game` is relative to <project>.
    testing::writeHvpPackage(dir.file("mods/quest.hvp"), {{"src/z.hvs", "z"},
                                                          {"halvren.mod", "format = hvs\ngame = vardun\n"},
                                                          {"src/assets/a.hvs", "asset"},
                                                          {"src/a.hvs", testing::requiredProjectRows()},
                                                          {"other/x.hvs", "x"}});
    auto dat = openStartPath(dir.file("mods/quest.hvp"), std::nullopt);
    ASSERT_TRUE(dat) << errorName(dat.error());
    EXPECT_EQ(fs::isFolder(*dat), true);
    const rules::LoadedProject* project = rules::loadedProject();
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(project->description.isPackage);
    ASSERT_EQ(project->sources.size(), 2u);
    EXPECT_EQ(project->sources[0].path, "z.hvs");  // directory order
    EXPECT_EQ(project->sources[1].path, "a.hvs");

    // This package holds no scripts at all, yet the version is what gets reported.
    testing::writeHvpPackage(dir.file("mods/newer.hvp"), {{"halvren.mod", "format = hvs\ngame = vardun\nengine = 0.2"}});
    auto newer = openStartPath(dir.file("mods/newer.hvp"), std::nullopt);
    ASSERT_FALSE(newer);
    EXPECT_EQ(newer.error(), Error::EngineTooNew);
}

TEST_F(StartPathTest, LevelsOpenFromTheProjectOnlyWhileOneIsLoaded) {
    TempDir dir;
    testing::writeVardunFolder(dir.file("vardun"));
    testing::writeHvpPackage(dir.file("mods/quest.hvp"),
                             {{"halvren.mod", "format = hvs\ngame = vardun\n"},
                              {"src/a.hvs", "level town { }\n"},
                              {"src/game.hvs", testing::requiredProjectRows()}});
    auto dat = openStartPath(dir.file("mods/quest.hvp"), std::nullopt);
    ASSERT_TRUE(dat) << errorName(dat.error());
    auto townOpened = data::openClassicDataSource(*dat, "town");
    ASSERT_TRUE(townOpened) << errorName(townOpened.error());
    data::DataSource town = *townOpened;
    EXPECT_EQ(town.qualifiedName, "level town");
    // The source is released by hand through its own function and state. This happens before the
    // next openStartPath replaces the project it came from.
    town.release(town.state);

    // Opening a plain game folder closes the project, so "town" is now looked up among Vardun's
    // folders. The two errors excluded below belong to a lookup in a project.
    auto vardun = openStartPath(dir.file("vardun"), std::nullopt);
    ASSERT_TRUE(vardun);
    Result<data::DataSource> again = data::openClassicDataSource(*vardun, "town");
    ASSERT_FALSE(again);  // Vardun has no such level folder
    EXPECT_NE(again.error(), Error::NoSuchLevel);
    EXPECT_NE(again.error(), Error::NoProject);
}

TEST_F(StartPathTest, ModsFolders) {
    TempDir dir;
    ASSERT_TRUE(fs::createFolders(dir.file("game/mods")));
    ASSERT_TRUE(fs::createFolders(dir.file("settings/mods")));
    ASSERT_TRUE(fs::createFolders(dir.file("game/packs")));
    config::SettingsPaths paths{dir.file("settings"), dir.file("settings/halvren.cfg")};
    {
        ScopedEnv mods("HALVREN_MODS", nullptr);
        openModsFolders(dir.file("game"), paths);
        EXPECT_EQ(data::modsFolders().game, dir.file("game/mods"));
        EXPECT_EQ(data::modsFolders().user, dir.file("settings/mods"));
        // A package in <game>/packs: the game's mods folder is <game>/mods.
        openModsFolders(dir.file("game/packs/p.hvp"), paths);
        EXPECT_TRUE(data::modsFolders().game);
        // Both entries were set a moment ago, so this also shows that folders which cannot be
        // found are cleared and not carried over.
        openModsFolders(dir.file("nothing"), config::SettingsPaths{});
        EXPECT_FALSE(data::modsFolders().game);
        EXPECT_FALSE(data::modsFolders().user);
    }
    // A HALVREN_MODS folder that does not exist leaves the user entry empty. There is no return to
    // the settings' `mods`, although that one exists.
    ScopedEnv mods("HALVREN_MODS", dir.file("missing").c_str());
    openModsFolders(dir.file("game"), paths);
    EXPECT_FALSE(data::modsFolders().user);
}

}  // namespace
}  // namespace halvren::app
