/*
 * Checks how the lexer cuts text into tokens and which line it reports for an error. The helper
 * tokens calls nextToken until the end token or the first error and joins the results into one
 * string, which the table test compares. Separate tests cover the start offsets of tokens and the
 * keyword lookup.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/lexer.h"

namespace halvren::script {
namespace {

// The tokens of a text as "kind:text" words, or "<Error>@<line>".
std::string tokens(std::string_view text) {
    LexerState lexer{text, 0, 1, 0};
    std::string out;
    for (;;) {
        auto token = nextToken(lexer);
        if (!out.empty()) out += ' ';
        // An error ends the stream. The result then holds no token to take a line from, so the
        // line comes from the lexer state.
        if (!token) return out + std::string(errorName(token.error())) + "@" + std::to_string(lexer.errorLine);
        switch (token->kind) {
            case TokenKind::name: out += "name:"; break;
            case TokenKind::integer: out += "int:"; break;
            case TokenKind::float_: out += "float:"; break;
            case TokenKind::string: out += "str:"; break;
            case TokenKind::end: return out + "end@" + std::to_string(token->line);
            default: break;
        }
        // Operators get no prefix and appear as written. String tokens keep their quotes and
        // backslashes, because the text is the raw source.
        out += token->text;
    }
}

TEST(Lexer, TokenStreams) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"12.5e-3", "float:12.5e-3 end@1"},
        {"12e", "int:12 name:e end@1"},
        {"12e+", "int:12 name:e + end@1"},
        {"12E+4 1e5", "float:12E+4 float:1e5 end@1"},
        {"3.x", "int:3 . name:x end@1"},
        {"1..2", "int:1 .. int:2 end@1"},
        {"1.", "int:1 . end@1"},
        {"0.5.5", "float:0.5 . int:5 end@1"},
        {"a//b", "name:a end@1"},
        {"a/ /b", "name:a / / name:b end@1"},
        {"a // no line end", "name:a end@1"},
        {"a/*x\ny*/b", "name:a name:b end@2"},
        {"/**/a", "name:a end@1"},
        {"x&&y||z", "name:x && name:y || name:z end@1"},
        {"( ) { } [ ] , ; @ ~ * / %", "( ) { } [ ] , ; @ ~ * / % end@1"},
        {". .. : :: = == ! != < <= > >= + += - -=", ". .. : :: = == ! != < <= > >= + += - -= end@1"},
        {"_a1 B_2", "name:_a1 name:B_2 end@1"},
        {"\"a\\\"b\" \"\"", "str:\"a\\\"b\" str:\"\" end@1"},
        {"\"x\\\\\"", "str:\"x\\\\\" end@1"},
        {"a\r\nb", "name:a name:b end@2"},
        {"a\rb", "name:a name:b end@1"},
        {"a\x1A\t\v\fb", "name:a name:b end@1"},
        {"-5", "- int:5 end@1"},
        {"", "end@1"},
        {"\n\n", "end@3"},
        // Errors and their lines.
        {"a & b", "name:a UnexpectedChar@1"},
        {"a\n|b", "name:a UnexpectedChar@2"},
        {"a \xC3\xA9", "name:a UnexpectedChar@1"},
        {"\x01", "UnexpectedChar@1"},
        {"#", "UnexpectedChar@1"},
        {"\"abc", "UnterminatedString@1"},
        {"\n\"abc\ndef\"", "UnterminatedString@2"},
        {"\"abc\\\"\n", "UnterminatedString@1"},
        {"\"abc\\", "UnterminatedString@1"},
        {"a\n\n/* open\n\n\n", "name:a UnterminatedComment@3"},
        {"/*/", "UnterminatedComment@1"},
    };
    for (const Case& c : cases) EXPECT_EQ(tokens(c.text), c.expected) << c.text;
}

TEST(Lexer, TokenPositions) {
    LexerState lexer{"ab\n  cd", 0, 1, 0};
    auto a = nextToken(lexer);
    auto c = nextToken(lexer);
    ASSERT_TRUE(a && c);
    EXPECT_EQ(a->start, 0u);
    EXPECT_EQ(a->line, 1u);
    EXPECT_EQ(c->start, 5u);
    EXPECT_EQ(c->line, 2u);
    auto end = nextToken(lexer);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->kind, TokenKind::end);
    // The end token sits just past the last character, at the length of the text.
    EXPECT_EQ(end->start, 7u);
    EXPECT_TRUE(end->text.empty());
}

TEST(Lexer, Keywords) {
    const char* words[] = {"module", "use", "component", "fn", "param", "var", "if", "else", "while",
                           "for", "in", "return", "break", "continue", "and", "or", "not", "nil",
                           "true", "false", "host", "self", "attach", "trait", "is", "super", "native"};
    for (const char* word : words) EXPECT_TRUE(isKeyword(word)) << word;
    // Keywords are matched with their exact case and as whole words, so Module, i and the empty
    // text are none. The others listed here are not reserved.
    for (const char* word : {"Module", "classic", "role", "mark", "struct", "enum", "live", "", "i"})
        EXPECT_FALSE(isKeyword(word)) << word;
}

}  // namespace
}  // namespace halvren::script
