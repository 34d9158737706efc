// Golden frames of the frame modes and the small drawing pieces, drawn with
// the sample game's UI (tests/support/ui_fixtures.h) on the software renderer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classic/classic_entities.h"
#include "console/console.h"
#include "data/video/video_player.h"
#include "data/video/video_queue.h"
#include "script/runtime/object.h"
#include "support/golden_frame.h"
#include "support/software_renderer.h"
#include "support/temp_dir.h"
#include "ui/draw_frame.h"
#include "ui/screen_resources.h"
#include "ui/screens.h"
#include "ui/screens/frame_ops.h"
#include "ui/text/cached_text.h"
#include "ui/text/icon_cache.h"
#include "world/levels/game_view.h"
#include "world/state/view/play_view.h"
#include "world/state/world.h"
#include "support/test_paths.h"

namespace halvren::ui {
namespace {

// A 640 × 480 target (plus margins) on the software renderer, the sample
// game's UI loaded as the start-up loads it.
class FrameGoldenTest : public testing::SoftwareRendererTest {
protected:
    FrameGoldenTest() : SoftwareRendererTest(16) {}
    void SetUp() override {
        SoftwareRendererTest::SetUp();
        classic::loadTextsAndEntities(dat, false);
        loadScreenResources(screens.resources, renderer_, dat, false);
        ASSERT_TRUE(screens.resources.game.present);
        target(640, 480);
        view.view_loaded = true;
        view.world = std::make_unique<world::state::World>();
    }
    void TearDown() override {
        SDL_SetRenderTarget(renderer_, nullptr);
        closeViewerArchive(screens.viewer);
        releaseScreenResources(screens.resources);
        capture.reset();
        video.player.reset();
        frame.reset();
        view.world.reset();
        SoftwareRendererTest::TearDown();
    }
    void target(int w, int h) {
        SDL_SetRenderTarget(renderer_, nullptr);
        frame.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, w, h));
        ASSERT_TRUE(frame);
        SDL_SetRenderTarget(renderer_, frame.get());
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    FrameSources sources() {
        FrameSources s{screens, view, console, video, nullptr, data::AudioOutput{}};
        s.playView = &playView;
        s.transition = TransitionFrame{&capture, step, transitionActive};
        s.levelArchives = &archives;
        return s;
    }
    ::testing::AssertionResult golden(std::string_view name) {
        return testing::frameMatchesUiGolden(renderer_, dir.path(), name);
    }
    // The sample's four-quadrant background, drawn as a level would be.
    void drawQuadrants() {
        const SDL_FRect quads[4] = {{0, 0, 320, 240}, {320, 0, 320, 240}, {0, 240, 320, 240}, {320, 240, 320, 240}};
        const Uint8 colours[4][3] = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {230, 230, 230}};
        for (int q = 0; q < 4; ++q) {
            SDL_SetRenderDrawColor(renderer_, colours[q][0], colours[q][1], colours[q][2], 255);
            SDL_RenderFillRect(renderer_, &quads[q]);
        }
    }

    const std::string dat = std::string(HALVREN_SAMPLE_GAME) + "/dat";
    testing::TempDir dir;
    platform::TextureHandle frame;
    Screens screens;
    world::GameView view;
    console::Console console;
    data::VideoPlayback video;
    world::state::PlayView playView;
    platform::TextureHandle capture;
    std::uint32_t step = 0;
    bool transitionActive = false;
    std::vector<std::string> archives{"common/lang.dat", "common/other.dat", "common/sprite.dat",
                                      "sample/other.dat", "sample/sprite.dat"};
};

// Mode 1: the old level's last frame squeezed by 60 pixels a step to a band
// of 240 (step 4), the loading animation's first frame in the middle.
TEST_F(FrameGoldenTest, Transition) {
    drawQuadrants();
    capture = captureScreenTexture(renderer_);
    ASSERT_TRUE(capture);
    transitionActive = true;
    step = 4;
    ASSERT_TRUE(drawFrame(renderer_, sources()));
    EXPECT_TRUE(golden("mode1_transition"));
}

// Mode 2: the captured level under the four texts of the question, "No"
// chosen (the larger, brighter line), the cursor at the pointer.
TEST_F(FrameGoldenTest, GameOverWithNoChosen) {
    drawQuadrants();
    screens.resources.game.gameOverBackground = captureScreenTexture(renderer_);
    ASSERT_TRUE(screens.resources.game.gameOverBackground);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    playView.game_ui.game_over_answer = 1;
    view.camera.pointer_x = 500;
    view.camera.pointer_y = 400;
    ASSERT_EQ(frameModeOf(sources()), FrameMode::gameOver);
    ASSERT_TRUE(drawFrame(renderer_, sources()));
    EXPECT_TRUE(golden("mode2_game_over"));
}

// Mode 6: the keypad over the level (here black: no scene yet), key 4 held
// under the pointer and lit, the digits typed so far right-aligned.
TEST_F(FrameGoldenTest, SafeKeypadWithAKeyHeldAndDigits) {
    ASSERT_TRUE(screens.resources.safe.present);
    script::runtime::ScriptObject safeBox;
    view.world->safe_target = &safeBox;
    playView.safe.armed = 1;
    playView.safe.pressed_key = 4;
    playView.safe.code = {'2', '7', '1'};
    playView.safe.digits = 3;
    view.camera.pointer_x = 320;
    view.camera.pointer_y = 185;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    ASSERT_EQ(frameModeOf(sources()), FrameMode::safe);
    ASSERT_TRUE(drawFrame(renderer_, sources()));
    view.world->safe_target = nullptr;
    EXPECT_TRUE(golden("mode6_safe"));
}

