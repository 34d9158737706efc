/*
 * Lexes classic script text and parses it by recursive descent into arena records.
 * parseClassicFunctions reads a file through the runtime's reader, copies its text into the arena,
 * parses it and caches the result by lower-cased path. beginClassicParse must run first, since it
 * loads the first token; after that each parse step starts with `current` on its first token and,
 * on success, leaves it on the token after its last. Names and strings in the tree are views into
 * the parsed text, so the text must live as long as the tree. Errors go into the diagnostic once
 * and then travel up as codes.
 */
#include "classic/class_script.h"

#include <charconv>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "data/archive/safe_path.h"

namespace halvren::classic {

using script::ClassicOp;
using script::runtime::FaultDetail;
using script::runtime::ScriptRuntime;
using script::Span;

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Newline is left out on purpose: the lexer has to count it before skipping it.
bool isBlank(char c) { return c == 9 || c == 11 || c == 12 || c == 13 || c == 26 || c == 32; }

// An Error carries no position, so the line is left in the lexer, where the parser picks it up for
// its diagnostic.
Error lexFail(ClassicLexer& lexer, Error error, std::uint32_t line) {
    lexer.errorLine = line;
    return error;
}

}  // namespace

// Reads one token from `position` on and moves past it. At the end of the text it returns an end
// token, and does so again on every further call.
Result<ClassicToken> nextClassicToken(ClassicLexer& lexer) {
    const char* t = lexer.text;
    const std::uint32_t n = lexer.length;
    std::uint32_t& at = lexer.position;
    for (;;) {
        // Newlines are counted here and inside block comments. No other token can contain one, so
        // `line` stays right.
        while (at < n && (isBlank(t[at]) || t[at] == '\n')) {
            if (t[at] == '\n') ++lexer.line;
            ++at;
        }
        // `at` never passes `n`, so the unsigned difference cannot wrap. The comment stops on its
        // newline, which the blank loop then counts.
        if (n - at >= 2 && t[at] == '/' && t[at + 1] == '/') {
            while (at < n && t[at] != '\n') ++at;
            continue;
        }
        if (n - at >= 2 && t[at] == '/' && t[at + 1] == '*') {
            // An unclosed comment is reported at the line where it opens, not at the end of the
            // file.
            const std::uint32_t startLine = lexer.line;
            at += 2;
            for (;;) {
                if (n - at < 2) {
                    at = n;
                    return lexFail(lexer, Error::UnterminatedComment, startLine);
                }
                if (t[at] == '*' && t[at + 1] == '/') {
                    at += 2;
                    break;
                }
                if (t[at] == '\n') ++lexer.line;
                ++at;
            }
            continue;
        }
        break;
    }
    ClassicToken token;
    token.line = lexer.line;
    if (at >= n) {
        // Empty, but pointing at the end of the text, so that offsetOf gives the text's length for
        // this token.
        token.text = std::string_view(t + n, 0);
        token.kind = ClassicTokenKind::end;
        return token;
    }
    const std::uint32_t start = at;
    const char c = t[at];
    // Only a finished token moves the position; the error returns below leave it on the byte that
    // failed.
    auto make = [&](ClassicTokenKind kind, std::uint32_t size) {
        at = start + size;
        token.kind = kind;
        token.text = std::string_view(t + start, size);
        return token;
    };
    const bool nextIsEq = n - at >= 2 && t[at + 1] == '=';
    switch (c) {
        // There are no escapes: the next quote ends the string, and a newline before it is an
        // error. The token keeps both quotes; parsePrimary takes them off.
        case '"': {
            std::uint32_t end = at + 1;
            while (end < n && t[end] != '"' && t[end] != '\n') ++end;
            if (end >= n || t[end] != '"') return lexFail(lexer, Error::UnterminatedString, lexer.line);
            return make(ClassicTokenKind::string, end + 1 - start);
        }
        // The token is the whole rest of the line, so nothing after the directive is lexed by
        // itself; classicDirectivePath takes the path out later.
        case '#': {
            std::uint32_t end = at;
            while (end < n && t[end] != '\n') ++end;
            const std::string_view line(t + start, end - start);
            // Both directive words are eight characters long, and substr cuts to what is there, so
            // a shorter line simply fails to match.
            if (line.substr(0, 8) == "#include") return make(ClassicTokenKind::include, end - start);
            if (line.substr(0, 8) == "#inherit") return make(ClassicTokenKind::inherit, end - start);
            return lexFail(lexer, Error::UnknownDirective, lexer.line);
        }
        case '!': return nextIsEq ? make(ClassicTokenKind::not_equal, 2) : make(ClassicTokenKind::not_, 1);
        case '=': return nextIsEq ? make(ClassicTokenKind::equal, 2) : make(ClassicTokenKind::assign, 1);
        case '<': return nextIsEq ? make(ClassicTokenKind::less_equal, 2) : make(ClassicTokenKind::less, 1);
        case '>': return nextIsEq ? make(ClassicTokenKind::greater_equal, 2) : make(ClassicTokenKind::greater, 1);
        // Only the doubled forms are operators; a single one is an unexpected character.
        case '&':
        case '|':
            if (n - at >= 2 && t[at + 1] == c)
                return make(c == '&' ? ClassicTokenKind::and_and : ClassicTokenKind::or_or, 2);
            return lexFail(lexer, Error::UnexpectedChar, lexer.line);
        case '(': return make(ClassicTokenKind::left_paren, 1);
        case ')': return make(ClassicTokenKind::right_paren, 1);
        case '{': return make(ClassicTokenKind::left_brace, 1);
        case '}': return make(ClassicTokenKind::right_brace, 1);
        case ';': return make(ClassicTokenKind::semicolon, 1);
        case ',': return make(ClassicTokenKind::comma, 1);
        case '+': return make(ClassicTokenKind::plus, 1);
        case '-': return make(ClassicTokenKind::minus, 1);
        case '*': return make(ClassicTokenKind::star, 1);
        case '/': return make(ClassicTokenKind::slash, 1);
        default: break;
    }
    // Takes every digit and dot in one run, so "1.2.3" is one float token that parseFloatLiteral
    // refuses later. A sign is never part of the number; it is a unary operator.
    if (isDigit(c) || c == '.') {
        std::uint32_t end = at;
        bool dot = false;
        while (end < n && (isDigit(t[end]) || t[end] == '.')) {
            dot = dot || t[end] == '.';
            ++end;
        }
        return make(dot ? ClassicTokenKind::float_ : ClassicTokenKind::integer, end - start);
    }
    // A dot joins the name only when a letter follows: "a.b" is one identifier, while "a.1" is "a"
    // and then the float ".1". Keywords and type words come out as identifiers too.
    if (isLetter(c) || c == '_') {
        std::uint32_t end = at + 1;
        while (end < n) {
            const char d = t[end];
            if (isLetter(d) || isDigit(d) || d == '_') ++end;
            else if (d == '.' && end + 1 < n && isLetter(t[end + 1])) end += 2;
            else break;
        }
        return make(ClassicTokenKind::identifier, end - start);
    }
    return lexFail(lexer, Error::UnexpectedChar, lexer.line);
}

