#pragma once

// The .hvs lexer.

#include <cstdint>
#include <string_view>

#include "base/result.h"

namespace halvren::script {

enum class TokenKind : std::uint8_t {
    name = 0, integer = 1, float_ = 2, string = 3,
    lparen = 4, rparen = 5, lbrace = 6, rbrace = 7, lbracket = 8, rbracket = 9,
    comma = 10, semicolon = 11, dot = 12, dotdot = 13, colon = 14, coloncolon = 15,
    at = 16, tilde = 17, assign = 18, plusAssign = 19, minusAssign = 20, eq = 21,
    bang = 22, ne = 23, lt = 24, le = 25, gt = 26, ge = 27, plus = 28, minus = 29,
    star = 30, slash = 31, percent = 32, andAnd = 33, orOr = 34, end = 35,
};

struct Token {
    std::string_view text;  // a slice of the source; strings keep their quotes
    std::uint32_t line = 1;
    std::uint32_t start = 0;
    TokenKind kind = TokenKind::end;
};

// The lexer's part of a parse: where it stands in the text.
struct LexerState {
    std::string_view source;
    std::uint64_t position = 0;
    std::uint32_t line = 1;
    std::uint32_t errorLine = 0;  // line of the last lexical error
};

// The next token, or UnexpectedChar, UnterminatedString, UnterminatedComment
// (with errorLine set).
Result<Token> nextToken(LexerState& lexer);

// The 27 words the parser reserves (exact letters).
bool isKeyword(std::string_view text);

std::string_view tokenKindName(TokenKind kind);

}  // namespace halvren::script
