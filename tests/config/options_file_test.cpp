/*
 * Checks the player options as text and then as a file. Each text case starts from default values,
 * so a field still at its default shows that a line was not taken. The file cases write
 * options.cfg into a saves folder and read it back into a fresh set of values. The folder travels
 * as an optional, and an empty one passes through reading and writing without a warning.
 */
#include "app/config/options_file.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "support/temp_dir.h"

namespace halvren::config {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

TEST(OptionsText, LinesAndTheirValues) {
    struct Case {
        const char* text;
        float sfx;
        bool shadows;
        float gamma;
    };
    // The later of two sfx lines wins, and gamma 1000 stops at 400. A tab does not separate name
    // from number, and a carriage return after the number spoils the line. The last line counts
    // without a line feed.
    const Case cases[] = {
        {"sfx 250\n", 1.0f, true, 100.0f},
        {"sfx 0\n", 0.0f, true, 100.0f},
        {"sfx 40\nsfx 60\n", 0.6f, true, 100.0f},
        {"gamma 1000\n", 1.0f, true, 400.0f},
        {"shadows 0\n", 1.0f, false, 100.0f},
        {"shadows 7\n", 1.0f, true, 100.0f},
        {"sfx\t50\n", 1.0f, true, 100.0f},
        {"sfx 50\r\n", 1.0f, true, 100.0f},
        {"sfx 50\r\nshadows 0", 1.0f, false, 100.0f},
        {"sfx -5\n", 1.0f, true, 100.0f},
        {"SFX 5\n", 1.0f, true, 100.0f},
        {"sfx   20   extra\n", 0.2f, true, 100.0f},
        {"sfx\n", 1.0f, true, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        OptionValues v;
        parseOptionsText(c.text, v);
        EXPECT_FLOAT_EQ(v.sfx, c.sfx);
        EXPECT_EQ(v.shadows, c.shadows);
        EXPECT_FLOAT_EQ(v.gamma, c.gamma);
    }
}

TEST(OptionsText, WrittenForm) {
    // The stored values are fractions while the text holds whole percents. 0.555 becomes 56 and
    // 137.5 becomes 138, so the writer rounds; cutting off would give 55 and 137.
    OptionValues v;
    v.sfx = 0.555f;
    v.music = 0.0f;
    v.voice = 0.5f;
    v.shadows = false;
    v.gamma = 137.5f;
    EXPECT_EQ(formatOptionsText(v), "sfx 56\nmusic 0\nvoice 50\nshadows 0\ngamma 138\n");
}

TEST(OptionsFile, SavesFolderFromTheEnvironment) {
    {
        ScopedEnv saves("HALVREN_SAVES", "/s");
        ScopedEnv appData("APPDATA", "/a");
        EXPECT_EQ(*findSavesFolder(), "/s");
    }
    {
        ScopedEnv saves("HALVREN_SAVES", "");  // empty counts as unset
        ScopedEnv appData("APPDATA", "/a");
        EXPECT_EQ(*findSavesFolder(), "/a/Halvren/saves");
    }
    {
        ScopedEnv saves("HALVREN_SAVES", std::string(513, 'x').c_str());
        EXPECT_FALSE(findSavesFolder().has_value());
    }
    // "/options.cfg" adds 12 bytes, so 501 bytes of folder make a path of 513.
    EXPECT_EQ(optionsFilePath(std::string(501, 'x')).error(), Error::NoSpaceLeft);
}

TEST(OptionsFile, WriteCreatesTheFolderAndReadsBack) {
    TempDir dir;
    std::string saves = dir.file("deep/saves");
    OptionValues v;
    v.music = 0.25f;
    v.gamma = 250.0f;
    writeOptionsFile(saves, v);
    EXPECT_EQ(dir.read("deep/saves/options.cfg"), "sfx 100\nmusic 25\nvoice 100\nshadows 1\ngamma 250\n");
    EXPECT_FALSE(dir.exists("deep/saves/options.cfg.tmp"));
    OptionValues back;
    readOptionsFile(saves, back);
    EXPECT_FLOAT_EQ(back.music, 0.25f);
    EXPECT_FLOAT_EQ(back.gamma, 250.0f);
}

TEST(OptionsFile, OversizedOrMissingFilesKeepTheValues) {
    TempDir dir;
    // The valid line stands first, so reading just the front of the 4,103 bytes would show up as
    // sfx 0.1.
    dir.write("options.cfg", "sfx 10\n" + std::string(4096, '#'));
    OptionValues v;
    readOptionsFile(dir.path(), v);
    EXPECT_FLOAT_EQ(v.sfx, 1.0f);
    readOptionsFile(dir.file("missing"), v);
    readOptionsFile(std::nullopt, v);
    EXPECT_FLOAT_EQ(v.sfx, 1.0f);
}

TEST(OptionsFile, UnwritableFolderIsAWarning) {
    TempDir dir;
    // A plain file stands where the folder's parent should be, which makes creating the folder
    // fail with NotDir.
    dir.write("file", "");
    LogCapture capture;
    writeOptionsFile(dir.file("file/saves"), OptionValues{});
    EXPECT_TRUE(capture.contains("warning: options: " + dir.file("file/saves/options.cfg") + ": NotDir\n"))
        << capture.text();
    LogCapture quiet;
    writeOptionsFile(std::nullopt, OptionValues{});
    EXPECT_EQ(quiet.text(), "");
}

}  // namespace
}  // namespace halvren::config
