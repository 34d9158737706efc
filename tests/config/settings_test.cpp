/*
 * Checks the settings first as text and paths inside the test process, then through whole runs of
 * the program in a private application data folder. The text cases compare parsed values with the
 * defaults that a bad line leaves in place. The runs place files before a start and look
 * afterwards at halvren.cfg, the older game_path file and the error output. Between them they pin
 * when a start may write: a complete file keeps its bytes, an incomplete one is rebuilt from the
 * template, and one that could not be read stays as it is.
 */
#include "app/config/settings.h"

#include <gtest/gtest.h>

#include "support/isolated_run.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace halvren::config {
namespace {

using testing::runHalvren;
using testing::TempDir;

// The overrides go in front of the fixed block. Where a key repeats, the later line wins, so a
// readable value in the block replaces the one passed in.
std::string allKeys(std::string_view overrides = "") {
    return std::string(overrides) +
           "scaling = integer\nhires = 1\nupscale = xbr\nfullscreen = 0\ndebug = 0\nlog = warn\n"
           "fps_limit = 60\nfps_background = 15\npause_background = 1\nconsole = 0\nlauncher = 1\n"
           "game_path = \npackage = \n";
}

TEST(SettingsText, ValuesAndKeptFields) {
    struct Case {
        const char* text;
        ScalingMode scaling;
        bool hires;
        std::uint32_t fps;
    };
    // Keys must match in case, while spaces, tabs and a trailing carriage return around key and
    // value are dropped. An unknown word such as stretched keeps the default integer, but
    // adaptive-wide is read as adaptive. Of two fps_limit lines the last one holds, here 30.
    const Case cases[] = {
        {"scaling = sharp", ScalingMode::sharp, true, 60},
        {"scaling = adaptive-wide", ScalingMode::adaptive, true, 60},
        {"scaling = stretched", ScalingMode::integer, true, 60},
        {"scaling = adaptive", ScalingMode::adaptive, true, 60},
        {"Scaling = sharp", ScalingMode::integer, true, 60},
        {"  \tscaling\t=\tstretch-blur \r", ScalingMode::stretchBlur, true, 60},
        {"hires = ON", ScalingMode::integer, true, 60},
        {"hires = off", ScalingMode::integer, false, 60},
        {"hires = 2", ScalingMode::integer, true, 60},
        {"fps_limit = fast", ScalingMode::integer, true, 60},
        {"fps_limit = 144\nfps_limit = 30", ScalingMode::integer, true, 30},
        {"# scaling = sharp", ScalingMode::integer, true, 60},
        {"scaling sharp", ScalingMode::integer, true, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Settings s = parseSettingsText(c.text, nullptr);
        EXPECT_EQ(s.scaling, c.scaling);
        EXPECT_EQ(s.hires, c.hires);
        EXPECT_EQ(s.fpsLimit, c.fps);
    }
}

TEST(SettingsText, PathsAreTakenByteForByte) {
    // The value runs to the end of the line: a # after the start does not begin a comment, and
    // quotes stay part of the path.
    Settings s = parseSettingsText("game_path = C:\\Games\\Vardun # my copy\npackage = \"x.hvp\"", nullptr);
    EXPECT_EQ(s.gamePath.str(), "C:\\Games\\Vardun # my copy");
    EXPECT_EQ(s.package.str(), "\"x.hvp\"");

    LogCapture capture;
    // One byte over the limit drops the whole path instead of cutting it, since a shortened path
    // would name some other place. The warning quotes just the first 64 bytes.
    std::string longPath(1025, 'p');
    s = parseSettingsText("game_path = " + longPath, nullptr);
    EXPECT_TRUE(s.gamePath.empty());
    EXPECT_TRUE(capture.contains("warning: path longer than 1024 bytes ignored: " + std::string(64, 'p') + "...\n"));
}

TEST(SettingsText, KeyPresenceCountsUnparsedValues) {
    bool complete = false;
    parseSettingsText(allKeys("fps_limit = fast\n"), &complete);
    EXPECT_TRUE(complete);
    // The flag is still true from the parse above, so this also shows that the parser writes false
    // itself and does not merely leave the flag alone.
    parseSettingsText("log = info\n", &complete);
    EXPECT_FALSE(complete);
}

TEST(SettingsText, TemplateShapeAndRoundTrip) {
    Settings s;
    s.scaling = ScalingMode::stretchBlur;
    s.hires = false;
    s.upscale = UpscaleMode::off;
    s.log = LogLevel::none;
    s.fpsLimit = 0;
    s.fpsBackground = 7;
    s.console = true;
    s.launcher = false;
    ASSERT_TRUE(s.gamePath.set("/games/vardun"));
    ASSERT_TRUE(s.package.set("Mod.hvp"));
    std::string text = formatSettingsText(s);

    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // This has to stop the test: with npos, end + 1 wraps to 0 and the loop would start over
        // forever.
        ASSERT_NE(end, std::string::npos) << "every line ends with a line feed";
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    // The indexes below count from zero through the comment lines of the template too, so adding
    // or removing one line there shifts every later index.
    ASSERT_EQ(lines.size(), 56u);
    EXPECT_EQ(lines[0], "# Halvren port settings (not in the original). Applied at startup;");
    EXPECT_EQ(lines[3], "# Scaling of the 640×480 frame:");
    EXPECT_EQ(lines[13], "scaling = stretch-blur");
    EXPECT_EQ(lines[16], "hires = 0");
    EXPECT_EQ(lines[29], "log = none");
    EXPECT_EQ(lines[33], "fps_limit = 0");
    EXPECT_EQ(lines[51], "game_path = /games/vardun");
    EXPECT_EQ(lines[55], "package = Mod.hvp");
    EXPECT_EQ(text.find('\r'), std::string::npos);

    bool complete = false;
    Settings back = parseSettingsText(text, &complete);
    EXPECT_TRUE(complete);
    // Comparing the two texts compares all the written fields at once, including those not checked
    // by line above.
    EXPECT_EQ(formatSettingsText(back), text);
}

TEST(SettingsText, BoolWords) {
    EXPECT_EQ(parseBoolSetting("TRUE"), true);
    EXPECT_EQ(parseBoolSetting("Off"), false);
    // An empty result differs from false: it lets the parser keep the earlier value, as the line
    // "hires = 2" does.
    EXPECT_EQ(parseBoolSetting("2"), std::nullopt);
    EXPECT_EQ(parseBoolSetting("yes"), std::nullopt);
}

TEST(SettingsPaths, BuffersAndMissingAppData) {
    EXPECT_FALSE(settingsPathsFor(std::nullopt).folder.has_value());
    auto paths = settingsPathsFor(std::string("/x"));
    EXPECT_EQ(*paths.folder, "/x/Halvren");
    EXPECT_EQ(*paths.file, "/x/Halvren/halvren.cfg");
    // "/Halvren" adds 8 bytes, so 504 gives a folder of exactly 512. The file path is 12 bytes
    // longer still and is accepted, so the limit applies to the folder.
    EXPECT_TRUE(settingsPathsFor(std::string(504, 'a')).file.has_value());  // 512 bytes fit
    EXPECT_FALSE(settingsPathsFor(std::string(505, 'a')).folder.has_value());
}

// --- the settings file as the program treats it -----------------------------

struct SettingsRun : testing::IsolatedRun {
    std::string cfg() const { return appData.read("Halvren/halvren.cfg"); }
    // The default argument names a folder that does not exist. With no argument at all the
    // launcher window would open and the run would wait there.
    testing::ProgramRun run(std::vector<std::string> args = {"/no/such/game"}) const { return IsolatedRun::run(args); }
};

TEST(SettingsFile, FirstStartWritesDefaults) {
    SettingsRun r;
    r.run();
    EXPECT_EQ(r.cfg(), formatSettingsText(Settings{}));
    // The temporary file must not outlive a successful save.
    EXPECT_FALSE(r.appData.exists("Halvren/halvren.cfg.tmp"));
}

TEST(SettingsFile, IncompleteFileIsCompleted) {
    SettingsRun r;
    // Most keys are absent, so the start writes the template anew. The log value is carried over,
    // but the comment and the unknown key extra are lost.
    r.appData.write("Halvren/halvren.cfg", "# mine\nlog = info\nextra = 1\n");
    r.run();
    Settings expected;
    expected.log = LogLevel::info;
    EXPECT_EQ(r.cfg(), formatSettingsText(expected));
}

TEST(SettingsFile, CompleteOrOversizedFileIsLeftAlone) {
    SettingsRun r;
    // All keys are present, so nothing is rewritten, and the comment and the unreadable fps_limit
    // line both survive.
    std::string complete = "# keep me\n" + allKeys("fps_limit = fast\n");
    r.appData.write("Halvren/halvren.cfg", complete);
    r.run();
    EXPECT_EQ(r.cfg(), complete);

    std::string huge = allKeys() + "#" + std::string(70000, 'x') + "\n";
    // The result has 11 + 70,000 = 70,011 bytes.
    huge = "log = info\n" + huge.substr(0, 70000);
    r.appData.write("Halvren/halvren.cfg", huge);
    r.run();
    EXPECT_EQ(r.cfg(), huge);
}

TEST(SettingsFile, OldGamePathFileIsTakenOver) {
    SettingsRun r;
    r.appData.write("Halvren/game_path", "  /games/vardun \r\n");
    r.run();
    EXPECT_FALSE(r.appData.exists("Halvren/game_path"));
    // The line feed at the front of the searched text ties the match to a whole line. The spaces
    // and the carriage return of the old file must be gone.
    EXPECT_NE(r.cfg().find("\ngame_path = /games/vardun\n"), std::string::npos);
}

TEST(SettingsFile, OldGamePathFileStaysWhenTheSettingsCannotBeWritten) {
    SettingsRun r;
    r.appData.write("Halvren/game_path", "/games/vardun\n");
    r.appData.write("Halvren/halvren.cfg.tmp/blocker", "");  // a folder where the temporary file goes
    auto run = r.run();
    // The old file is still the one place that holds the path, so it may go only after the
    // settings are saved.
    EXPECT_TRUE(r.appData.exists("Halvren/game_path"));
    EXPECT_NE(run.stderrText.find("halvren.cfg: not saved: IsDir"), std::string::npos) << run.stderrText;
}

TEST(SettingsFile, UnreadableFileIsNeverWrittenOver) {
    // Each start would write: an old game_path file waits to be taken over.
    std::string huge = allKeys() + "game_path = /games/mine\nfps_limit = 24\n";
    // The two taken off are the # and the line feed, which brings the file to exactly 70,000
    // bytes.
    huge += "#" + std::string(70000 - huge.size() - 2, 'x') + "\n";
    struct Case {
        const char* what;
        const char* error;
        bool folder;
    };
    for (const Case& c : {Case{"70,000 bytes", "FileTooBig", false}, Case{"a folder", "IsDir", true}}) {
        SettingsRun r;
        if (c.folder) {
            r.appData.write("Halvren/halvren.cfg/inside", "");
        } else {
            r.appData.write("Halvren/halvren.cfg", huge);
        }
        r.appData.write("Halvren/game_path", "/games/old\n");
        auto run = r.run();
        EXPECT_NE(run.stderrText.find("warning: " + r.appData.file("Halvren/halvren.cfg") + ": not read: " + c.error),
                  std::string::npos)
            << c.what << ": " << run.stderrText;
        if (c.folder) {
            EXPECT_TRUE(r.appData.exists("Halvren/halvren.cfg/inside")) << c.what;
        } else {
            // A parse that fell back to defaults and then saved would lose the user's game_path
            // and fps_limit here.
            EXPECT_EQ(r.cfg(), huge) << c.what;
        }
        EXPECT_TRUE(r.appData.exists("Halvren/game_path")) << c.what;
        EXPECT_FALSE(r.appData.exists("Halvren/halvren.cfg.tmp")) << c.what;
    }
}

TEST(SettingsFile, AWriteAnswersWhyNothingWasSaved) {
    TempDir dir;
    const std::string folder = dir.file("Halvren");
    const std::string file = folder + "/halvren.cfg";
    dir.write("Halvren/halvren.cfg", "kept");
    dir.write("Halvren/halvren.cfg.tmp/blocker", "");
    struct Case {
        const char* what;
        SettingsPaths paths;
        const char* error;
        // Tells whether the failure is also logged. Just the attempt that reaches the disk warns;
        // the other three answer through the returned status alone.
        bool warned;
    };
    // The last member of the paths marks a settings file that could not be read. The write then
    // answers AccessDenied without trying, although both paths are usable.
    const Case cases[] = {
        {"no folder", {std::nullopt, file, false}, "NotFound", false},
        {"no file path", {folder, std::nullopt, false}, "NotFound", false},
        {"a file that could not be read", {folder, file, true}, "AccessDenied", false},
        {"a folder where the temporary file goes", {folder, file, false}, "IsDir", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A capture for each case keeps a warning of one case from satisfying the next.
        LogCapture log;
        Status written = writeSettingsFile(Settings{}, c.paths);
        ASSERT_FALSE(written);
        EXPECT_EQ(errorName(written.error()), c.error);
        EXPECT_EQ(log.contains(file + ": not saved: " + c.error), c.warned) << log.text();
        EXPECT_EQ(dir.read("Halvren/halvren.cfg"), "kept");
    }
}

TEST(SettingsFile, OldGamePathFileLeftBesideAGamePathIsRemoved) {
    // A run that ended right after saving the taken-over path.
    SettingsRun r;
    // The block holds an empty game_path and the added line comes later, so the path counts as
    // set. The start then has nothing to save and just removes the old file.
    const std::string cfg = allKeys() + "game_path = /games/vardun\n";
    r.appData.write("Halvren/halvren.cfg", cfg);
    r.appData.write("Halvren/game_path", "/games/vardun\n");
    r.run();
    EXPECT_FALSE(r.appData.exists("Halvren/game_path"));
    EXPECT_EQ(r.cfg(), cfg);
}

TEST(SettingsFile, NoGameFolderGivesUsage) {
    SettingsRun r;
    r.appData.write("Halvren/halvren.cfg", allKeys());
    // Without any argument the launcher window opens instead and waits.
    testing::ProgramOptions waiting = r.options;
    // The launcher never ends by itself here, so the run is cut off after three seconds and
    // reports -1.
    waiting.timeoutSeconds = 3;
    EXPECT_EQ(testing::runHalvren({}, waiting).exitCode, -1);
    // An argument that names no folder never shows it.
    auto run = r.run({"--play"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.stderrText.find("error: usage: halvren-viewer <game-dir>"), std::string::npos);
    EXPECT_NE(run.stderrText.find("error: game directory not set: pass it as the first argument or set game_path in " +
                                  r.appData.path() + "/Halvren/halvren.cfg\n"),
              std::string::npos);
    // The name of the error comes last, after the lines that explain it.
    EXPECT_TRUE(run.stderrText.ends_with("error: Usage\n")) << run.stderrText;
}

TEST(SettingsFile, BadOptionExitsWithItsName) {
    SettingsRun r;
    auto run = r.run({"dir", "--shot"});
    EXPECT_EQ(run.exitCode, 1);
    // The whole error output is compared, so a usage text or a settings warning before the error
    // would fail this.
    EXPECT_EQ(run.stderrText, "error: BadArgs\n");
    run = r.run({"--frames", "2"});
    EXPECT_EQ(run.stderrText, "error: --frames N needs --frames-dir DIR\nerror: BadArgs\n");
    run = r.run({"--image", "x"});
    EXPECT_EQ(run.stderrText, "error: InvalidCharacter\n");
}

}  // namespace
}  // namespace halvren::config
