/*
 * Checks how command line options decide whether the game window is hidden and whether drawing
 * goes to a surface in memory, and how the grid setting is limited. The decision functions are
 * called directly with filled-in options. One test really opens a window with its headless
 * renderer, draws to it and reads the result back, so it runs in an isolated process environment
 * and shuts SDL down itself.
 */
#include "app/loop/window.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "support/isolated_run.h"
#include "support/temp_dir.h"

namespace halvren::app {
namespace {

TEST(Window, HiddenInBatchAndScriptedRuns) {
    config::CommandLineOptions options;
    EXPECT_FALSE(windowHidden(options));
    options.shotPath = "a.png";
    EXPECT_TRUE(windowHidden(options));
    // Resetting between the checks makes each option prove on its own that it hides the window.
    options = {};
    options.inputScript = "q";
    EXPECT_TRUE(windowHidden(options));
    options = {};
    options.frames = 1;
    EXPECT_TRUE(windowHidden(options));
}

TEST(Window, BatchRunsWithoutAVideoDrawHeadless) {
    struct Case {
        const char* name;
        std::string shot;
        std::uint32_t frames;
        std::string video;
        std::string input;
        bool fullscreenSetting;
        bool rendererChosen;
        bool headless;
    };
    // Headless needs a shot or a frame count, no video and no explicitly chosen renderer. The
    // fullscreen setting prevents it for a run with frames alone, but not for a shot.
    const Case cases[] = {
        {"shot", "a.png", 0, "", "", false, false, true},
        {"frames", "", 3, "", "", false, false, true},
        {"shot and frames", "a.png", 2, "", "", false, false, true},
        {"shot of a video", "a.png", 0, "intro.avi", "", false, false, false},
        {"frames of a video", "", 3, "intro.avi", "", false, false, false},
        {"input script", "", 0, "", "q", false, false, false},
        {"interactive", "", 0, "", "", false, false, false},
        {"shot, renderer chosen", "a.png", 0, "", "", false, true, false},
        {"shot, fullscreen setting", "a.png", 0, "", "", true, false, true},
        {"frames, fullscreen setting", "", 3, "", "", true, false, false},
    };
    for (const Case& c : cases) {
        config::CommandLineOptions options;
        options.shotPath = c.shot;
        options.frames = c.frames;
        options.videoName = c.video;
        options.inputScript = c.input;
        EXPECT_EQ(drawsHeadless(options, c.fullscreenSetting, c.rendererChosen), c.headless) << c.name;
    }
}

// The headless renderer must see the output size the window's renderer has,
// since the supersampling factor and so the picture follow it.
TEST(Window, HeadlessRendererHasTheWindowsOutputSize) {
    testing::IsolatedProcess isolated;
    config::CommandLineOptions options;
    options.shotPath = "a.png";
    options.windowWidth = 800;
    options.windowHeight = 600;
    Result<GameWindow> opened = openGameWindow(options, true);
    ASSERT_TRUE(opened.ok()) << errorName(opened.error());
    GameWindow& made = *opened;
    ASSERT_NE(made.headless, nullptr);
    EXPECT_STREQ(SDL_GetRendererName(made.renderer.get()), "software");
    int w = 0, h = 0;
    EXPECT_TRUE(SDL_GetRenderOutputSize(made.renderer.get(), &w, &h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    SDL_RendererLogicalPresentation mode{};
    EXPECT_TRUE(SDL_GetRenderLogicalPresentation(made.renderer.get(), &w, &h, &mode));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // Integer scaling of 640x480 into 800x600 gives factor 1, so the logical picture sits at (80,
    // 60) with borders around it.
    EXPECT_EQ(mode, SDL_LOGICAL_PRESENTATION_INTEGER_SCALE);
    EXPECT_NE(SDL_GetWindowFlags(made.window.get()) & SDL_WINDOW_HIDDEN, 0u);
    // What the renderer draws lands on the headless surface.
    EXPECT_TRUE(SDL_SetRenderDrawColor(made.renderer.get(), 200, 10, 20, 255));
    EXPECT_TRUE(SDL_RenderClear(made.renderer.get()));
    // SDL batches drawing commands; without the flush the surface could still hold its old pixels.
    EXPECT_TRUE(SDL_FlushRenderer(made.renderer.get()));
    Uint8 r = 0, g = 0, b = 0, a = 0;
    // The last pixel lies in the border outside the logical picture, so it shows that the clear
    // covered the full 800x600 output.
    EXPECT_TRUE(SDL_ReadSurfacePixel(made.headless->surface(), 799, 599, &r, &g, &b, &a));
    EXPECT_EQ(r, 200);
    EXPECT_EQ(g, 10);
    EXPECT_EQ(b, 20);
    // The renderer draws on the headless surface and goes before it. All three must be gone before
    // SDL_Quit, or their destructors would run after SDL has shut down.
    made.renderer.reset();
    made.headless.reset();
    made.window.reset();
    SDL_Quit();
}

TEST(Window, GridModeIsClamped) {
    struct Case {
        std::int64_t value;
        std::uint8_t expected;
    };
    // Values are limited to 0 to 2 while still 64 bits wide; narrowing first would turn -3 into
    // 253 and yield 2 instead of 0.
    for (const Case& c : {Case{7, 2}, Case{-3, 0}, Case{1, 1}, Case{0, 0}, Case{2, 2}}) {
        EXPECT_EQ(clampGridMode(c.value), c.expected) << c.value;
    }
}

}  // namespace
}  // namespace halvren::app