// Takes what follows the first blank and trims both ends, including the carriage return of a CRLF
// line; blanks inside the path stay. A directive with no blank in it gives an empty path.
std::string_view classicDirectivePath(std::string_view line) {
    const std::size_t blank = line.find_first_of("\t ");
    if (blank == std::string_view::npos) return {};
    std::string_view path = line.substr(blank + 1);
    const auto trimmed = [](char c) { return c == '\t' || c == '\r' || c == ' '; };
    while (!path.empty() && trimmed(path.front())) path.remove_prefix(1);
    while (!path.empty() && trimmed(path.back())) path.remove_suffix(1);
    return path;
}

namespace {

// Works only for tokens whose text points into the lexer's text, which holds for all that
// nextClassicToken makes, the end token included.
std::uint32_t offsetOf(const ClassicParser& p, const ClassicToken& token) {
    return static_cast<std::uint32_t>(token.text.data() - p.lexer.text);
}

// The parser does not know which file it reads, so the source is cleared here and left for the
// class loader to fill in.
Error failAt(ClassicParser& p, Error error, std::string_view message, std::uint32_t line) {
    p.diagnostic->source.clear();
    p.diagnostic->message = std::string(message);
    p.diagnostic->line = line;
    return error;
}

Error parseFail(ClassicParser& p, std::string_view message) {
    return failAt(p, Error::ParseError, message, p.current.line);
}

// Consumes the current token and reads the next one.
Status advance(ClassicParser& p) {
    // Taken before `current` is replaced. Nodes use it as their end, so a node's span leaves out
    // the blanks and comments after it.
    p.lastEnd = offsetOf(p, p.current) + static_cast<std::uint32_t>(p.current.text.size());
    auto next = nextClassicToken(p.lexer);
    if (!next) return failAt(p, next.error(), errorName(next.error()), p.lexer.errorLine);
    p.current = *next;
    return {};
}

// Keywords are not reserved by the lexer; they count only where the grammar asks for them. The
// comparison minds case, so "If" is an ordinary name.
bool isIdentifier(const ClassicParser& p, std::string_view word) {
    return p.current.kind == ClassicTokenKind::identifier && p.current.text == word;
}

std::optional<ClassicType> classicTypeWord(const ClassicToken& token) {
    if (token.kind != ClassicTokenKind::identifier) return std::nullopt;
    if (token.text == "int") return ClassicType::int_;
    if (token.text == "float") return ClassicType::float_;
    if (token.text == "string") return ClassicType::string;
    if (token.text == "object") return ClassicType::object;
    return std::nullopt;
}

// One counter for nested statements, expressions and unary operators together, so that deep input
// ends in a parse error rather than a stack overflow. The destructor takes the level back on every
// return, early error returns included.
struct NestingGuard {
    explicit NestingGuard(ClassicParser& p) : parser(p) { ++parser.nesting; }
    ~NestingGuard() { --parser.nesting; }
    bool tooDeep() const { return parser.nesting > kMaxClassicNesting; }
    ClassicParser& parser;
};

template <class T>
Span<T> keep(ClassicParser& p, const std::vector<T>& items) {
    return p.arena->copySpan(items);
}

// Sets where the expression begins; the caller sets `end` once its last token has been consumed.
ClassicExpr* newExpr(ClassicParser& p, ClassicExprKind kind, const ClassicToken& first) {
    ClassicExpr* e = p.arena->make<ClassicExpr>();
    e->kind = kind;
    e->line = first.line;
    e->start = offsetOf(p, first);
    return e;
}

// Takes digits only, always as decimal: "010" is 10.
Result<std::int32_t> parseIntLiteral(std::string_view text) {
    std::uint64_t value = 0;
    for (char c : text) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so the 64-bit value cannot wrap however long the literal is.
        // 2147483648 fails at its last digit, and since a minus is a separate operator, the lowest
        // int cannot be written as one literal.
        if (value > 2147483647u) return Error::Overflow;
    }
    return static_cast<std::int32_t>(value);
}

