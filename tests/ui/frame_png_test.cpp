/*
 * Checks that frames saved as PNG hold the pixels of the moment of their save, and that write
 * errors reach the caller. Each test paints a frame of one colour through a software renderer and
 * saves it alone or through a FramePngSeries, whose files may still be being written when save
 * returns. The files may therefore be read only after finish, which also reports an error that no
 * later save has answered.
 */
#include "ui/frame_png.h"

#include <gtest/gtest.h>

#include <SDL3/SDL_render.h>
#include <SDL3/SDL_surface.h>

#include "app/app.h"
#include "app/start/shutdown.h"
#include "base/fs.h"
#include "support/png_reference.h"
#include "support/temp_dir.h"

namespace halvren::ui {
namespace {

class FramePngTest : public ::testing::Test {
protected:
    void SetUp() override {
        surface = SDL_CreateSurface(32, 24, SDL_PIXELFORMAT_RGBA32);
        app.renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(app.renderer, nullptr);
    }
    void TearDown() override {
        app::releaseApp(app);
        // The software renderer draws into the surface, so it is destroyed before the surface.
        SDL_DestroyRenderer(app.renderer);
        SDL_DestroySurface(surface);
    }
    void fill(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        SDL_SetRenderDrawColor(app.renderer, r, g, b, 255);
        SDL_RenderClear(app.renderer);
        SDL_RenderPresent(app.renderer);
    }
    // The first pixel of a written file, as an independent decoder reads it.
    std::string firstPixel(const std::string& path) {
        auto png = testing::decodePngWithReference(path);
        // This text equals none of the expected four-byte pixels, so a missing or broken file
        // fails the comparison.
        if (!png || png->rgba.size() < 4) return "unreadable";
        EXPECT_EQ(png->width, 32u);
        EXPECT_EQ(png->height, 24u);
        return png->rgba.substr(0, 4);
    }

    testing::TempDir dir;
    SDL_Surface* surface = nullptr;
    app::App app;
};

TEST_F(FramePngTest, SeriesFilesHoldTheFrameOfTheirSaveEvenWhenTheNextIsDrawnAtOnce) {
    FramePngSeries series;
    fill(200, 0, 0);
    ASSERT_TRUE(series.save(app.renderer, dir.file("000.png")));
    fill(0, 200, 0);  // drawn while the first file may still be written
    ASSERT_TRUE(series.save(app.renderer, dir.file("001.png")));
    fill(0, 0, 200);
    ASSERT_TRUE(series.finish());
    // The length is given because the literal holds zero bytes, at which a plain string conversion
    // would stop; \xc8 is 200.
    EXPECT_EQ(firstPixel(dir.file("000.png")), std::string("\xc8\0\0\xff", 4));
    EXPECT_EQ(firstPixel(dir.file("001.png")), std::string("\0\xc8\0\xff", 4));

    // The same frame saved alone gives the same file.
    ASSERT_TRUE(saveFramePng(app.renderer, dir.file("alone.png")));
    FramePngSeries again;
    ASSERT_TRUE(again.save(app.renderer, dir.file("series.png")));
    ASSERT_TRUE(again.finish());
    auto alone = fs::readFile(dir.file("alone.png"));
    auto series2 = fs::readFile(dir.file("series.png"));
    ASSERT_TRUE(alone.ok() && series2.ok());
    // Whole files are compared, so the encoding has to agree as well as the pixels.
    EXPECT_EQ(*alone, *series2);
}

TEST_F(FramePngTest, AFailedWriteIsAnsweredByTheNextSaveAndStopsTheSeries) {
    FramePngSeries series;
    fill(10, 20, 30);
    // The save succeeds although its folder does not exist, because the write's result is only
    // reported later.
    ASSERT_TRUE(series.save(app.renderer, dir.file("missing/000.png")));
    Status next = series.save(app.renderer, dir.file("001.png"));
    ASSERT_FALSE(next);
    // The error is the first file's, though the second was being saved.
    EXPECT_EQ(series.failedPath(), dir.file("missing/000.png"));
    // The save that hands over the earlier error does not write its own file.
    EXPECT_FALSE(fs::exists(dir.file("001.png")));
    EXPECT_TRUE(series.finish());  // the error was answered once

    FramePngSeries last;
    ASSERT_TRUE(last.save(app.renderer, dir.file("missing/002.png")));
    Status finished = last.finish();
    ASSERT_FALSE(finished);
    // Both routes give an equal error although the paths differ; the path is available only from
    // failedPath.
    EXPECT_EQ(finished.error(), next.error());
    EXPECT_EQ(last.failedPath(), dir.file("missing/002.png"));
}

}  // namespace
}  // namespace halvren::ui
