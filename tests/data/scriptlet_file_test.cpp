/*
 * Pins down the text forms that scriptlet command files and point files may take, and the length
 * limit on their entry names. Both parsers take a whole text and return one item for each line
 * that holds one, or BadSyntax for the text as a whole. The tables hold one line for each rule,
 * and the tests after them cover line counting and rejected forms.
 */
#include "data/level/scriptlet_file.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "support/level_fixtures.h"

namespace halvren::data {
namespace {

// "n:1.5" for a number, "t:abc" for a text.
std::vector<std::string> describe(const ScriptletCommand& command) {
    // Folds an argument and its kind into one string, so comparing lists also catches a number
    // read as text.
    std::vector<std::string> out;
    for (const ScriptletArgument& a : command.args) {
        out.push_back(a.isNumber ? text::cat("n:", a.number) : "t:" + a.text);
    }
    return out;
}

TEST(ScriptletCommands, LineForms) {
    struct Case {
        const char* line;
        const char* word;
        std::vector<std::string> args;
    };
    // Brackets, semicolons and even the closing bracket are optional. Spaces around an argument
    // go, but quoted text keeps its commas and brackets. An empty place between commas counts, so
    // "a,,b" gives three arguments, while a comma at the end adds none. Two quoted texts side by
    // side are two arguments. A number must fill the whole argument: 3abc stays text.
    const Case cases[] = {
        {"PLACEHEROES();", "PLACEHEROES", {}},
        {"PLACEHEROES", "PLACEHEROES", {}},
        {"WALKTO( hero , 12.5 , \"a, b\" ) // go there", "WALKTO", {"t:hero", "n:12.5", "t:a, b"}},
        {"X(a,,b)", "X", {"t:a", "t:", "t:b"}},
        {"X(a,b,)", "X", {"t:a", "t:b"}},
        {"X(\"a\"\"b\")", "X", {"t:a", "t:b"}},
        {"X(\"\")", "X", {"t:"}},
        {"X(1, 2", "X", {"n:1", "n:2"}},
        {"X(3abc)", "X", {"t:3abc"}},
        {"X(\"(a)\")", "X", {"t:(a)"}},
        {" (1) ;; ", "", {"n:1"}},
        {"X(-2.5e1)", "X", {"n:-25"}},
        {"Mixed Case ( a )", "Mixed Case", {"t:a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto commands = parseScriptletCommands(c.line);
        ASSERT_TRUE(commands.ok()) << errorName(commands.error());
        // Asserted, not just expected, because the lines below index the first command.
        ASSERT_EQ(commands->size(), 1u);
        EXPECT_EQ((*commands)[0].word, c.word);
        EXPECT_EQ(describe((*commands)[0]), c.args);
        EXPECT_EQ((*commands)[0].line, 1u);
    }
}

TEST(ScriptletCommands, SkippedLinesStillCount) {
    auto commands = parseScriptletCommands("// note\n\n   ;;\n  // another\r\nFIFTH(1)\nA // trailing\n");
    ASSERT_TRUE(commands.ok());
    ASSERT_EQ(commands->size(), 2u);
    EXPECT_EQ((*commands)[0].word, "FIFTH");
    EXPECT_EQ((*commands)[0].line, 5u);
    EXPECT_EQ((*commands)[1].word, "A");
    EXPECT_EQ((*commands)[1].line, 6u);
}

TEST(ScriptletCommands, BadSyntax) {
    // The first has its brackets in the wrong order and the next two leave a quote open; in the
    // third, the good first line does not save the text. In the last, the comment is cut at //
    // even inside quotes, which leaves the quote open.
    for (const char* text : {"X)Y(1", "X(\"open)", "ok\nX(\"a\" \"b)",
                             "SAY(\"see //here\")"}) {
        SCOPED_TRACE(text);
        auto commands = parseScriptletCommands(text);
        ASSERT_FALSE(commands.ok());
        EXPECT_EQ(commands.error(), Error::BadSyntax);
    }
}

TEST(ScriptletPoints, Fields) {
    struct Case {
        const char* line;
        const char* name;
        float x, y, angle;
    };
    // Fields left out are zero and those after the angle are ignored. Spaces before the name go,
    // but a space between name and comma stays part of it, as in "door ".
    const Case cases[] = {
        {"door, 10, 20", "door", 10, 20, 0},
        {"door", "door", 0, 0, 0},
        {"door , 1, 2, 3", "door ", 1, 2, 3},
        {"p,1,2,3,junk,more", "p", 1, 2, 3},
        {"  q,-1.5,2,0.25\r", "q", -1.5f, 2, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto points = parseScriptletPoints(c.line);
        ASSERT_TRUE(points.ok());
        ASSERT_EQ(points->size(), 1u);
        EXPECT_EQ((*points)[0].name, c.name);
        EXPECT_FLOAT_EQ((*points)[0].x, c.x);
        EXPECT_FLOAT_EQ((*points)[0].y, c.y);
        EXPECT_FLOAT_EQ((*points)[0].angle, c.angle);
    }
    // A field that is present must be a number, so an empty one is an error where a missing one is
    // not. A tab before the number is refused, although a space is accepted.
    for (const char* bad : {"door,,5", "door,\t10", "door,x", "door,1,"}) {
        SCOPED_TRACE(bad);
        auto points = parseScriptletPoints(bad);
        ASSERT_FALSE(points.ok());
        EXPECT_EQ(points.error(), Error::BadSyntax);
    }
}

TEST(ScriptletPoints, FixtureWriterRoundTrip) {
    // The added empty lines must not turn into points, so the count stays at two.
    auto points = parseScriptletPoints(testing::pointsText({{"start", 1, 2, 3}, {"end", -4, 5.5f, 0}}) + "\n\n");
    ASSERT_TRUE(points.ok());
    ASSERT_EQ(points->size(), 2u);
    EXPECT_EQ((*points)[1].name, "end");
    EXPECT_FLOAT_EQ((*points)[1].y, 5.5f);
}

TEST(ScriptletNames, BufferLimit) {
    EXPECT_EQ(*scriptletEntryName("Intro", ".scr"), "scriptlets\\Intro.scr");
    // The folder with its backslash takes 11 characters and the extension 4, so 97 letters make
    // 112, the longest name that fits; 98 make 113.
    EXPECT_TRUE(scriptletEntryName(std::string(97, 'a'), ".scr").ok());
    EXPECT_EQ(scriptletEntryName(std::string(98, 'a'), ".scr").error(), Error::NoSpaceLeft);
}

}  // namespace
}  // namespace halvren::data
