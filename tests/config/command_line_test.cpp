/*
 * Checks how command line arguments turn into options or into an error. Each test passes its
 * arguments through parse(), which adds the program name, and then reads either the option fields
 * or the error code from the result. The cases cover plain arguments, value syntaxes, number
 * limits, options that need each other and the cap on console commands.
 */
#include "app/config/command_line.h"

#include <gtest/gtest.h>

#include "base/log.h"

namespace halvren::config {
namespace {

// The list is taken by value, so the insert changes only this copy. The program name goes first
// and is not counted as a plain argument: parse({}) leaves gameFolder empty.
Result<CommandLineOptions> parse(std::vector<std::string> args) {
    args.insert(args.begin(), "halvren");
    return parseCommandLine(args);
}

TEST(CommandLine, NoArgumentsPlaysWithDefaults) {
    auto o = parse({});
    ASSERT_TRUE(o.ok());
    EXPECT_TRUE(o->play);
    EXPECT_EQ(o->gameFolder, "");
    EXPECT_EQ(o->windowWidth, 1280);
    EXPECT_EQ(o->windowHeight, 960);
    EXPECT_TRUE(o->layerCache);
    EXPECT_FLOAT_EQ(o->modelScale, 1.0f);
    // Unset differs from zero here: "--fps 0" gives a value that is present and equal to 0.
    EXPECT_FALSE(o->loadSlot.has_value());
    EXPECT_FALSE(o->fps.has_value());
    EXPECT_EQ(o->launcherTab, LauncherTab::play);
}

TEST(CommandLine, PlainArgumentsAndGameDir) {
    struct Case {
        std::vector<std::string> args;
        std::string gameFolder;
        std::string archive;
    };
    // The first plain argument is the folder and later ones replace the archive, so "a.dat" gives
    // way to "b.dat". A folder from --game-dir does not use up that first place, hence "d2"
    // replaces "d1". An unknown option, or --time with no value after it, counts as plain.
    const Case cases[] = {
        {{"dir1", "a.dat", "b.dat"}, "dir1", "b.dat"},
        {{"--archive", "x.dat", "dir", "y.dat"}, "dir", "y.dat"},
        {{"--game-dir", "d1", "d2"}, "d2", ""},
        {{"--game-dir", "d1"}, "d1", ""},
        {{"dir", "--time"}, "dir", "--time"},
        {{"--foo", "x"}, "--foo", "x"},
    };
    for (const Case& c : cases) {
        auto o = parse(c.args);
        ASSERT_TRUE(o.ok());
        EXPECT_EQ(o->gameFolder, c.gameFolder);
        EXPECT_EQ(o->archive, c.archive);
        EXPECT_FALSE(o->play);  // only a start without arguments plays
    }
}

TEST(CommandLine, Errors) {
    struct Case {
        std::vector<std::string> args;
        Error error;
    };
    // Numbers fail in two ways: 4 is over the limit for --walk, while 3 fits but is still refused,
    // though --walk-layer accepts it. A negative --image is an overflow, not a bad character, and
    // 4294967296 is one more than 32 unsigned bits hold.
    const Case cases[] = {
        {{"dir", "--shot"}, Error::BadArgs},
        {{"--walk", "3"}, Error::BadArgs},
        {{"--walk", "4"}, Error::Overflow},
        {{"--walk-layer", "4"}, Error::Overflow},
        {{"--load-slot", "0"}, Error::BadArgs},
        {{"--upscale", "XBR"}, Error::BadArgs},
        {{"--launcher-tab", "home"}, Error::BadArgs},
        {{"--image", "abc"}, Error::InvalidCharacter},
        {{"--image", "-1"}, Error::Overflow},
        {{"--frames", "4294967296"}, Error::Overflow},
        {{"--hires", ""}, Error::InvalidCharacter},
        {{"--model-scale", "big"}, Error::InvalidCharacter},
        {{"--window", "800,x"}, Error::InvalidCharacter},
        {{"--frames", "2"}, Error::BadArgs},
    };
    for (const Case& c : cases) {
        // Reads two entries, so every case needs at least two arguments.
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        auto o = parse(c.args);
        ASSERT_FALSE(o.ok());
        EXPECT_EQ(o.error(), c.error);
    }
}

TEST(CommandLine, FramesWithoutFolderReports) {
    // Must exist before parse() runs in order to catch the message. Zero frames need no folder, so
    // the last call succeeds.
    LogCapture capture;
    auto o = parse({"--frames", "3"});
    ASSERT_FALSE(o.ok());
    EXPECT_TRUE(capture.contains("error: --frames N needs --frames-dir DIR\n"));
    EXPECT_TRUE(parse({"--frames", "0"}).ok());
}

TEST(CommandLine, ValueSyntaxes) {
    // A single number sets the width and leaves the height at its default of 960. A third number,
    // as in "800,600,9", is accepted without an error.
    auto o = parse({"--window", "800"});
    EXPECT_EQ(o->windowWidth, 800);
    EXPECT_EQ(o->windowHeight, 960);
    o = parse({"--window", "800,600,9"});
    EXPECT_EQ(o->windowHeight, 600);
    o = parse({"--scroll", "12.5"});
    EXPECT_FLOAT_EQ(o->scrollX, 12.5f);
    EXPECT_FLOAT_EQ(o->scrollY, 0.0f);
    o = parse({"--scroll", "1,-2.5"});
    EXPECT_FLOAT_EQ(o->scrollY, -2.5f);
    // A leading plus and underscores between digits are allowed. Both --time and --time-ms fill
    // timeMs.
    o = parse({"--time", "+1_500"});
    EXPECT_EQ(o->timeMs, 1500u);
    o = parse({"--time-ms", "20"});
    EXPECT_EQ(o->timeMs, 20u);
    o = parse({"--fps", "0"});
    ASSERT_TRUE(o->fps.has_value());
    EXPECT_EQ(*o->fps, 0u);
    o = parse({"--walk-layer", "3"});
    EXPECT_EQ(o->walkLayer, 3);
    o = parse({"--upscale", "off", "--launcher-tab", "advanced", "--no-layer-cache", "--load-slot", "2"});
    EXPECT_EQ(*o->upscale, UpscaleMode::off);
    EXPECT_EQ(o->launcherTab, LauncherTab::advanced);
    EXPECT_FALSE(o->layerCache);
    EXPECT_EQ(*o->loadSlot, 2u);
    o = parse({"--frames", "5", "--frames-dir", "out", "--shot", "s.png", "--quit-after", "9"});
    EXPECT_EQ(o->frames, 5u);
    EXPECT_EQ(o->framesFolder, "out");
    EXPECT_EQ(o->shotPath, "s.png");
    EXPECT_EQ(*o->quitAfterSeconds, 9u);
}

TEST(CommandLine, ConsoleCommands) {
    std::vector<std::string> args;
    // Two commands more than the 24 that can run: cmd23 is the last one kept, and cmd24 and cmd25
    // are dropped but still consumed with their option.
    for (int i = 0; i < 26; ++i) {
        args.push_back("--console");
        args.push_back("cmd" + std::to_string(i));
    }
    auto o = parse(args);
    ASSERT_TRUE(o.ok());
    EXPECT_EQ(o->consoleCommandsToRun(), 24u);
    EXPECT_EQ(o->consoleCommands[23], "cmd23");
    EXPECT_EQ(o->gameFolder, "");  // all 52 arguments used up

    // The count starts at 3, so the next command lands at index 3 and raises it to 4, leaving the
    // earlier entries empty.
    o = parse({"--n-console", "3", "--console", "x"});
    EXPECT_EQ(o->consoleCount, 4u);
    EXPECT_EQ(o->consoleCommands[3], "x");
    EXPECT_EQ(o->consoleCommands[0], "");

    // A count set directly is also held to 24 when asking how many commands to run.
    o = parse({"--n-console", "99"});
    EXPECT_EQ(o->consoleCommandsToRun(), 24u);
}

}  // namespace
}  // namespace halvren::config
