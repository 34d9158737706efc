// The dialogue box's parts: where the box stands, the page shown, the name
// lines, the page's text image (its rows, shadows and trailing blanks) and
// the fallback's split of the speech into lines.
#include "ui/screens/dialogue_box.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/image/bitmap_font.h"
#include "support/font_fixtures.h"
#include "world/state/world.h"

namespace halvren::ui {
namespace {

TEST(DialogueBox, StandsHigherForTheDialogKindAndLowUnderTheLetterbox) {
    struct Case {
        const char* name;
        const char* run;
        bool running, letterbox;
        float top;
    };
    const Case cases[] = {
        {"a scriptlet's line", "sample_intro", true, false, 348.0f},
        {"a dialog's line", "dialog", true, false, 338.0f},
        {"a run named otherwise", "Dialog", true, false, 348.0f},
        {"a dialog that no longer runs", "dialog", false, false, 348.0f},
        {"a dialog under the letterbox", "dialog", true, true, 388.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world::state::World world;
        world.scriptlet_run.name = c.run;
        world.scriptlet_run.running = c.running ? 1 : 0;
        world.panorama_on = c.letterbox ? 1 : 0;
        EXPECT_EQ(dialogueBoxTop(world), c.top);
    }
}

TEST(DialogueBox, ThePageIsCappedAtTheLastWhichShowsNoContinueArrow) {
    struct Case {
        std::uint32_t count, current, page;
        bool arrow;
    };
    for (const Case c : {Case{2, 0, 0, true}, Case{2, 1, 1, false}, Case{2, 5, 1, false}, Case{1, 0, 0, false},
                         Case{3, 1, 1, true}, Case{0, 0, 0, false}}) {
        SCOPED_TRACE(::testing::Message() << c.current << " of " << c.count);
        world::state::DialogBox box;
        box.page_count = c.count;
        box.current_page = c.current;
        const DialoguePageShown shown = shownDialoguePage(box);
        EXPECT_EQ(shown.page, c.page);
        EXPECT_EQ(shown.arrow, c.arrow);
    }
}

TEST(DialogueBox, NameLinesFitTheirBuffers) {
    const std::string long62(62, 'n'), long63(63, 'n'), long200(200, 'x');
    EXPECT_EQ(dialogueNameLine("Guard", "guard"), "Guard:");
    EXPECT_EQ(dialogueNameLine(long62, "guard"), long62 + ":");
    EXPECT_EQ(dialogueNameLine(long63, "guard"), "guard");  // the raw name, without ":"
    // The fallback cuts a mod's long name to its 127 bytes rather than failing the frame.
    EXPECT_EQ(fallbackNameLine("Guard"), "Guard:");
    EXPECT_EQ(fallbackNameLine(long200), std::string(127, 'x'));
}

TEST(DialogueBox, TheFallbackSplitsTheSpeechIntoAtMostEightLines) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::size_t> lengths;
    };
    const std::string word9 = "abcdefgh ";  // nine bytes with its blank
    std::string words;
    while (words.size() < 100) words += word9;  // 108 bytes
    const std::vector<Case> cases = {
        {"200 bytes without a blank", std::string(200, 'a'), {76, 76, 48}},
        {"exactly 76", std::string(76, 'a'), {76}},
        {"77 cut at 76", std::string(77, 'a'), {76, 1}},
        {"cut before the last blank of the first 76", words, {71, 36}},
        {"blanks at the start of the next line skipped", std::string(70, 'a') + std::string(10, ' ') + "bc", {75, 2}},
        {"nothing", "", {}},
        {"more than eight lines", std::string(76 * 9 + 5, 'a'), {76, 76, 76, 76, 76, 76, 76, 76}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FallbackLines split = splitFallbackSpeech(c.text);
        std::vector<std::size_t> lengths;
        for (std::size_t i = 0; i < split.count; ++i) lengths.push_back(split.lines[i].size());
        EXPECT_EQ(lengths, c.lengths);
    }
    const FallbackLines split = splitFallbackSpeech(words);
    EXPECT_EQ(split.lines[1].front(), 'a');
}

// A font of two glyphs, 3 × 4, all ink: "a" and a blank that would show if drawn.
data::OwnedBitmapFont inkFont() {
    data::OwnedBitmapFont font;
    std::map<std::uint8_t, testing::GlyphFixture> glyphs;
    testing::GlyphFixture ink{3, 4, std::vector<std::uint8_t>(12, 7), {}};
    testing::GlyphFixture clear{3, 4, std::vector<std::uint8_t>(12, 0), {}};
    glyphs['a'] = ink;
    glyphs[' '] = ink;
    glyphs['_'] = clear;
    glyphs['.'] = clear;
    glyphs[','] = clear;  // zeros are the most frequent value: the transparent one
    font.bytes = testing::writeBitmapFont(glyphs);
    font.font = *data::parseBitmapFont(font.bytes);
    return font;
}

// The columns of a row of the image that hold the colour.
std::vector<std::uint32_t> columnsOf(const data::RgbaImage& image, std::uint32_t y, std::array<std::uint8_t, 3> rgb) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t x = 0; x < image.width; ++x) {
        const std::uint8_t* p = image.at(x, y);
        if (p[0] == rgb[0] && p[1] == rgb[1] && p[2] == rgb[2] && p[3] == 255) out.push_back(x);
    }
    return out;
}

TEST(DialogueBox, ThePageImageDrawsItsRowsWithoutTheirTrailingBlanks) {
    const data::OwnedBitmapFont font = inkFont();
    ASSERT_EQ(font.font.tallest, 4u);
    // Row 0 is blanks only, row 1 "a a" with two trailing blanks.
    const std::string text = "   a a  ";
    world::state::DialogPage page{0, 3, 3, 8, 8, 2};
    const Result<data::RgbaImage> made = renderDialoguePage(font.font, "a", text, page);
    ASSERT_TRUE(made);
    const data::RgbaImage& image = *made;
    ASSERT_EQ(image.width, 530u);
    ASSERT_EQ(image.height, 63u);
    const std::array<std::uint8_t, 3> name{3, 167, 175}, speech{181, 181, 181}, shadow{10, 10, 10};
    EXPECT_EQ(columnsOf(image, 6, name), (std::vector<std::uint32_t>{70, 71, 72}));
    EXPECT_EQ(columnsOf(image, 10, shadow), (std::vector<std::uint32_t>{71, 72, 73}));
    // The blank row takes its row and draws nothing.
    EXPECT_TRUE(columnsOf(image, 24, speech).empty());
    // Row 1 at 24 + 4 + 1: "a", the blank between, "a", each advancing 2; no trailing blanks.
    EXPECT_EQ(columnsOf(image, 29, speech), (std::vector<std::uint32_t>{110, 111, 112, 113, 114, 115, 116}));
    EXPECT_EQ(columnsOf(image, 33, shadow), (std::vector<std::uint32_t>{111, 112, 113, 114, 115, 116, 117}));
}

}  // namespace
}  // namespace halvren::ui
