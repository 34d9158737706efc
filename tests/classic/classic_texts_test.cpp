/*
 * Tests the parser for numbered text lines of the form key=value, the edition language taken from
 * entry 950, and the installing of a parsed table as the current one.
 */
#include "classic/classic_texts.h"

#include <gtest/gtest.h>

namespace halvren::classic {
namespace {

TEST(NumberedTexts, Lines) {
    auto texts = readNumberedTexts(
        "// comment = 1\n"
        "  10 = ten  \r\n"
        "11 =eleven\n"
        "x=not a number\n"
        "no equals sign\n"
        "\n"
        "-5=minus=five\n"
        "12=first\n"
        "12=second\n"
        "13=");
    ASSERT_TRUE(texts.ok());
    // The five entries are 10, 11, -5, 12 and 13. The comment, the non-numeric key and the line
    // without an equals sign are dropped, the second 12 replaces the first, and a value may be
    // empty.
    EXPECT_EQ(texts->size(), 5u);
    EXPECT_EQ(texts->at(10), " ten");  // the value keeps its leading blank
    EXPECT_EQ(texts->at(11), "eleven");
    // The line splits at its first equals sign, so later ones belong to the value.
    EXPECT_EQ(texts->at(-5), "minus=five");
    EXPECT_EQ(texts->at(12), "second");
    EXPECT_EQ(texts->at(13), "");
    EXPECT_FALSE(texts->count(1));
}

TEST(NumberedTexts, SplitKeyValue) {
    auto kv = splitKeyValue(" \t7 \t= a b ");
    ASSERT_TRUE(kv.has_value());
    EXPECT_EQ(kv->first, "7");
    EXPECT_EQ(kv->second, " a b ");
    EXPECT_FALSE(splitKeyValue("no sign").has_value());
}

TEST(NumberedTexts, EditionLanguage) {
    struct Case {
        const char* file;
        std::uint8_t language;
    };
    // The digits must follow the equals sign directly, and trailing letters are ignored. 300 does
    // not fit in eight bits and gives 0, the same as a missing entry.
    const Case cases[] = {
        {"950=3", 3}, {"950= 3", 0}, {"950=300", 0}, {"950=12abc", 12}, {"950=255", 255},
        {"950=", 0},  {"951=3", 0},  {"950=x3", 0},  {"950 =4", 4},
    };
    for (const Case& c : cases) {
        auto texts = readNumberedTexts(c.file);
        ASSERT_TRUE(texts.ok());
        EXPECT_EQ(editionLanguageOf(*texts), c.language) << c.file;
    }
}

TEST(NumberedTexts, InstallReplacesTheCurrentTable) {
    ClassicTextTable table;
    // The string lives on the heap, so moving the table leaves its address unchanged and anything
    // in texts that refers to it stays valid.
    table.bytes = std::make_unique<const std::string>("1=one\n950=7");
    table.texts = *readNumberedTexts(*table.bytes);
    installClassicTexts(std::move(table));
    ASSERT_NE(currentClassicTexts(), nullptr);
    EXPECT_EQ(currentClassicTexts()->texts.at(1), "one");
    EXPECT_EQ(editionLanguage(), 7);

    ClassicTextTable next;
    next.bytes = std::make_unique<const std::string>("2=two");
    next.texts = *readNumberedTexts(*next.bytes);
    installClassicTexts(std::move(next));
    // Installing replaces the table instead of merging: entry 1 is gone, and without a 950 the
    // language falls back to 0.
    EXPECT_EQ(currentClassicTexts()->texts.size(), 1u);
    EXPECT_EQ(editionLanguage(), 0);
}

}  // namespace
}  // namespace halvren::classic
