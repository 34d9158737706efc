/*
 * Cuts script text into tokens, one for each call, with no table of its own: everything that
 * carries over sits in the caller's LexerState. A call first skips blanks and comments while
 * counting lines, then lets the first byte that remains choose between string, number, name and
 * operator. Names and keywords come out as the same token kind, and isKeyword tells them apart
 * afterwards. Token text is a slice of the source, so the source must outlive the tokens.
 */
#include "script/lexer.h"

namespace halvren::script {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Only ASCII letters and the underscore count. A UTF-8 letter is therefore fine inside a string or
// comment but fails as UnexpectedChar elsewhere.
bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isNameByte(char c) { return isNameStart(c) || isDigit(c); }

Token makeToken(const LexerState& lexer, std::size_t start, std::size_t end, std::uint32_t line, TokenKind kind) {
    return Token{lexer.source.substr(start, end - start), line, static_cast<std::uint32_t>(start), kind};
}

}  // namespace

// On success `position` moves past the token, ready for the next call. At the end of the text it
// stays there, so further calls keep returning the end token.
Result<Token> nextToken(LexerState& lexer) {
    const std::string_view src = lexer.source;
    const std::size_t size = src.size();
    std::size_t pos = lexer.position;
    // A comment may be followed by more blanks or another comment, so both are skipped in turn
    // until neither is found.
    for (;;) {
        while (pos < size) {
            char c = src[pos];
            if (c == '\n') {
                ++lexer.line;
            } else if (!(c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == 0x1A || c == ' ')) {
                break;
            }
            ++pos;
        }
        if (pos + 1 < size && src[pos] == '/' && src[pos + 1] == '/') {
            // Stops on the line end without taking it; the blank loop above then counts that line
            // once.
            pos += 2;
            while (pos < size && src[pos] != '\n') ++pos;
            continue;
        }
        if (pos + 1 < size && src[pos] == '/' && src[pos + 1] == '*') {
            std::uint32_t startLine = lexer.line;
            pos += 2;
            for (;;) {
                if (pos + 1 >= size) {
                    // Count the rest for a consistent state, then fail at the comment's start.
                    lexer.position = size;
                    lexer.errorLine = startLine;
                    return Error::UnterminatedComment;
                }
                if (src[pos] == '*' && src[pos + 1] == '/') {
                    pos += 2;
                    break;
                }
                if (src[pos] == '\n') ++lexer.line;
                ++pos;
            }
            continue;
        }
        break;
    }
    // Stored before the token is read, so after UnexpectedChar the state still points at the
    // offending byte, and another call fails there again.
    lexer.position = pos;
    const std::uint32_t line = lexer.line;
    // An empty slice at the very end of the source rather than a default view, so the text still
    // points into the source.
    if (pos >= size) return Token{src.substr(size, 0), line, static_cast<std::uint32_t>(size), TokenKind::end};

    const std::size_t start = pos;
    const char c = src[pos];
    if (c == '"') {
        ++pos;
        for (;;) {
            // A string can't run over a line end. The line end is left unread and uncounted, so
            // errorLine is the line on which the string opened.
            if (pos >= size || src[pos] == '\n') {
                lexer.position = pos;
                lexer.errorLine = lexer.line;
                return Error::UnterminatedString;
            }
            if (src[pos] == '\\') {
                if (pos + 1 >= size || src[pos + 1] == '\n') {
                    pos = pos + 1;
                    continue;  // the escaped byte is a line end or missing: unterminated
                }
                // Skips the backslash and the byte after it together, so in "a\"b" the middle
                // quote doesn't close the string. Escapes are only stepped over here; the token
                // text keeps them as written.
                pos += 2;
                continue;
            }
            if (src[pos] == '"') {
                ++pos;
                break;
            }
            ++pos;
        }
        lexer.position = pos;
        return makeToken(lexer, start, pos, line, TokenKind::string);
    }
    if (isDigit(c)) {
        bool isFloat = false;
        while (pos < size && isDigit(src[pos])) ++pos;
        // The dot belongs to the number only when a digit follows. So "1.5" is one float, while
        // "1..5" gives the integer 1, a dotdot and the integer 5.
        if (pos + 1 < size && src[pos] == '.' && isDigit(src[pos + 1])) {
            isFloat = true;
            ++pos;
            while (pos < size && isDigit(src[pos])) ++pos;
        }
        // An exponent is taken only when complete: "2e5" and "2e-5" are floats, but "2e" gives the
        // integer 2 and then the name e. An exponent alone makes a float, without any dot.
        if (pos + 1 < size && (src[pos] == 'e' || src[pos] == 'E')) {
            char next = src[pos + 1];
            if (isDigit(next)) {
                isFloat = true;
                pos += 1;
                while (pos < size && isDigit(src[pos])) ++pos;
            } else if ((next == '+' || next == '-') && pos + 2 < size && isDigit(src[pos + 2])) {
                isFloat = true;
                pos += 2;
                while (pos < size && isDigit(src[pos])) ++pos;
            }
        }
        lexer.position = pos;
        return makeToken(lexer, start, pos, line, isFloat ? TokenKind::float_ : TokenKind::integer);
    }
    if (isNameStart(c)) {
        while (pos < size && isNameByte(src[pos])) ++pos;
        lexer.position = pos;
        return makeToken(lexer, start, pos, line, TokenKind::name);
    }
    // At the last byte a zero stands in for the missing one; it matches no second operator byte,
    // so the one-byte kind is chosen.
    const char next = pos + 1 < size ? src[pos + 1] : '\0';
    TokenKind kind;
    std::size_t length = 1;
    // Two-byte operators win over their first byte: "<=" is one `le`, not `lt` and `assign`. Kinds
    // that have no longer form never look at `next`.
    switch (c) {
        case '(': kind = TokenKind::lparen; break;
        case ')': kind = TokenKind::rparen; break;
        case '{': kind = TokenKind::lbrace; break;
        case '}': kind = TokenKind::rbrace; break;
        case '[': kind = TokenKind::lbracket; break;
        case ']': kind = TokenKind::rbracket; break;
        case ',': kind = TokenKind::comma; break;
        case ';': kind = TokenKind::semicolon; break;
        case '@': kind = TokenKind::at; break;
        case '~': kind = TokenKind::tilde; break;
        case '*': kind = TokenKind::star; break;
        case '/': kind = TokenKind::slash; break;
        case '%': kind = TokenKind::percent; break;
        case '.': kind = next == '.' ? (length = 2, TokenKind::dotdot) : TokenKind::dot; break;
        case ':': kind = next == ':' ? (length = 2, TokenKind::coloncolon) : TokenKind::colon; break;
        case '=': kind = next == '=' ? (length = 2, TokenKind::eq) : TokenKind::assign; break;
        case '!': kind = next == '=' ? (length = 2, TokenKind::ne) : TokenKind::bang; break;
        case '<': kind = next == '=' ? (length = 2, TokenKind::le) : TokenKind::lt; break;
        case '>': kind = next == '=' ? (length = 2, TokenKind::ge) : TokenKind::gt; break;
        case '+': kind = next == '=' ? (length = 2, TokenKind::plusAssign) : TokenKind::plus; break;
        case '-': kind = next == '=' ? (length = 2, TokenKind::minusAssign) : TokenKind::minus; break;
        case '&':
            // A single & or | is no token in this language, so it fails like an unknown byte.
            if (next != '&') goto unexpected;
            kind = TokenKind::andAnd;
            length = 2;
            break;
        case '|':
            if (next != '|') goto unexpected;
            kind = TokenKind::orOr;
            length = 2;
            break;
        default: goto unexpected;
    }
    lexer.position = pos + length;
    return makeToken(lexer, start, pos + length, line, kind);

unexpected:
    lexer.errorLine = lexer.line;
    return Error::UnexpectedChar;
}

