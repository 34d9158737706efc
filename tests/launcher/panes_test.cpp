/*
 * Launcher frames are drawn into a 900 by 620 software surface, and the tests then check the
 * launcher state, element boxes and single pixels. The surface, renderer and font atlas are shared
 * by the suite, while the layout, state, dialog result and game folder are new for each test. A
 * simulated click looks up its target's box from an earlier frame, so the pane holding the target
 * must be drawn before the click. Time comes from a variable that the tests set by hand, which
 * makes deadlines exact.
 */
#include "launcher/panes.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/fs.h"
#include "launcher/folder_check.h"
#include "launcher/widgets.h"
#include "support/hvp_writer.h"
#include "support/temp_dir.h"

namespace halvren::launcher {
namespace {

using layout::idOf;

// Time stands still until a test assigns this. It outlives a single test, so SetUp puts it back to
// 1000.
std::uint64_t testClock = 1000;
std::uint64_t readTestClock() { return testClock; }

// One launcher window's worth of drawing on a software renderer: the fonts
// baked once for the suite, a layout, and a state driven frame by frame.
class PaneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        surface_ = SDL_CreateSurface(900, 620, SDL_PIXELFORMAT_RGBA32);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        // Fills with partial alpha are mixed with what is already drawn; by default SDL would
        // write them over it.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        atlas_ = new FontAtlas;
        // The result is kept, not asserted here, so that SetUp can fail each test when the
        // renderer or the fonts are missing.
        baked_ = renderer_ && bakeLauncherFonts(*atlas_, renderer_, 1).ok();
    }
    // The order matters: the atlas was baked with the renderer, and the renderer draws into the
    // surface, so each is released before what it depends on.
    static void TearDownTestSuite() {
        releaseFontAtlas(*atlas_);
        delete atlas_;
        SDL_DestroyRenderer(renderer_);
        SDL_DestroySurface(surface_);
    }

    void SetUp() override {
        // A failure here skips the test body, but TearDown still runs and passes freeLauncher a
        // state that has not been filled in.
        ASSERT_TRUE(baked_);
        // The layout works inside this block. arena_ is declared before layout_, so it is
        // destroyed after it.
        arena_.reset(new std::byte[layout::Layout::minMemorySize()]);
        ASSERT_TRUE(layout_.init({arena_.get(), layout::Layout::minMemorySize()}, {900, 620}, {}).ok());
        layout_.setMeasureTextFunction(measureTextCallback, atlas_);
        state_.renderer = renderer_;
        state_.fontAtlas = atlas_;
        state_.layout = &layout_;
        state_.dialogResult = &dialog_;
        state_.clock = readTestClock;
        testClock = 1000;
    }
    void TearDown() override { freeLauncher(state_); }

