/*
 * Cuts texts into lines at '\n' and checks what is trimmed, what is skipped and when the end is
 * reported. Two helpers drain a reader with the two loop forms, one until no line comes back and
 * one while bytes are left, and a table runs both on the same texts.
 */
#include "base/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvren::text {
namespace {

TEST(LineReader, TrimsLinesAndReturnsEmptyOnes) {
    // The '\r' is no separator; it goes with the other blanks when the line is trimmed. The last
    // line, "c", needs no '\n' after it.
    LineReader reader(" a \r\n\r\n\tb\t\nc");
    EXPECT_EQ(*reader.nextLine(), "a");
    EXPECT_EQ(*reader.nextLine(), "");
    EXPECT_EQ(*reader.nextLine(), "b");
    EXPECT_EQ(*reader.nextLine(), "c");
    EXPECT_FALSE(reader.nextLine().has_value());
}

TEST(LineReader, PeekDoesNotConsume) {
    LineReader reader("\n  \nx\ny");
    EXPECT_EQ(*reader.peekNonEmptyLine(), "x");
    EXPECT_EQ(*reader.nextNonEmptyLine(), "x");
    EXPECT_EQ(*reader.nextNonEmptyLine(), "y");
    EXPECT_FALSE(reader.peekNonEmptyLine().has_value());
}

// The lines a loop sees: every line to the end, or only while bytes are left
// (a final '\n' then starts no empty line).
std::vector<std::string> allRawLines(std::string_view text) {
    std::vector<std::string> lines;
    LineReader reader(text);
    while (auto line = reader.nextRawLine()) lines.emplace_back(*line);
    return lines;
}

std::vector<std::string> linesWhileBytesLeft(std::string_view text) {
    std::vector<std::string> lines;
    LineReader reader(text);
    while (!reader.atEnd()) lines.emplace_back(*reader.nextLine());
    return lines;
}

TEST(LineReader, BoundsOfRawLinesAndOfLoopsThatStopAtTheLastByte) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* text;
        Lines raw;
        Lines whileBytesLeft;
    };
    // The empty text is the edge case: the raw loop gets one empty line, the other loop none.
    const Case cases[] = {
        {"", {""}, {}},
        {"\n", {"", ""}, {""}},
        {"a", {"a"}, {"a"}},
        {" a \r\n", {" a \r", ""}, {"a"}},
        {"a\n\n b", {"a", "", " b"}, {"a", "", "b"}},
        {"\t\r\n\n", {"\t\r", "", ""}, {"", ""}},
    };
    for (const Case& c : cases) {
        // PrintToString escapes '\r', '\n' and '\t', which would otherwise break up the trace.
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(allRawLines(c.text), c.raw);
        EXPECT_EQ(linesWhileBytesLeft(c.text), c.whileBytesLeft);
    }
}

}  // namespace
}  // namespace halvren::text