// Trailing dots are dropped first: "5." reads as 5, and "." alone becomes empty and is refused.
std::optional<float> parseFloatLiteral(std::string_view text) {
    while (!text.empty() && text.back() == '.') text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // The whole text must be used up: for "1.2.3" the conversion stops at the second dot.
    // from_chars moves `end` past the number even when it is out of range, so this test can come
    // before the one on `ec`.
    if (end != text.data() + text.size()) return std::nullopt;
    // from_chars gives the same code for too large and too small and leaves `value` unset. The
    // digits before the dot tell them apart: nothing but zeros there means the number is tiny.
    if (ec == std::errc::result_out_of_range) {
        // Too small for a float is 0; too large stays refused.
        const std::string_view whole = text.substr(0, text.find('.'));
        if (whole.find_first_not_of('0') != std::string_view::npos) return std::nullopt;
        return 0.0f;
    }
    if (ec != std::errc()) return std::nullopt;
    return value;
}

// Parses a literal, a name, a call or an expression in parentheses. Literals are converted before
// the token is consumed, so an error names the line of the literal.
Result<ClassicExpr*> parsePrimary(ClassicParser& p) {
    const ClassicToken first = p.current;
    switch (first.kind) {
        case ClassicTokenKind::integer: {
            auto value = parseIntLiteral(first.text);
            if (!value) return parseFail(p, "integer literal out of range");
            ClassicExpr* e = newExpr(p, ClassicExprKind::int_, first);
            e->intValue = *value;
            HV_TRY(advance(p));
            e->end = p.lastEnd;
            return e;
        }
        case ClassicTokenKind::float_: {
            auto value = parseFloatLiteral(first.text);
            if (!value) return parseFail(p, "bad float literal");
            ClassicExpr* e = newExpr(p, ClassicExprKind::float_, first);
            e->floatValue = *value;
            HV_TRY(advance(p));
            e->end = p.lastEnd;
            return e;
        }
        case ClassicTokenKind::string: {
            ClassicExpr* e = newExpr(p, ClassicExprKind::string, first);
            // The lexer has made sure of both quotes, so the size is at least 2 and an empty
            // string gives an empty view.
            e->text = first.text.substr(1, first.text.size() - 2);
            HV_TRY(advance(p));
            e->end = p.lastEnd;
            return e;
        }
        case ClassicTokenKind::identifier: {
            HV_TRY_ASSIGN(script::SymbolId symbol, script::internName(first.text));
            HV_TRY(advance(p));
            // Only the token after the name tells a call from a plain name; blanks between the
            // name and the parenthesis do not matter.
            if (p.current.kind != ClassicTokenKind::left_paren) {
                ClassicExpr* e = newExpr(p, ClassicExprKind::name, first);
                e->text = first.text;
                e->symbol = symbol;
                e->end = p.lastEnd;
                return e;
            }
            HV_TRY(advance(p));
            std::vector<ClassicExpr*> args;
            // An empty list is allowed, but after a comma another argument must follow, so "f(a,)"
            // fails with "expected expression".
            if (p.current.kind != ClassicTokenKind::right_paren) {
                for (;;) {
                    HV_TRY_ASSIGN(ClassicExpr * arg, parseClassicExpression(p));
                    args.push_back(arg);
                    if (p.current.kind != ClassicTokenKind::comma) break;
                    HV_TRY(advance(p));
                }
            }
            HV_TRY(expectClassicToken(p, ClassicTokenKind::right_paren, "expected ')' after arguments"));
            ClassicExpr* e = newExpr(p, ClassicExprKind::call, first);
            e->text = first.text;
            e->symbol = symbol;
            e->args = keep(p, args);
            e->end = p.lastEnd;
            return e;
        }
        case ClassicTokenKind::left_paren: {
            HV_TRY(advance(p));
            HV_TRY_ASSIGN(ClassicExpr * inner, parseClassicExpression(p));
            HV_TRY(expectClassicToken(p, ClassicTokenKind::right_paren, "expected ')'"));
            // Parentheses leave no node of their own: grouping shows only in the shape of the
            // tree, and the inner expression keeps a span without them.
            return inner;
        }
        default: return parseFail(p, "expected expression");
    }
}

}  // namespace