    // One pass: the pointer (and a press, when asked) then the frame.
    void frame(bool press = false) {
        state_.pointerPressed = press;
        state_.pointerDown = press;
        drawLauncher(state_, {900, 620}, 0);
        // Clearing both flags makes a press last one frame, with nothing held down afterwards.
        state_.pointerPressed = false;
        state_.pointerDown = false;
    }
    layout::Rect box(layout::ElementId id) const {
        const auto data = layout_.elementData(id);
        // ASSERT cannot be used in a function that returns a value, so a missing element is
        // recorded as a failure and the test carries on.
        EXPECT_TRUE(data.found);
        return data.box;
    }
    void pointAt(layout::ElementId id) {
        const layout::Rect b = box(id);
        state_.pointer = {b.x + b.width / 2, b.y + b.height / 2};
    }
    // Moves to the element, lets a frame see the hover, then presses.
    void click(layout::ElementId id) {
        // The box comes from the latest layout, so an element of a newly opened pane needs a
        // frame() before it can be clicked.
        pointAt(id);
        frame();
        frame(true);
    }
    SDL_Color pixel(float x, float y) const {
        // The renderer queues its drawing. Without the flush, the surface could still show what
        // was there before the latest frame.
        SDL_FlushRenderer(renderer_);
        SDL_Color c{};
        SDL_ReadSurfacePixel(surface_, static_cast<int>(x), static_cast<int>(y), &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    void expectColour(SDL_Color c, int r, int g, int b, const char* what) const {
        // A difference of 2 per channel is tolerated, so 44 accepts 42 to 46. Alpha is not
        // compared.
        EXPECT_NEAR(c.r, r, 2) << what;
        EXPECT_NEAR(c.g, g, 2) << what;
        EXPECT_NEAR(c.b, b, 2) << what;
    }
    // Makes the folder pass the check: "dat" must exist and the path must be set before
    // checkGameFolder looks at it. A failed ASSERT leaves this helper but not the calling test.
    void allowPlay() {
        ASSERT_TRUE(fs::createFolders(game_.file("dat")));
        ASSERT_TRUE(setPathField(state_.settings.gamePath, game_.path()));
        checkGameFolder(state_);
        ASSERT_TRUE(playAllowed(state_));
    }

    static inline SDL_Surface* surface_ = nullptr;
    static inline SDL_Renderer* renderer_ = nullptr;
    static inline FontAtlas* atlas_ = nullptr;
    static inline bool baked_ = false;
    std::unique_ptr<std::byte[]> arena_;
    layout::Layout layout_;
    FolderDialogResult dialog_;
    LauncherState state_;
    testing::TempDir game_;
};

TEST_F(PaneTest, PlayButtonSizeColoursAndTheFirstFramePress) {
    // Not allowed: grey.
    frame();
    frame();
    const layout::Rect play = box(idOf("play"));
    EXPECT_EQ(play.width, 196);
    EXPECT_EQ(play.height, 54);
    expectColour(pixel(play.x + 8, play.y + 8), 44, 42, 36, "disabled Play");
    state_.pointer = {play.x + 8, play.y + 8};
    // This frame lets the hover register first, so the ignored press below is due to the disabled
    // state and not to a missing earlier layout.
    frame();
    frame(true);
    EXPECT_FALSE(state_.finished);

    // Allowed: the accent, and the hover colour under the pointer.
    allowPlay();
    // Moves the pointer off the window; otherwise the button would show its hover colour.
    state_.pointer = {-1, -1};
    frame();
    expectColour(pixel(play.x + 8, play.y + 8), 242, 139, 25, "Play");
    state_.pointer = {play.x + 8, play.y + 8};
    frame();
    expectColour(pixel(play.x + 8, play.y + 8), 255, 165, 43, "Play under the pointer");
    frame(true);
    EXPECT_TRUE(state_.finished);
    // Both flags matter: finished alone means the launcher closed to play, not to quit.
    EXPECT_FALSE(state_.quitRequested);
}

TEST_F(PaneTest, APressInTheVeryFirstFrameIsIgnored) {
    allowPlay();
    // Where the Play button will be, pressed before anything was laid out.
    frame();
    const layout::Rect play = box(idOf("play"));
    // This layout has no boxes from an earlier frame, so the first press has nothing to hit. That
    // same frame lays the button out, and the second press at the same spot works.
    layout::Layout fresh;
    std::unique_ptr<std::byte[]> arena(new std::byte[layout::Layout::minMemorySize()]);
    ASSERT_TRUE(fresh.init({arena.get(), layout::Layout::minMemorySize()}, {900, 620}, {}).ok());
    fresh.setMeasureTextFunction(measureTextCallback, atlas_);
    state_.layout = &fresh;
    state_.pointer = {play.x + 8, play.y + 8};
    frame(true);
    EXPECT_FALSE(state_.finished);
    frame(true);
    EXPECT_TRUE(state_.finished);
    // fresh dies with this test, while TearDown still hands state_ to freeLauncher, so the pointer
    // must go back to the fixture's layout.
    state_.layout = &layout_;
}

TEST_F(PaneTest, HomeIconButtonsGameChoiceAndTheAboutNote) {
    // The packages must be written before allowPlay, which leaves the list filled. Index 0 clears
    // the choice, 1 is ok.hvp and 2 is new.hvp, so the chips do not follow file name order.
    testing::writeHvpPackage(game_.file("mods/new.hvp"), {{"halvren.mod", "title = Newer\nengine = 0.9"}});
    testing::writeHvpPackage(game_.file("mods/ok.hvp"), {{"halvren.mod", "title = Fine"}});
    allowPlay();
    ASSERT_EQ(state_.packages.size(), 2u);
    frame();
    // Not playable: its chip ignores a click.
    click(idOf("game", 2));
    EXPECT_TRUE(state_.settings.package.empty());
    click(idOf("game", 1));
    EXPECT_EQ(state_.settings.package.str(), "ok.hvp");
    click(idOf("game", 0));
    EXPECT_TRUE(state_.settings.package.empty());

    click(idOf("about"));
    EXPECT_EQ(state_.aboutNote, std::string("Halvren ") + std::string(buildRevision()) +
                                    " \xC2\xB7 open-source engine for Vardun");
    // The note lasts 2600 from the press: 1000 gives 3600. The next press, at 3000, comes before
    // that deadline and moves it to 5600.
    EXPECT_EQ(state_.aboutNoteUntil, 3600u);
    testClock = 3000;
    click(idOf("about"));  // a second press restarts it
    EXPECT_EQ(state_.aboutNoteUntil, 5600u);

    EXPECT_FALSE(layout_.elementData(idOf("choose_folder")).found);  // the folder is found
    click(idOf("open_settings"));
    EXPECT_TRUE(state_.settingsOpen);
    EXPECT_EQ(state_.settingsTab, config::LauncherTab::display);
}

TEST_F(PaneTest, ButtonsGreyAndDeadWhileADialogIsPending) {
    frame();
    frame();
    const float normal = box(idOf("choose_folder")).width;
    state_.folderDialogPending = true;
    // An arbitrary marker: if it is still 77 after the click, the press did not reach the dialog.
    dialog_.length = 77;
    frame();
    click(idOf("choose_folder"));
    EXPECT_EQ(dialog_.length, 77u);  // no dialog was opened
    EXPECT_TRUE(state_.folderDialogPending);
    const float choosing = box(idOf("choose_folder")).width;
    // The box may grow only by the difference between the two labels, which shows that the text
    // changed and the padding did not.
    EXPECT_NEAR(choosing - normal,
                    measureLauncherText(*atlas_, "Choosing\xE2\x80\xA6", LauncherFont::text, 13, 0).width -
                        measureLauncherText(*atlas_, "Choose folder", LauncherFont::text, 13, 0).width,
                1e-3);

    state_.settingsOpen = true;
    state_.settingsTab = config::LauncherTab::advanced;
    frame();
    click(idOf("browse"));
    EXPECT_EQ(dialog_.length, 77u);
}

TEST_F(PaneTest, ChoiceRowsTogglesAndTheDisabledUpscaleRow) {
    state_.settingsOpen = true;
    state_.settingsTab = config::LauncherTab::play;  // shows the display tab
    state_.settings.hires = false;
    frame();
    click(idOf("upscale", 1));
    EXPECT_EQ(state_.settings.upscale, config::UpscaleMode::xbr);
    click(idOf("hires"));
    EXPECT_TRUE(state_.settings.hires);
    frame();
    click(idOf("upscale", 1));
    // The earlier click had left xbr here, so off means that turning hires on dropped it and that
    // the disabled row ignored this click.
    EXPECT_EQ(state_.settings.upscale, config::UpscaleMode::off);
    click(idOf("mode", 5));
    EXPECT_EQ(state_.settings.scaling, config::ScalingMode::stretchBlur);
    click(idOf("fullscreen"));
    EXPECT_TRUE(state_.settings.fullscreen);

    click(idOf("tab", 2));
    EXPECT_EQ(state_.settingsTab, config::LauncherTab::advanced);
    // The log row belongs to the tab just chosen, so it has no box until that tab has been drawn.
    frame();
    click(idOf("log", 2));
    EXPECT_EQ(state_.settings.log, LogLevel::info);
    click(idOf("back"));
    EXPECT_FALSE(state_.settingsOpen);
    EXPECT_EQ(state_.settings.log, LogLevel::info);  // the edits stay
}

TEST_F(PaneTest, FrameRateNotes) {
    struct Case {
        std::uint32_t limit;
        std::uint32_t background;
        bool limitSelected;
        // Null means that the explanation is not checked for this case.
        const char* limitText;
        bool backgroundSelected;
        const char* backgroundText;
    };
    // 60 and 15 are offered choices, so the rows show a selection and the plain note. 144 and 7
    // are not, so nothing is selected and the note names the value. 0 is a choice in both rows.
    const Case cases[] = {
        {60, 15, true,
         "Frames per second in the active window. The world always runs at 30 ticks per second, like the original.",
         true, "When the window loses focus. A minimized or fully covered window is not drawn at all."},
        {144, 7, false,
         "Frames per second in the active window; now 144, set in halvren.cfg. The world always runs at 30 ticks per "
         "second.",
         false, "When the window loses focus; now 7, set in halvren.cfg. A minimized or covered window is not drawn."},
        {0, 0, true, nullptr, true, nullptr},
    };
    for (const Case& c : cases) {
        state_.settings.fpsLimit = c.limit;
        state_.settings.fpsBackground = c.background;
        // The row text is worked out from the settings on each call, so no frame is needed after
        // changing them.
        const FpsRowText limit = fpsLimitRow(state_);
        const FpsRowText background = fpsBackgroundRow(state_);
        EXPECT_EQ(limit.hasSelection, c.limitSelected) << c.limit;
        EXPECT_EQ(background.hasSelection, c.backgroundSelected) << c.background;
        if (c.limitText) {
            EXPECT_EQ(limit.explanation, c.limitText);
        }
        if (c.backgroundText) {
            EXPECT_EQ(background.explanation, c.backgroundText);
        }
    }
    state_.settings.fpsLimit = 0;
    EXPECT_EQ(fpsLimitRow(state_).selected, 2u);

    // A click on "60" sets it; the normal text is back in the next frame.
    state_.settings.fpsLimit = 144;
    state_.settingsOpen = true;
    state_.settingsTab = config::LauncherTab::game;
    frame();
    click(idOf("fps", 1));
    EXPECT_EQ(state_.settings.fpsLimit, 60u);
    click(idOf("fps_bg", 2));
    EXPECT_EQ(state_.settings.fpsBackground, 0u);
    EXPECT_TRUE(fpsLimitRow(state_).hasSelection);
    click(idOf("launcher"));
    EXPECT_FALSE(state_.settings.launcher);
}

TEST_F(PaneTest, PathFieldsAreShortenedFromTheLeft) {
    const auto width = [&](std::string_view text) {
        return measureLauncherText(*atlas_, text, LauncherFont::text, 13, 0).width;
    };
    const std::string ellipsis = "\xE2\x80\xA6";
    std::string longPath = "/";
    while (longPath.size() < 1024) longPath += "folder/";
    // The loop adds 7 bytes at a time and stops at 1030, so the path is cut to exactly 1024.
    longPath.resize(1024);
    std::string cyrillic = "/";
    for (int i = 0; i < 200; ++i) cyrillic += "\xD0\x96";
    struct Case {
        const char* name;
        std::string path;
        float room;
        bool shortened;
    };
    // Room is the width available to the text. When it is too small for any shortened form, as
    // with 1, the whole path comes back and shortened stays false.
    const Case cases[] = {
        {"fits", "/games/vardun", 410, false},
        {"1,024 bytes", longPath, 410, true},
        {"two-byte letters", cyrillic, 200, true},
        {"nothing fits", "/abcdef", 1, false},
        {"empty", "", 10, false},
    };
    for (const Case& c : cases) {
        PathFieldDisplay display;
        shortenPath(atlas_, c.path, c.room, display);
        EXPECT_EQ(display.shortened, c.shortened) << c.name;
        const std::string shown(display.text.view());
        if (!c.shortened) {
            EXPECT_EQ(shown, c.path) << c.name;
            continue;
        }
        ASSERT_EQ(shown.substr(0, 3), ellipsis) << c.name;
        // The ellipsis takes three bytes in UTF-8, so the kept part of the path starts at byte 3
        // and must be an exact suffix of it.
        const std::string tail = shown.substr(3);
        EXPECT_EQ(c.path.substr(c.path.size() - tail.size()), tail) << c.name;
        EXPECT_LE(width(shown), c.room) << c.name;
        // One more character would not fit.
        const std::size_t cut = c.path.size() - tail.size();
        // Steps back one whole character, not one byte: in the two-byte case it lands on 0x96, a
        // continuation byte, and moves on to 0xD0. The leading slash guarantees that the loop
        // stops.
        std::size_t prev = cut - 1;
        while ((static_cast<unsigned char>(c.path[prev]) & 0xC0) == 0x80) --prev;
        EXPECT_GT(width(ellipsis + c.path.substr(prev)), c.room) << c.name;
        // The kept part must not begin in the middle of a letter.
        EXPECT_NE(static_cast<unsigned char>(tail[0]) & 0xC0, 0x80) << c.name;
    }

    // In the advanced tab: 430 wide at most, the tooltip below while hovered.
    ASSERT_TRUE(setPathField(state_.settings.gamePath, longPath));
    state_.settingsOpen = true;
    state_.settingsTab = config::LauncherTab::advanced;
    frame();
    frame();
    const layout::Rect field = box(idOf("game_path"));
    EXPECT_EQ(field.width, 430);
    EXPECT_EQ(field.height, 37);
    EXPECT_TRUE(state_.gamePathField.shortened);
    EXPECT_FALSE(layout_.elementData(idOf("tooltip")).found);
    pointAt(idOf("game_path"));
    // The hover needs a frame to register before the tooltip's box is read.
    frame();
    frame();
    const layout::Rect tip = box(idOf("tooltip"));
    EXPECT_EQ(tip.x, field.x);
    // The tooltip sits 4 below the field: with a height of 37, it starts 41 under the field's top
    // edge.
    EXPECT_EQ(tip.y, field.y + field.height + 4);
}

}  // namespace
}  // namespace halvren::launcher