// Mode 3: a video frame fitted to the view, and the signature strip's caption.
TEST_F(FrameGoldenTest, VideoWithItsCaption) {
    video.player = std::make_unique<data::VideoPlayer>();
    data::RgbaImage picture;
    picture.width = 800;
    picture.height = 400;
    for (std::uint32_t y = 0; y < 400; ++y)
        for (std::uint32_t x = 0; x < 800; ++x)
            picture.pixels.insert(picture.pixels.end(), {static_cast<std::uint8_t>(x * 255 / 800),
                                                          static_cast<std::uint8_t>(y * 255 / 400), 120, 255});
    auto texture = data::createTextureFromRgba(renderer_, picture);
    ASSERT_TRUE(texture);
    video.player->texture = std::move(*texture);
    video.player->width = 800;
    video.player->height = 400;
    video.player->framesShown = 1;
    video.player->caption = true;
    video.player->startTick = SDL_GetTicks() - 5000;  // the strip at full strength
    ASSERT_TRUE(drawFrame(renderer_, sources()));
    EXPECT_TRUE(golden("mode3_video"));
}

// Mode 5: the sample level's door sprite, its second frame, with the info
// overlay's entry line and caption.
TEST_F(FrameGoldenTest, ViewerWithTheInfoOverlay) {
    view.view_loaded = false;
    screens.debugOverlays = true;
    ASSERT_TRUE(openViewerArchive(screens.viewer, renderer_, dat, archives, 4));
    // The door sprite is the level archive's second viewable entry.
    for (std::size_t i = 0; i < screens.viewer.viewable.size(); ++i) {
        if (screens.viewer.archive.entries[screens.viewer.viewable[i]].name == "door.spr") {
            screens.viewer.position = i;
            loadViewerImage(screens.viewer, renderer_);
        }
    }
    screens.viewer.shownFrame = 1;
    screens.viewerAutoplay = true;
    ASSERT_TRUE(drawFrame(renderer_, sources()));
    EXPECT_TRUE(golden("mode5_viewer"));
}

// The three filter kinds, one per band of a frame of the four quadrants.
TEST_F(FrameGoldenTest, ScreenFilters) {
    rules::PostStep grade;
    grade.program = rules::PostProgram::grade;
    grade.k = 0.3f;
    grade.rgb = {1.2f, 1.0f, 0.7f};
    rules::PostStep vignette;
    vignette.program = rules::PostProgram::vignette;
    vignette.k = 0.9f;
    rules::PostStep scanlines;
    scanlines.program = rules::PostProgram::scanlines;
    scanlines.k = 0.5f;
    platform::TextureHandle filter;
    drawQuadrants();
    const rules::PostStep one[] = {grade};
    const SDL_Rect top{0, 0, 640, 160}, middle{0, 160, 640, 160}, bottom{0, 320, 640, 160};
    SDL_SetRenderViewport(renderer_, &top);
    applyPostChain(renderer_, filter, one);
    const rules::PostStep two[] = {vignette};
    SDL_SetRenderViewport(renderer_, &middle);
    applyPostChain(renderer_, filter, two);
    const rules::PostStep three[] = {grade, vignette, scanlines};
    SDL_SetRenderViewport(renderer_, &bottom);
    applyPostChain(renderer_, filter, three);
    SDL_SetRenderViewport(renderer_, nullptr);
    EXPECT_TRUE(golden("post_chain"));
}

// Icons with their shadows, cached texts in both UI fonts with and without
// shadow, centred and not, and a hover label with its suffix near the edge.
TEST_F(FrameGoldenTest, IconsAndTexts) {
    GameUi& ui = screens.resources.game;
    drawQuadrants();
    data::TextureSet* rat = iconSpriteByName(ui, renderer_, "Rat");
    data::TextureSet* pistol = iconSpriteByName(ui, renderer_, "pistol");
    ASSERT_TRUE(rat && pistol && !rat->empty() && !pistol->empty());
    ASSERT_TRUE(drawIconFrame(*rat, renderer_, 0, 40, 40, 1));
    ASSERT_TRUE(drawIconFrame(*rat, renderer_, 1, 80, 40, 1));
    ASSERT_TRUE(drawIconFrame(*pistol, renderer_, 0, 360, 40, 1));
    const UiColor gold{255, 210, 90}, pale{200, 230, 255};
    ASSERT_TRUE(drawCachedText(ui.textCache, renderer_, ui.smallFont, 40, 100, "SMALL Font 0123", gold, false, true));
    ASSERT_TRUE(drawCachedText(ui.textCache, renderer_, ui.smallFont, 320, 130, "Centred", pale, true, false));
    ASSERT_TRUE(drawCachedText(ui.textCache, renderer_, ui.systemFont, 40, 280, "SYSTEM Font 4567", gold, false, true));
    ASSERT_TRUE(drawCachedText(ui.textCache, renderer_, ui.systemFont, 480, 300, "Centred", pale, true, true));
    ASSERT_TRUE(drawHoverLabel(ui.textCache, renderer_, ui.smallFont, 600, 400, "Medkit", " x3", UiColor{120, 255, 120}));
    EXPECT_TRUE(golden("icons_and_texts"));
}

}  // namespace
}  // namespace halvren::ui