bool isKeyword(std::string_view text) {
    // By length first: most names are rejected without a compare.
    switch (text.size()) {
        case 2: return text == "fn" || text == "if" || text == "in" || text == "or" || text == "is";
        case 3: return text == "use" || text == "var" || text == "for" || text == "and" || text == "not" || text == "nil";
        case 4: return text == "else" || text == "true" || text == "host" || text == "self";
        case 5: return text == "param" || text == "while" || text == "break" || text == "false" || text == "trait" || text == "super";
        case 6: return text == "module" || text == "return" || text == "attach" || text == "native";
        case 8: return text == "continue";
        case 9: return text == "component";
        default: return false;
    }
}

std::string_view tokenKindName(TokenKind kind) {
    // The order must follow the values of TokenKind, since the kind is the index: `end` is 35 and
    // takes the 36th name. A kind added in the middle of the enum needs its name at the same
    // place.
    static constexpr std::string_view kNames[] = {
        "name", "integer", "float", "string", "(", ")", "{", "}", "[", "]", ",", ";", ".", "..", ":", "::", "@", "~",
        "=", "+=", "-=", "==", "!", "!=", "<", "<=", ">", ">=", "+", "-", "*", "/", "%", "&&", "||", "end",
    };
    auto i = static_cast<std::size_t>(kind);
    return i < std::size(kNames) ? kNames[i] : std::string_view("?");
}

}  // namespace halvren::script
