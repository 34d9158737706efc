/*
 * Checks which picture drawFrame chooses and what a frame leaves behind, by drawing on a software
 * renderer and reading single pixels back. The fixture owns the state a frame reads: a test
 * changes it, sources() gathers it, and frameModeOf or drawFrame takes the result. The plain state
 * gives the play view, and tests switch on the conditions of other modes from there. Test pictures
 * are flat colours, so one pixel tells which picture, or which frame of a set, lies at a place.
 * State carries over between the frames of one test, so the order of steps inside it matters.
 */
#include "ui/draw_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "data/sound/mixer.h"
#include "data/video/video_player.h"
#include "data/video/video_queue.h"
#include "script/runtime/object.h"
#include "support/software_renderer.h"
#include "ui/screens.h"
#include "world/levels/game_view.h"
#include "world/interact/safe_keypad.h"
#include "world/state/view/play_view.h"
#include "world/state/view/screen_state.h"
#include "world/state/world.h"

namespace halvren::ui {
namespace {

// A texture of one colour, w × h.
platform::TextureHandle flatTexture(SDL_Renderer* renderer, int w, int h, std::uint8_t r, std::uint8_t g,
                                    std::uint8_t b) {
    data::RgbaImage image;
    image.width = static_cast<std::uint32_t>(w);
    image.height = static_cast<std::uint32_t>(h);
    for (int i = 0; i < w * h; ++i) image.pixels.insert(image.pixels.end(), {r, g, b, 255});
    auto made = data::createTextureFromRgba(renderer, image);
    // A failed creation gives a null handle and no error of its own. For the capture or the
    // game-over background that reads as absent, so the test would end up in another mode.
    return made ? std::move(*made) : nullptr;
}

// Builds one flat frame per size, told apart by red alone: frame n has 40 + 40n, cut to eight
// bits. Frame 5 has 240, frame 6 wraps from 280 to 24 and frame 12 from 520 to 8, so the thirteen
// frames of the keypad test still differ.
data::TextureSet flatSet(SDL_Renderer* renderer, const std::vector<std::array<int, 2>>& sizes) {
    data::TextureSet set;
    std::uint8_t shade = 40;
    for (const auto& [w, h] : sizes) {
        data::RgbaImage image;
        image.width = static_cast<std::uint32_t>(w);
        image.height = static_cast<std::uint32_t>(h);
        for (int i = 0; i < w * h; ++i) image.pixels.insert(image.pixels.end(), {shade, 200, 10, 255});
        EXPECT_TRUE(data::addTextureToSet(set, renderer, image));
        shade = static_cast<std::uint8_t>(shade + 40);
    }
    return set;
}

// The records one frame reads, each in its plainest state: a loaded view
// with a World, so the frame is the play view until a test says otherwise.
class DrawFrameTest : public testing::SoftwareRendererTest {
protected:
    // The target is 80 pixels wider than the 640 of the view, so tests can read column 640 and
    // beyond to see what is drawn or left black there.
    DrawFrameTest() : SoftwareRendererTest(720) {}
    void SetUp() override {
        SoftwareRendererTest::SetUp();
        // Without blending, a fill with alpha would replace what lies under it instead of mixing
        // with it.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        view.view_loaded = true;
        view.world = std::make_unique<world::state::World>();
    }
    // The fixture's members outlive TearDown, so the textures are let go here, ahead of the base
    // class. SDL frees a renderer's textures along with it, and a handle released later would
    // touch freed memory.
    void TearDown() override {
        releaseGameUi(screens.resources.game);
        releaseSafeUi(screens.resources.safe);
        capture.reset();
        video.player.reset();
        view.world.reset();
        SoftwareRendererTest::TearDown();
    }
    // Called anew for each frame, so that a step, margin or flag changed by the test reaches the
    // next one. An empty screenState is passed as a null pointer, which stands for no menus at
    // all.
    FrameSources sources() {
        FrameSources s{screens, view, console, video, screenState ? &*screenState : nullptr,
                       data::AudioOutput{true, nullptr, &mixer}};
        s.playView = &playView;
        s.transition = TransitionFrame{&capture, step, transitionActive};
        s.marginX = marginX;
        s.marginY = marginY;
        s.levelArchives = &archives;
        return s;
    }
    std::string pixel(int x, int y) {
        // SDL queues draw calls, so without the flush the surface could still lack the latest
        // ones. The coordinates are those of the surface, whatever viewport the frame left set.
        SDL_FlushRenderer(renderer_);
        Uint8 r = 0, g = 0, b = 0, a = 0;
        SDL_ReadSurfacePixel(surface_, x, y, &r, &g, &b, &a);
        return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
    }
    // Makes a new player each time, so the position and line doubling set for an earlier case do
    // not leak into the next.
    void startVideo(int w, int h) {
        video.player = std::make_unique<data::VideoPlayer>();
        video.player->texture = flatTexture(renderer_, w, h, 250, 250, 250);
        video.player->width = static_cast<std::uint32_t>(w);
        video.player->height = static_cast<std::uint32_t>(h);
        video.player->framesShown = 1;
    }