// Resets the parser completely, so one object can be used for several texts. The arena and the
// diagnostic are kept by pointer and must outlive the parse.
Status beginClassicParse(ClassicParser& parser, script::Arena& arena, std::string_view text, FaultDetail& diagnostic) {
    parser.arena = &arena;
    parser.lexer = ClassicLexer{};
    parser.lexer.text = text.data();
    parser.lexer.length = static_cast<std::uint32_t>(text.size());
    parser.diagnostic = &diagnostic;
    parser.lastEnd = 0;
    parser.nesting = 0;
    auto first = nextClassicToken(parser.lexer);
    if (!first) return failAt(parser, first.error(), errorName(first.error()), parser.lexer.errorLine);
    parser.current = *first;
    return {};
}

// On a mismatch nothing is consumed, so the error carries the line of the unexpected token, which
// may be below the place where the missing one belongs.
Status expectClassicToken(ClassicParser& p, ClassicTokenKind kind, std::string_view message) {
    if (p.current.kind != kind) return parseFail(p, message);
    return advance(p);
}

// Recurses to the right, so "!-a" is not of negated a. The operand is again a unary, never a
// product, so "-a * b" is (-a) * b. Each operator in a row takes one nesting level.
Result<ClassicExpr*> parseClassicUnary(ClassicParser& p) {
    NestingGuard guard(p);
    if (guard.tooDeep()) return parseFail(p, "nesting too deep");
    const ClassicToken first = p.current;
    if (first.kind == ClassicTokenKind::not_ || first.kind == ClassicTokenKind::minus) {
        HV_TRY(advance(p));
        HV_TRY_ASSIGN(ClassicExpr * operand, parseClassicUnary(p));
        ClassicExpr* e = newExpr(p, ClassicExprKind::unary, first);
        e->unaryOp = first.kind == ClassicTokenKind::not_ ? ClassicUnaryOp::not_ : ClassicUnaryOp::negate;
        e->left = operand;
        e->end = p.lastEnd;
        return e;
    }
    // A plus sign changes nothing and leaves no node: "+a" gives the node of a.
    if (first.kind == ClassicTokenKind::plus) {
        HV_TRY(advance(p));
        return parseClassicUnary(p);
    }
    return parsePrimary(p);
}

