// The launcher_text tool, run as a program, against the same fonts baked here.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <charconv>
#include <memory>
#include <string>

#include "launcher/fonts.h"
#include "support/run_program.h"
#include "support/test_paths.h"

namespace halvren::launcher {
namespace {

// The tool is expected in the same folder as HALVREN_BINARY. Without a slash find_last_of gives
// npos, adding 1 wraps to 0 and the bare name is left.
std::string tool() {
    std::string path = HALVREN_BINARY;
    return path.substr(0, path.find_last_of('/') + 1) + "launcher_text";
}

// to_chars without a precision writes the fewest digits that read back as the same float, so 13
// comes out as "13". The tool's output is compared byte by byte, so another number format would
// fail here.
std::string shortest(float value) {
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

class LauncherTextTool : public ::testing::Test {
protected:
    void SetUp() override {
        surface_ = SDL_CreateSurface(8, 8, SDL_PIXELFORMAT_RGBA32);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr);
    }
    void TearDown() override {
        // The renderer draws into the surface, so it goes first.
        SDL_DestroyRenderer(renderer_);
        SDL_DestroySurface(surface_);
    }
    // The line the tool should print, from an atlas baked in this process.
    std::string expected(float uiScale, LauncherFont family, float size, float spacing, std::string_view text) {
        auto atlas = std::make_unique<FontAtlas>();
        EXPECT_TRUE(bakeLauncherFonts(*atlas, renderer_, uiScale).ok());
        const layout::Dimensions d = measureLauncherText(*atlas, text, family, size, spacing);
        const std::string line = "atlas " + std::to_string(atlas->side) + " size " +
                                 shortest(fontSizeSlot(*atlas, family, size).pixelSize) + " width " + shortest(d.width) +
                                 " height " + shortest(d.height) + "\n";
        // Released here, while the renderer it was baked with still exists; TearDown destroys that
        // later.
        releaseFontAtlas(*atlas);
        return line;
    }
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

TEST_F(LauncherTextTool, PrintsTheAtlasTheSizeAndTheMeasure) {
    struct Case {
        std::vector<std::string> args;
        float uiScale;
        LauncherFont family;
        float size, spacing;
        std::string text;
    };
    // The font can be given by name or number: 0 is text, 1 strong, and 9 gives title here. A
    // scale of 0.75 is measured as if it were 1. The last text ends in half a UTF-8 character,
    // which both sides must measure alike.
    const Case cases[] = {
        {{"0", "13", "0", "Game folder found"}, 1, LauncherFont::text, 13, 0, "Game folder found"},
        {{"strong", "11", "1", "PLAY"}, 1, LauncherFont::strong, 11, 1, "PLAY"},
        {{"--scale", "2", "display", "32", "1", "SETTINGS"}, 2, LauncherFont::display, 32, 1, "SETTINGS"},
        {{"--scale", "1.5", "text", "20", "0", "\u0416\u2264\u2605"}, 1.5f, LauncherFont::text, 20, 0,
         "\u0416\u2264\u2605"},
        {{"--scale", "0.75", "9", "96", "1", "VARDUN"}, 1, LauncherFont::title, 96, 1, "VARDUN"},
        {{"1", "12", "2", "ok\xC3"}, 1, LauncherFont::strong, 12, 2, "ok\xC3"},
    };
    for (const Case& c : cases) {
        const testing::ProgramRun run = testing::runProgram(tool(), c.args);
        EXPECT_EQ(run.exitCode, 0) << run.stderrText;
        EXPECT_EQ(run.stdoutText, expected(c.uiScale, c.family, c.size, c.spacing, c.text)) << c.args[0];
    }
}

TEST_F(LauncherTextTool, ADensityAboveFourBakesTheLargestAtlas) {
    const testing::ProgramRun run = testing::runProgram(tool(), {"--scale", "5", "title", "96", "0", "A"});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    // rfind from position 0 makes this a test of the start of the line; the width that follows is
    // left open.
    EXPECT_EQ(run.stdoutText.rfind("atlas 5120 size 96 width ", 0), 0u) << run.stdoutText;
}

TEST_F(LauncherTextTool, WrongArgumentsPrintTheUsage) {
    // No arguments, no text, an unknown font name, a scale of zero and a size that is not a number
    // are each refused with exit code 2 and nothing on standard output.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"text", "12", "0"}, {"bold", "12", "0", "x"}, {"--scale", "0", "text", "12", "0", "x"},
             {"text", "twelve", "0", "x"}}) {
        const testing::ProgramRun run = testing::runProgram(tool(), args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.stdoutText, "");
        EXPECT_NE(run.stderrText.find("usage: launcher_text"), std::string::npos);
    }
}

}  // namespace
}  // namespace halvren::launcher