    Screens screens;
    world::GameView view;
    console::Console console;
    data::VideoPlayback video;
    std::optional<world::state::ScreenState> screenState;
    world::state::PlayView playView;
    // Both input and output: the transition draws it, and a frame with the transition active but
    // no capture yet fills it.
    platform::TextureHandle capture;
    std::uint32_t step = 0;
    bool transitionActive = false;
    float marginX = 0, marginY = 0;
    std::vector<std::string> archives{"sample/sprite.dat"};
    data::Mixer mixer;
    // Only its address matters here: the world points at it to say that a safe is open.
    script::runtime::ScriptObject safeBox;
};

// One case per row of the mode table: each condition alone, then with the
// condition of the row above it, which wins.
TEST_F(DrawFrameTest, TheFirstModeWhoseConditionHoldsIsDrawn) {
    struct Row {
        FrameMode mode;
        std::function<void()> hold;
    };
    // The order is the priority under test, highest first. The play view has no row, since it is
    // what remains when no condition holds.
    const std::vector<Row> rows = {
        {FrameMode::transition,
         [&] {
             transitionActive = true;
             capture = flatTexture(renderer_, 4, 4, 1, 2, 3);
         }},
        {FrameMode::gameOver,
         [&] {
             screens.resources.game.present = true;
             screens.resources.game.gameOverBackground = flatTexture(renderer_, 4, 4, 1, 2, 3);
         }},
        {FrameMode::video, [&] { startVideo(4, 4); }},
        {FrameMode::menu,
         [&] {
             screenState.emplace();
             screenState->menu_open = 1;
         }},
        {FrameMode::viewer, [&] { view.view_loaded = false; }},
        {FrameMode::safe,
         [&] {
             screens.resources.safe.present = true;
             view.world->safe_target = &safeBox;
         }},
        {FrameMode::inventory,
         [&] {
             screens.resources.inventory.present = true;
             playView.inventory.open = 1;
         }},
    };
    // Has to undo what every row's hold sets. A condition left on would outrank the rows below it
    // and make their checks fail for the wrong reason.
    auto reset = [&] {
        transitionActive = false;
        capture.reset();
        screens.resources.game.present = false;
        screens.resources.game.gameOverBackground.reset();
        video.player.reset();
        screenState.reset();
        view.view_loaded = true;
        screens.resources.safe.present = false;
        view.world->safe_target = nullptr;
        screens.resources.inventory.present = false;
        playView.inventory.open = 0;
    };
    EXPECT_EQ(frameModeOf(sources()), FrameMode::play);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        reset();
        rows[i].hold();
        EXPECT_EQ(frameModeOf(sources()), rows[i].mode) << "row " << i + 1;
        if (i + 1 < rows.size()) {
            // Added on top of row i, which must still win. Only neighbours are paired, so a new
            // mode belongs at its exact place in the table.
            rows[i + 1].hold();
            EXPECT_EQ(frameModeOf(sources()), rows[i].mode) << "rows " << i + 1 << " and " << i + 2;
        }
    }
    // Half a condition is none: a transition without its capture, a keypad
    // without an opened safe, the flag of a screen whose UI did not load.
    reset();
    transitionActive = true;
    screens.resources.safe.present = true;
    playView.inventory.open = 1;
    EXPECT_EQ(frameModeOf(sources()), FrameMode::play);
    screenState.emplace();
    // Being non-zero is not enough for the menu mode: 1 selects it above, while 2 leaves the play
    // view.
    screenState->menu_open = 2;
    EXPECT_EQ(frameModeOf(sources()), FrameMode::play);
}

TEST_F(DrawFrameTest, TransitionSqueezesTheOldFrameAndStepsTheLoadingAnimation) {
    transitionActive = true;
    capture = flatTexture(renderer_, 8, 8, 200, 0, 0);
    screens.resources.game.present = true;
    // Five frames, each 10 × 10 and its own shade of red.
    screens.resources.game.spinner = flatSet(renderer_, {{10, 10}, {10, 10}, {10, 10}, {10, 10}, {10, 10}});
    // The band loses 30 rows at each end per step: step 1 covers rows 30 to 449, and at step 8 the
    // two ends meet at 240. The spinner keeps frame 0 until then and afterwards shows frame (step
    // - 8) mod 5, so step 12 gives frame 4 (red 200), step 13 frame 0 again, and step 400 frame
    // 392 mod 5 = 2 (red 120).
    const struct {
        std::uint32_t step;
        int bandTop;             // first row of the squeezed frame; 240 when gone
        const char* spinnerAt;   // the spinner's pixel at (315, 235)
    } cases[] = {
        {0, 0, "40,200,10"}, {1, 30, "40,200,10"}, {8, 240, "40,200,10"}, {9, 240, "80,200,10"},
        {12, 240, "200,200,10"}, {13, 240, "40,200,10"}, {400, 240, "120,200,10"},
    };
    for (const auto& c : cases) {
        step = c.step;
        ASSERT_TRUE(drawFrame(renderer_, sources()));
        // A 10 × 10 frame centred in 640 × 480 has its top-left corner at (315, 235).
        EXPECT_EQ(pixel(315, 235), c.spinnerAt) << "step " << c.step;
        if (c.bandTop < 240) {
            EXPECT_EQ(pixel(0, c.bandTop), "200,0,0") << "step " << c.step;
            EXPECT_EQ(pixel(639, 479 - c.bandTop), "200,0,0") << "step " << c.step;
        }
        if (c.bandTop > 0) {
            EXPECT_EQ(pixel(0, c.bandTop - 1), "0,0,0") << "step " << c.step;
        }
    }
    // No capture is served by the transition's own frames.
    EXPECT_EQ(screens.resources.game.gameOverBackground, nullptr);
}

TEST_F(DrawFrameTest, TransitionKeepsTheViewportWithoutMarginsAndSetsItWithThem) {
    transitionActive = true;
    capture = flatTexture(renderer_, 8, 8, 200, 0, 0);
    ASSERT_TRUE(drawFrame(renderer_, sources()));
    SDL_Rect now{};
    SDL_GetRenderViewport(renderer_, &now);
    EXPECT_EQ(now.w, 720);  // the whole target, left so
    marginX = 40;
    marginY = 30;
    ASSERT_TRUE(drawFrame(renderer_, sources()));
    SDL_GetRenderViewport(renderer_, &now);
    EXPECT_EQ(now.x, 40);
    // The left margin is the viewport's x as it stands, but the vertical one is not its y: a
    // margin of 30 is expected to give 60.
    EXPECT_EQ(now.y, 60);
    EXPECT_EQ(now.w, 640);
}

TEST_F(DrawFrameTest, VideoFramesFitTheViewOnlyWhenLarger) {
    startVideo(640, 480);
    video.player->x = 0;
    video.player->y = 0;
    ASSERT_TRUE(drawFrame(renderer_, sources()));
    EXPECT_EQ(pixel(0, 0), "250,250,250");
    EXPECT_EQ(pixel(639, 479), "250,250,250");

    // 641 wide: scaled by 640/641 to 640 × 479.25, centred.
    startVideo(641, 480);
    ASSERT_TRUE(drawFrame(renderer_, sources()));
    // The scaled picture leaves 0.75 rows free, 0.375 at each end, so rows 0 and 479 are covered
    // only in part. The checks use rows 1 and 478 instead.
    EXPECT_EQ(pixel(0, 1), "250,250,250");
    EXPECT_EQ(pixel(639, 478), "250,250,250");
    EXPECT_EQ(pixel(640, 240), "0,0,0");

    // A small frame stays at its place, line-doubled when asked.
    startVideo(100, 50);
    video.player->x = 20;
    video.player->y = 30;
    video.player->doubled = true;
    ASSERT_TRUE(drawFrame(renderer_, sources()));
    EXPECT_EQ(pixel(20, 30), "250,250,250");
    // Doubling affects the height only: 100 × 50 at (20, 30) fills columns 20 to 119 and rows 30
    // to 129. The two checks after this one read just past the right and bottom edges, where the
    // previous video frame was bright, so they also show that the target was cleared.
    EXPECT_EQ(pixel(119, 129), "250,250,250");
    EXPECT_EQ(pixel(120, 129), "0,0,0");
    EXPECT_EQ(pixel(20, 130), "0,0,0");
}

TEST_F(DrawFrameTest, ViewerCentresSmallImagesAndScrollsLargeOnes) {
    view.view_loaded = false;
    // Each axis is decided by itself. A side shorter than the view is centred, as (640 - 100) / 2
    // = 270, while one that equals or exceeds it starts at minus the scroll, so a width of exactly
    // 640 already lands at -30.
    const struct {
        int w, h;
        int left, top;  // where the image's top-left lands
    } cases[] = {{100, 60, 270, 210}, {640, 60, -30, 210}, {100, 480, 270, -20}, {700, 500, -30, -20}};
    view.camera.scroll_x = 30;
    view.camera.scroll_y = 20;
    for (const auto& c : cases) {
        freeTextureSet(screens.viewer.image);
        screens.viewer.image = flatSet(renderer_, {{c.w, c.h}});
        ASSERT_TRUE(drawFrame(renderer_, sources()));
        // The first visible pixel of the image, since a negative corner lies off the surface.
        const int x = c.left > 0 ? c.left : 0, y = c.top > 0 ? c.top : 0;
        EXPECT_EQ(pixel(x, y), "40,200,10") << c.w << "x" << c.h;
        if (c.left > 0) {
            EXPECT_NE(pixel(c.left - 1, y), "40,200,10") << c.w << "x" << c.h;
        }
        if (c.left < 0) {
            EXPECT_EQ(pixel(c.w + c.left - 1, y), "40,200,10") << c.w << "x" << c.h;
        }
        // Reads past the right edge only if that column is still on the 720 wide target. For 700
        // it is column 670, which also shows that the image is not clipped at 640.
        if (c.left < 0 && c.w + c.left < 720) {
            EXPECT_NE(pixel(c.w + c.left, y), "40,200,10") << c.w << "x" << c.h;
        }
        if (c.top < 0) {
            EXPECT_EQ(pixel(x, c.h + c.top - 1), "40,200,10") << c.w << "x" << c.h;
        }
    }
    // The checkerboard: 16-pixel cells, grey 64 where column + row is even.
    freeTextureSet(screens.viewer.image);
    ASSERT_TRUE(drawFrame(renderer_, sources()));
    EXPECT_EQ(pixel(0, 0), "64,64,64");
    EXPECT_EQ(pixel(16, 0), "48,48,48");
    EXPECT_EQ(pixel(16, 16), "64,64,64");
    // Column 639 / 16 = 39 and row 479 / 16 = 29 add up to 68, which is even, hence the lighter
    // grey.
    EXPECT_EQ(pixel(639, 479), "64,64,64");
    EXPECT_EQ(pixel(640, 0), "0,0,0");
}

// A mod's long entry name must not end the run loop: the caption is cut.
TEST_F(DrawFrameTest, AnInfoLineTooLongIsDrawnCut) {
    view.view_loaded = false;
    screens.debugOverlays = true;
    archives = {std::string(300, 'x')};
    EXPECT_TRUE(drawFrame(renderer_, sources()));
    // The band covers 640 × 22 in alpha 180 over the checkerboard.
    EXPECT_NE(pixel(600, 20), "64,64,64");
    // Rows 20 and 22 lie in the same cell, column 37 and row 1, whose bare grey is 64. Only the
    // band, which ends at row 21, can make them differ.
    EXPECT_EQ(pixel(600, 22), "64,64,64");
}

TEST_F(DrawFrameTest, KeypadLightsTheKeyOnlyWhilePressedAndPointedAt) {
    screens.resources.safe.present = true;
    std::vector<std::array<int, 2>> sizes{{220, 240}};
    // Frame 0 is the keypad's face and the key pictures follow it, which is why key 4 is frame 5.
    for (int k = 0; k < 12; ++k) sizes.push_back({30, 30});
    screens.resources.safe.safe = flatSet(renderer_, sizes);
    view.world->safe_target = &safeBox;
    // Key 4 (offset (87, 66)) lit shows frame 5: shade 40 + 5 × 40.
    const std::string face = "40,200,10", lit = "240,200,10";
    struct Case {
        std::uint8_t armed;
        std::int32_t pressed;
        bool pointerOnKey4;
        const char* at;
    };
    // The first case meets all three conditions; each of the others breaks just one: not armed,
    // another key pressed, or the pointer elsewhere.
    const Case cases[] = {{1, 4, true, "lit"}, {0, 4, true, "face"}, {1, 3, true, "face"}, {1, 4, false, "face"}};
    // (320, 185) lies on key 4 by the keypad's built-in box.
    ASSERT_EQ(world::safeKeyAt(320, 185), 4);
    for (const Case& c : cases) {
        playView.safe.armed = c.armed;
        playView.safe.pressed_key = c.pressed;
        view.camera.pointer_x = c.pointerOnKey4 ? 320 : 5;
        view.camera.pointer_y = c.pointerOnKey4 ? 185 : 5;
        ASSERT_TRUE(drawFrame(renderer_, sources()));
        EXPECT_EQ(pixel(300, 170), std::string(c.at) == "lit" ? lit : face) << int(c.armed) << " " << c.pressed;
    }
}

TEST_F(DrawFrameTest, CapturesAreServedAtTheEndOfTheFrame) {
    screens.resources.game.present = true;
    // The play view: both captures.
    playView.game_ui.game_over_requested = 1;
    // With the capture still null this does not select the transition mode; it only asks the frame
    // to take one.
    transitionActive = true;
    ASSERT_TRUE(drawFrame(renderer_, sources()));
    EXPECT_NE(screens.resources.game.gameOverBackground, nullptr);
    EXPECT_EQ(playView.game_ui.game_over_requested, 0);
    EXPECT_EQ(playView.game_ui.game_over_up, 1);
    EXPECT_NE(capture, nullptr);

    // The game-over screen serves the transition's, not a second background.
    capture.reset();
    SDL_Texture* background = screens.resources.game.gameOverBackground.get();
    playView.game_ui.game_over_requested = 1;
    ASSERT_TRUE(drawFrame(renderer_, sources()));
    EXPECT_EQ(screens.resources.game.gameOverBackground.get(), background);
    // The request stays pending, because this screen does not serve it.
    EXPECT_EQ(playView.game_ui.game_over_requested, 1);
    EXPECT_NE(capture, nullptr);

    // A failing video frame still serves both.
    screens.resources.game.gameOverBackground.reset();
    capture.reset();
    SDL_Surface* otherSurface = SDL_CreateSurface(8, 8, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* other = SDL_CreateSoftwareRenderer(otherSurface);
    ASSERT_NE(other, nullptr);
    startVideo(4, 4);
    // SDL refuses to draw a texture made by another renderer, which makes the video frame fail on
    // purpose.
    video.player->texture = flatTexture(other, 4, 4, 1, 1, 1);  // not this renderer's
    playView.game_ui.game_over_requested = 1;
    const Status drawn = drawFrame(renderer_, sources());
    EXPECT_FALSE(drawn);
    EXPECT_NE(screens.resources.game.gameOverBackground, nullptr);
    EXPECT_NE(capture, nullptr);
    // Released before its renderer is destroyed, since the renderer would free the texture and
    // leave the handle dangling.
    video.player->texture.reset();
    SDL_DestroyRenderer(other);
    SDL_DestroySurface(otherSurface);
}

// The menu frame plays the sounds the menus left; no other frame does.
TEST_F(DrawFrameTest, UiSoundsAreTakenByMenuFramesOnly) {
    screenState.emplace();
    screenState->ui_cue = "click";
    screenState->menu_clicked = true;
    ASSERT_TRUE(drawFrame(renderer_, sources()));  // the play view
    EXPECT_EQ(screenState->ui_cue, "click");
    EXPECT_TRUE(screenState->menu_clicked);
    screenState->menu_open = 1;
    ASSERT_TRUE(drawFrame(renderer_, sources()));
    // An emptied cue and a cleared click flag are the sign that the sounds were taken; the test
    // does not listen to the mixer.
    EXPECT_EQ(screenState->ui_cue, "");
    EXPECT_FALSE(screenState->menu_clicked);
}

}  // namespace
}  // namespace halvren::ui
