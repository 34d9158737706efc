/*
 * Moves the parser through its tokens, one current and at most one peeked ahead, and builds the
 * names and strings the grammar needs. beginParse comes first, as it loads the token that the
 * expect and accept helpers test. A match goes through advanceToken; failures go through parseFail
 * or lexFail, which fill the diagnostic if there is one. Names and strings come back as views of
 * the source text or the arena, so both must outlive them.
 */
#include "script/parser.h"

#include <algorithm>

namespace halvren::script {

// The lexer already stands past a peeked token, so its position alone could not bring that token
// back.
SavedState saveState(const ParserState& s) { return {s.lexer, s.current, s.peeked, s.hasPeek, s.previousEnd}; }

// Rewinds the token stream only: modules, locals, nesting and a diagnostic already written stay as
// they are.
void restoreState(ParserState& s, const SavedState& saved) {
    s.lexer = saved.lexer;
    s.current = saved.current;
    s.peeked = saved.peeked;
    s.hasPeek = saved.hasPeek;
    s.previousEnd = saved.previousEnd;
}

Status beginParse(ParserState& s, std::string_view text, std::string_view fileName, ParseDiagnostic* diagnostic) {
    s.lexer = LexerState{text, 0, 1, 0};
    s.fileName = fileName;
    s.diagnostic = diagnostic;
    // An empty end token holds the place, so that a failed first read leaves no token of an
    // earlier text in current.
    s.current = Token{text.substr(0, 0), 1, 0, TokenKind::end};
    s.hasPeek = false;
    s.modules.clear();
    s.blockComponents.clear();
    s.locals = nullptr;
    s.moduleName = {};
    s.blockPath = {};
    s.traitMethodTarget = nullptr;
    s.previousEnd = 0;
    s.inComponentBody = s.bareNames = s.bodilessMethods = s.lastHadNoBody = false;
    s.nesting = 0;
    auto first = nextToken(s.lexer);
    if (!first) return lexFail(s, first.error());
    s.current = *first;
    return {};
}

// Reports the line of the current token, so call it before advancing past the token at fault. The
// message is copied and may be a temporary.
Error parseFail(ParserState& s, std::string_view message) {
    if (s.diagnostic != nullptr) {
        s.diagnostic->file = {};
        s.diagnostic->message.assign(message);
        s.diagnostic->line = s.current.line;
    }
    return Error::ParseError;
}

// Takes the line from the lexer because the faulty token never became current; on a peek, current
// may stand on an earlier line.
Error lexFail(ParserState& s, Error error) {
    if (s.diagnostic != nullptr) {
        s.diagnostic->file = {};
        // An editor's byte-order mark reads as a stray byte: say what it is.
        const bool byteOrderMark = error == Error::UnexpectedChar && s.lexer.position == 0 &&
                                   s.lexer.source.starts_with("\xEF\xBB\xBF");
        s.diagnostic->message.assign(byteOrderMark ? std::string_view("byte-order mark at the start") : errorName(error));
        s.diagnostic->line = s.lexer.errorLine;
    }
    return error;
}

Error nestingFail(ParserState& s) { return parseFail(s, "nesting too deep"); }

Status advanceToken(ParserState& s) {
    // Set before the move: leaving a 3-byte token that starts at 10 makes this 13. If the lexer
    // then fails, current keeps the old token.
    s.previousEnd = s.current.start + static_cast<std::uint32_t>(s.current.text.size());
    if (s.hasPeek) {
        s.current = s.peeked;
        s.hasPeek = false;
        return {};
    }
    auto token = nextToken(s.lexer);
    if (!token) return lexFail(s, token.error());
    s.current = *token;
    return {};
}

Result<Token> peekToken(ParserState& s) {
    if (!s.hasPeek) {
        auto token = nextToken(s.lexer);
        if (!token) return lexFail(s, token.error());
        s.peeked = *token;
        s.hasPeek = true;
    }
    return s.peeked;
}

Result<Token> expectToken(ParserState& s, TokenKind kind, std::string_view message) {
    if (s.current.kind != kind) return parseFail(s, message);
    Token token = s.current;
    HV_TRY(advanceToken(s));
    return token;
}

// False means nothing moved; an error can only come from lexing the token after the match.
Result<bool> acceptToken(ParserState& s, TokenKind kind) {
    if (s.current.kind != kind) return false;
    HV_TRY(advanceToken(s));
    return true;
}

Result<bool> acceptWord(ParserState& s, std::string_view word) {
    if (!atName(s, word)) return false;
    HV_TRY(advanceToken(s));
    return true;
}

Result<std::string_view> expectName(ParserState& s, std::string_view what) {
    if (s.current.kind != TokenKind::name || isKeyword(s.current.text)) {
        std::string message = "expected ";
        message += what;
        return parseFail(s, message);
    }
    std::string_view name = s.current.text;
    HV_TRY(advanceToken(s));
    return name;
}

Result<std::string_view> parseQualifiedName(ParserState& s, std::string_view what) {
    HV_TRY_ASSIGN(std::string_view first, expectName(s, what));
    // Most names have one segment: no list for them.
    if (s.current.kind != TokenKind::coloncolon) return first;
    std::vector<std::string_view> segments{first};
    while (s.current.kind == TokenKind::coloncolon) {
        HV_TRY(advanceToken(s));
        HV_TRY_ASSIGN(std::string_view next, expectName(s, what));
        segments.push_back(next);
    }
    return joinQualifiedSegments(s.arena, segments);
}

// Drops the first and last byte unchecked, so the token must come with its quotes; a text under
// two bytes gives an empty string.
std::string_view unescapeString(Arena& arena, std::string_view tokenText) {
    std::string_view content = tokenText.size() >= 2 ? tokenText.substr(1, tokenText.size() - 2) : std::string_view();
    if (content.find('\\') == std::string_view::npos) return content;
    // The content's size is enough: an escape shrinks from two bytes to one or, if unknown, keeps
    // both.
    char* out = static_cast<char*>(arena.allocate(content.size(), 1));
    std::size_t n = 0;
    for (std::size_t i = 0; i < content.size(); ++i) {
        char c = content[i];
        if (c == '\\' && i + 1 < content.size()) {
            char e = content[i + 1];
            // Skipping the escaped byte keeps it from starting an escape itself: two backslashes
            // and an n give one backslash and an n.
            ++i;
            if (e == '"') out[n++] = '"';
            else if (e == '\\') out[n++] = '\\';
            else if (e == 'n') out[n++] = '\n';
            else if (e == 't') out[n++] = '\t';
            else {
                out[n++] = '\\';
                out[n++] = e;
            }
        } else {
            out[n++] = c;
        }
    }
    return {out, n};
}

std::string_view concat(Arena& arena, std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (std::string_view part : parts) size += part.size();
    char* out = static_cast<char*>(arena.allocate(size, 1));
    std::size_t n = 0;
    for (std::string_view part : parts) {
        std::copy_n(part.data(), part.size(), out + n);
        n += part.size();
    }
    return {out, size};
}

std::string_view joinQualifiedName(Arena& arena, std::string_view a, std::string_view b) { return concat(arena, {a, "::", b}); }
// Needs at least one segment, since front() is read below.
std::string_view joinQualifiedSegments(Arena& arena, const std::vector<std::string_view>& segments) {
    if (segments.size() == 1) return segments[0];
    // Written without blanks or comments, the name is a slice of the text.
    bool written = true;
    for (std::size_t i = 0; i + 1 < segments.size() && written; ++i) {
        const char* after = segments[i].data() + segments[i].size();
        // In "a::b" the first segment ends at offset 1 and the next starts at 3, so the slice
        // works; in "a :: b" it starts at 5 and the name is rebuilt in the arena.
        written = segments[i + 1].data() == after + 2 && after[0] == ':' && after[1] == ':';
    }
    if (written) {
        const char* first = segments.front().data();
        return {first, static_cast<std::size_t>(segments.back().data() + segments.back().size() - first)};
    }
    std::size_t size = 0;
    for (std::string_view segment : segments) size += segment.size() + 2;
    // The loop counted a separator for the last segment too: "a" and "bc" give 3 + 4 - 2 = 5
    // bytes.
    size -= 2;
    char* out = static_cast<char*>(arena.allocate(size, 1));
    std::size_t n = 0;
    for (std::string_view segment : segments) {
        if (n != 0) {
            out[n++] = ':';
            out[n++] = ':';
        }
        std::copy_n(segment.data(), segment.size(), out + n);
        n += segment.size();
    }
    return {out, size};
}
std::string_view joinPath(Arena& arena, std::string_view dir, std::string_view name) { return concat(arena, {dir, "/", name}); }

}  // namespace halvren::script
