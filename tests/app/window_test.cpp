#include "app/window.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <set>

namespace halvren::app {
namespace {

TEST(Window, HiddenInBatchAndScriptedRuns) {
    CommandLineOptions options;
    EXPECT_FALSE(windowHidden(options));
    options.shotPath = "a.png";
    EXPECT_TRUE(windowHidden(options));
    options = {};
    options.inputScript = "q";
    EXPECT_TRUE(windowHidden(options));
    options = {};
    options.frames = 1;
    EXPECT_TRUE(windowHidden(options));
}

TEST(Window, GridModeIsClamped) {
    struct Case {
        std::int64_t value;
        std::uint8_t expected;
    };
    for (const Case& c : {Case{7, 2}, Case{-3, 0}, Case{1, 1}, Case{0, 0}, Case{2, 2}}) {
        EXPECT_EQ(clampGridMode(c.value), c.expected) << c.value;
    }
}

TEST(Window, SixBlendModesByBlendKind) {
    std::array<std::uint32_t, 6> modes = effectBlendModes();
    EXPECT_EQ(modes[0], SDL_BLENDMODE_NONE);
    EXPECT_EQ(modes[2], SDL_BLENDMODE_BLEND);
    EXPECT_EQ(modes[1], SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                                   SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD));
    EXPECT_EQ(modes[5], SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_DST_COLOR, SDL_BLENDFACTOR_ZERO,
                                                   SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                                   SDL_BLENDOPERATION_ADD));
    EXPECT_EQ(std::set<std::uint32_t>(modes.begin(), modes.end()).size(), 6u);
}

}  // namespace
}  // namespace halvren::app