// Level 0 binds loosest and level 4 tightest: logic, equality, ordering, sums, products. "a + b *
// c" reads b * c at level 4 before level 3 builds the sum. Unlike in C, || and && share level 0
// and group from left to right, so "a || b && c" is (a || b) && c. The levels end at 4, so this
// recursion needs no nesting guard.
Result<ClassicExpr*> parseClassicBinary(ClassicParser& p, int level) {
    auto operand = [&]() { return level >= 4 ? parseClassicUnary(p) : parseClassicBinary(p, level + 1); };
    HV_TRY_ASSIGN(ClassicExpr * left, operand());
    for (;;) {
        // Stays empty when the operator belongs to another level; `left` is then returned and a
        // looser level up the call chain takes the operator.
        std::optional<ClassicOp> op;
        switch (p.current.kind) {
            case ClassicTokenKind::or_or: if (level == 0) op = ClassicOp::or_; break;
            case ClassicTokenKind::and_and: if (level == 0) op = ClassicOp::and_; break;
            case ClassicTokenKind::equal: if (level == 1) op = ClassicOp::eq; break;
            case ClassicTokenKind::not_equal: if (level == 1) op = ClassicOp::ne; break;
            case ClassicTokenKind::less: if (level == 2) op = ClassicOp::lt; break;
            case ClassicTokenKind::less_equal: if (level == 2) op = ClassicOp::le; break;
            case ClassicTokenKind::greater: if (level == 2) op = ClassicOp::gt; break;
            case ClassicTokenKind::greater_equal: if (level == 2) op = ClassicOp::ge; break;
            case ClassicTokenKind::plus: if (level == 3) op = ClassicOp::add; break;
            case ClassicTokenKind::minus: if (level == 3) op = ClassicOp::sub; break;
            case ClassicTokenKind::star: if (level == 4) op = ClassicOp::mul; break;
            case ClassicTokenKind::slash: if (level == 4) op = ClassicOp::div; break;
            default: break;
        }
        if (!op) return left;
        const ClassicToken opToken = p.current;
        HV_TRY(advance(p));
        HV_TRY_ASSIGN(ClassicExpr * right, operand());
        // The line is that of the operator, which matters when an expression runs over several
        // lines; the start is moved back to the left operand.
        ClassicExpr* e = newExpr(p, ClassicExprKind::binary, opToken);
        e->start = left->start;
        e->left = left;
        e->right = right;
        e->op = *op;
        e->end = p.lastEnd;
        // What has been built becomes the left operand of the next round, so operators of one
        // level group to the left: "8 - 3 - 2" is (8 - 3) - 2.
        left = e;
    }
}

// An assignment needs a bare name at the very start. In "a + b = 1" the equals sign is left over
// for the caller, which refuses it.
Result<ClassicExpr*> parseClassicExpression(ClassicParser& p) {
    NestingGuard guard(p);
    if (guard.tooDeep()) return parseFail(p, "nesting too deep");
    if (p.current.kind == ClassicTokenKind::identifier) {
        // Telling "a = 1" from "a + 1" takes one more token than the parser holds, so the lexer is
        // copied and put back if no assignment follows. An error in the token read ahead is
        // dropped here; the same text is lexed again after the restore and reports it then.
        const ClassicLexer saved = p.lexer;
        const ClassicToken name = p.current;
        auto after = nextClassicToken(p.lexer);
        if (after && after->kind == ClassicTokenKind::assign) {
            HV_TRY_ASSIGN(script::SymbolId symbol, script::internName(name.text));
            // Makes the equals sign the current token, so that advance steps over it in the usual
            // way.
            p.current = *after;
            HV_TRY(advance(p));
            // Recursing here groups to the right: "a = b = 1" sets a to the value of b = 1.
            HV_TRY_ASSIGN(ClassicExpr * value, parseClassicExpression(p));
            ClassicExpr* e = newExpr(p, ClassicExprKind::assign, name);
            e->text = name.text;
            e->symbol = symbol;
            e->right = value;
            e->end = p.lastEnd;
            return e;
        }
        p.lexer = saved;
        p.current = name;
    }
    return parseClassicBinary(p, 0);
}

// The current token must already be a type word: the result is dereferenced unchecked, and the
// callers test it first. One declaration holds one name and no initial value, so "int a = 1;"
// fails at the equals sign.
Result<ClassicDeclaration> parseClassicDeclaration(ClassicParser& p) {
    ClassicDeclaration d;
    d.typeCode = static_cast<std::uint8_t>(*classicTypeWord(p.current));
    d.start = offsetOf(p, p.current);
    HV_TRY(advance(p));
    if (p.current.kind != ClassicTokenKind::identifier) return parseFail(p, "expected variable name");
    d.name = p.current.text;
    d.line = p.current.line;
    HV_TRY_ASSIGN(d.symbol, script::internName(d.name));
    d.symbolPresent = true;
    HV_TRY(advance(p));
    HV_TRY(expectClassicToken(p, ClassicTokenKind::semicolon, "expected ';' after variable declaration"));
    d.end = p.lastEnd;
    return d;
}

Result<Span<ClassicStatement*>> parseClassicBlock(ClassicParser& p) {
    HV_TRY(expectClassicToken(p, ClassicTokenKind::left_brace, "expected '{'"));
    std::vector<ClassicStatement*> statements;
    while (p.current.kind != ClassicTokenKind::right_brace) {
        // Without this the end of the text would reach the statement parser and give the less
        // helpful "expected expression".
        if (p.current.kind == ClassicTokenKind::end) return parseFail(p, "unexpected end of file, expected '}'");
        HV_TRY_ASSIGN(ClassicStatement * s, parseClassicStatement(p));
        statements.push_back(s);
    }
    HV_TRY(advance(p));
    return keep(p, statements);
}

// The keyword and type tests must come before the expression branch, which would read "if (x)" as
// a call to a function named if.
Result<ClassicStatement*> parseClassicStatement(ClassicParser& p) {
    NestingGuard guard(p);
    if (guard.tooDeep()) return parseFail(p, "nesting too deep");
    const ClassicToken first = p.current;
    ClassicStatement* s = p.arena->make<ClassicStatement>();
    s->line = first.line;
    s->start = offsetOf(p, first);
    if (first.kind == ClassicTokenKind::include) {
        s->kind = ClassicStatementKind::include;
        // Only the path is stored; the file is not opened while parsing. A directive ends with its
        // line and needs no semicolon.
        s->path = classicDirectivePath(first.text);
        HV_TRY(advance(p));
    } else if (first.kind == ClassicTokenKind::left_brace) {
        s->kind = ClassicStatementKind::block;
        HV_TRY_ASSIGN(s->block, parseClassicBlock(p));
        // Taken before the optional semicolon is consumed, so the block's span stops at its brace;
        // the early return keeps the common assignment at the bottom from moving it.
        s->end = p.lastEnd;
        if (p.current.kind == ClassicTokenKind::semicolon) HV_TRY(advance(p));
        return s;
    } else if (first.kind == ClassicTokenKind::semicolon) {
        s->kind = ClassicStatementKind::empty;
        HV_TRY(advance(p));
    } else if (classicTypeWord(first)) {
        s->kind = ClassicStatementKind::declaration;
        HV_TRY_ASSIGN(s->declaration, parseClassicDeclaration(p));
    } else if (isIdentifier(p, "if")) {
        s->kind = ClassicStatementKind::if_;
        HV_TRY(advance(p));
        HV_TRY(expectClassicToken(p, ClassicTokenKind::left_paren, "expected '(' after if"));
        HV_TRY_ASSIGN(s->expr, parseClassicExpression(p));
        HV_TRY(expectClassicToken(p, ClassicTokenKind::right_paren, "expected ')' after if condition"));
        HV_TRY_ASSIGN(s->then, parseClassicStatement(p));
        // An else goes to the nearest if, because the inner statement is parsed first and takes
        // it. As a block swallows one semicolon after its brace, "if (a) { }; else b;" still finds
        // its else.
        if (isIdentifier(p, "else")) {
            HV_TRY(advance(p));
            HV_TRY_ASSIGN(s->otherwise, parseClassicStatement(p));
        }
    } else if (isIdentifier(p, "return")) {
        s->kind = ClassicStatementKind::return_;
        HV_TRY(advance(p));
        // A bare return leaves `expr` unset, which is how it differs from one with a value.
        if (p.current.kind != ClassicTokenKind::semicolon) {
            HV_TRY_ASSIGN(s->expr, parseClassicExpression(p));
            HV_TRY(expectClassicToken(p, ClassicTokenKind::semicolon, "expected ';' after return"));
        } else {
            HV_TRY(advance(p));
        }
    } else {
        s->kind = ClassicStatementKind::expression;
        HV_TRY_ASSIGN(s->expr, parseClassicExpression(p));
        HV_TRY(expectClassicToken(p, ClassicTokenKind::semicolon, "expected ';' after expression"));
    }
    s->end = p.lastEnd;
    return s;
}

namespace {

// Expects `current` on the word "function", which the caller has checked; the item's line and
// start are those of that word.
Result<ClassicItem> parseFunctionItem(ClassicParser& p) {
    ClassicItem item;
    item.kind = ClassicItemKind::function;
    item.line = p.current.line;
    item.start = offsetOf(p, p.current);
    HV_TRY(advance(p));
    if (p.current.kind != ClassicTokenKind::identifier) return parseFail(p, "expected function name");
    item.name = p.current.text;
    HV_TRY(advance(p));
    HV_TRY(expectClassicToken(p, ClassicTokenKind::left_paren, "expected '(' after function name"));
    std::vector<ClassicParam> params;
    if (p.current.kind != ClassicTokenKind::right_paren) {
        for (;;) {
            // Every parameter needs its own type word, and after a comma another parameter must
            // follow.
            const auto type = classicTypeWord(p.current);
            if (!type) return parseFail(p, "expected parameter type");
            HV_TRY(advance(p));
            if (p.current.kind != ClassicTokenKind::identifier) return parseFail(p, "expected parameter name");
            ClassicParam param;
            param.name = p.current.text;
            param.typeCode = static_cast<std::uint8_t>(*type);
            HV_TRY_ASSIGN(param.symbol, script::internName(param.name));
            params.push_back(param);
            HV_TRY(advance(p));
            if (p.current.kind != ClassicTokenKind::comma) break;
            HV_TRY(advance(p));
        }
    }
    HV_TRY(expectClassicToken(p, ClassicTokenKind::right_paren, "expected ')' after parameters"));
    item.params = keep(p, params);
    HV_TRY_ASSIGN(item.body, parseClassicBlock(p));
    item.end = p.lastEnd;
    if (p.current.kind == ClassicTokenKind::semicolon) HV_TRY(advance(p));

    auto* decl = p.arena->make<script::runtime::ClassicFunctionDecl>();
    decl->name = item.name;
    decl->params = item.params;
    decl->line = item.line;
    // The declaration holds the body as untyped pointers to the same statement records, so code
    // that reads it has to cast them back to ClassicStatement.
    std::vector<const void*> body(item.body.begin(), item.body.end());
    decl->body = keep(p, body);
    item.function = decl;
    return item;
}

}  // namespace

// Keeps the items in source order, which class loading relies on when two of them define the same
// function. Each round consumes at least one token or fails, so the loop ends; a stray "}" falls
// to the statement branch and is refused there.
Result<Span<ClassicItem>> parseClassicItems(ClassicParser& p) {
    std::vector<ClassicItem> items;
    while (p.current.kind != ClassicTokenKind::end) {
        const ClassicToken first = p.current;
        if (first.kind == ClassicTokenKind::include || first.kind == ClassicTokenKind::inherit) {
            ClassicItem item;
            item.kind = first.kind == ClassicTokenKind::include ? ClassicItemKind::include : ClassicItemKind::inherit;
            item.name = classicDirectivePath(first.text);
            item.line = first.line;
            item.start = offsetOf(p, first);
            HV_TRY(advance(p));
            item.end = p.lastEnd;
            items.push_back(item);
        } else if (isIdentifier(p, "function")) {
            HV_TRY_ASSIGN(ClassicItem item, parseFunctionItem(p));
            items.push_back(item);
        } else if (classicTypeWord(first)) {
            ClassicItem item;
            item.kind = ClassicItemKind::declaration;
            HV_TRY_ASSIGN(item.declaration, parseClassicDeclaration(p));
            item.name = item.declaration.name;
            item.line = item.declaration.line;
            item.start = item.declaration.start;
            item.end = item.declaration.end;
            items.push_back(item);
        } else {
            ClassicItem item;
            item.kind = ClassicItemKind::statement;
            HV_TRY_ASSIGN(item.statement, parseClassicStatement(p));
            item.line = item.statement->line;
            item.start = item.statement->start;
            item.end = item.statement->end;
            items.push_back(item);
        }
    }
    return keep(p, items);
}

namespace {

bool holdsControlByte(std::string_view path) {
    for (char c : path)
        if (static_cast<unsigned char>(c) < 32 || c == 127) return true;
    return false;
}

}  // namespace

// Only successful parses are cached, so a missing or broken file is read again at the next
// request. A hit returns the same record and leaves the diagnostic untouched.
Result<const ParsedClassicScript*> parseClassicFunctions(ScriptRuntime& runtime, std::string_view path,
                                                         FaultDetail& diagnostic) {
    // A class file parse is a boundary.
    return withMemoryBoundary([&]() -> Result<const ParsedClassicScript*> {
        std::string lowered = text::toLowerAscii(path);
        auto cached = runtime.classicScripts.find(lowered);
        if (cached != runtime.classicScripts.end()) return static_cast<const ParsedClassicScript*>(cached->second);
        // Comes before the read, so a refused path is not handed to the reader. The caller gets
        // the same error as for a missing file; only the log tells them apart.
        if (!data::isSafeRelativePath(path) || holdsControlByte(path)) {
            logWarningf("class ", path, ": not a safe path");
            return Error::ScriptNotFound;
        }
        if (runtime.readScript == nullptr) return Error::ScriptNotFound;
        // The reader gets the path as written; the lower-cased form serves only as the cache key
        // and as the script's recorded path.
        auto read = runtime.readScript(runtime.readScriptContext, path);
        // Running out of memory is passed on as itself; any other read error counts as a missing
        // script.
        if (!read) return read.error() == Error::OutOfMemory ? Error::OutOfMemory : Error::ScriptNotFound;
        if (!read->has_value()) return Error::ScriptNotFound;
        std::string_view source = **read;
        // The script ends at its first zero byte. Without one, find gives npos and the whole text
        // stays.
        source = source.substr(0, source.find('\0'));

        // A failed parse leaves only unreachable arena records behind.
        script::Arena& arena = runtime.arena;
        // The tree's views point into this copy; the text that was read goes away when the lambda
        // returns.
        const std::string_view kept = arena.copyText(source);
        ClassicParser parser;
        HV_TRY(beginClassicParse(parser, arena, kept, diagnostic));
        HV_TRY_ASSIGN(Span<ClassicItem> items, parseClassicItems(parser));
        auto* script = arena.make<ParsedClassicScript>();
        script->items = items;
        script->text = kept;
        // Has to come before the emplace below, which moves `lowered` away.
        script->path = arena.copyText(lowered);
        runtime.classicScripts.emplace(std::move(lowered), script);
        return static_cast<const ParsedClassicScript*>(script);
    });
}

Result<const ParsedClassicScript*> parseClassicFunctions(ScriptRuntime& runtime, std::string_view path) {
    return parseClassicFunctions(runtime, path, runtime.diagnostic);
}

// `out` is set only on success; after an error the caller's pointer is unchanged.
Status parseClassicScript(const ParsedClassicScript*& out, ScriptRuntime& runtime, std::string_view path,
                          FaultDetail& diagnostic) {
    HV_TRY_ASSIGN(out, parseClassicFunctions(runtime, path, diagnostic));
    return {};
}

}  // namespace halvren::classic
