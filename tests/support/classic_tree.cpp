/*
 * Turns classic script source into compact text that tests can compare with one string. One path
 * runs the parser and prints its items, statements and expressions as nested parentheses; another
 * runs the lexer alone and prints its tokens. Errors become text as well, so a test of bad input
 * is also a string comparison. ClassicFiles stands in for script files on disk by answering the
 * runtime's read callback from memory.
 */
#include "support/classic_tree.h"

#include <cstdio>

#include "base/error.h"
#include "base/text.h"
#include "script/opcodes.h"

namespace halvren::testing {

using namespace classic;

namespace {

std::string_view typeWord(std::uint8_t code) {
    static constexpr std::string_view kWords[] = {"int", "float", "string", "object", "bool", "any"};
    // The word order must match the type codes, 0 for int up to 5 for any; a larger code prints as
    // "?".
    return code < std::size(kWords) ? kWords[code] : std::string_view("?");
}

std::string floatText(float value) {
    char buffer[32];
    // %g keeps at most six significant digits and drops trailing zeros, so 1.0 becomes "1f", which
    // still differs from the integer "1".
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return std::string(buffer) + "f";
}

// Lower case and forward slashes make different spellings of a path meet at one key: "Std\A.h"
// becomes "std/a.h".
std::string normalized(std::string_view path) {
    std::string out = text::toLowerAscii(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

}  // namespace

// Operators come first and each nested operation has its own parentheses, so precedence shows in
// the text: assigning a negated 1 to a gives "(= a (neg 1))". The method calls itself for each
// operand, so its stack use grows with the depth of the expression.
std::string classicExprTree(const ClassicExpr* e) {
    if (e == nullptr) return "null";
    switch (e->kind) {
        case ClassicExprKind::int_: return std::to_string(e->intValue);
        case ClassicExprKind::float_: return floatText(e->floatValue);
        case ClassicExprKind::string: return text::cat("\"", e->text, "\"");
        case ClassicExprKind::name: return std::string(e->text);
        case ClassicExprKind::call: {
            std::string out = text::cat("(call ", e->text);
            for (const ClassicExpr* arg : e->args) out += text::cat(" ", classicExprTree(arg));
            return out + ")";
        }
        case ClassicExprKind::unary:
            return text::cat("(", e->unaryOp == ClassicUnaryOp::not_ ? "not " : "neg ", classicExprTree(e->left), ")");
        case ClassicExprKind::binary:
            return text::cat("(", script::classicOpName(e->op), " ", classicExprTree(e->left), " ",
                             classicExprTree(e->right), ")");
        case ClassicExprKind::assign: return text::cat("(= ", e->text, " ", classicExprTree(e->right), ")");
    }
    // Reached only by a kind value that none of the cases names.
    return "?";
}

std::string classicStatementTree(const ClassicStatement* s) {
    if (s == nullptr) return "null";
    switch (s->kind) {
        case ClassicStatementKind::expression: return text::cat("(expr ", classicExprTree(s->expr), ")");
        case ClassicStatementKind::declaration:
            return text::cat("(var ", typeWord(s->declaration.typeCode), " ", s->declaration.name, ")");
        case ClassicStatementKind::include: return text::cat("(include \"", s->path, "\")");
        case ClassicStatementKind::block: {
            std::string out = "(block";
            for (const ClassicStatement* inner : s->block) out += text::cat(" ", classicStatementTree(inner));
            return out + ")";
        }
        case ClassicStatementKind::if_: {
            std::string out = text::cat("(if ", classicExprTree(s->expr), " ", classicStatementTree(s->then));
            // The else branch is printed only when there is one, so an if without it has two parts
            // and not a trailing "null".
            if (s->otherwise != nullptr) out += text::cat(" ", classicStatementTree(s->otherwise));
            return out + ")";
        }
        case ClassicStatementKind::return_:
            return s->expr == nullptr ? "(return)" : text::cat("(return ", classicExprTree(s->expr), ")");
        case ClassicStatementKind::empty: return "(empty)";
    }
    return "?";
}

std::string classicItemsTree(script::Span<ClassicItem> items) {
    std::string out;
    for (const ClassicItem& item : items) {
        // The separator goes before every item but the first, so the result has no stray space at
        // either end, and no items give an empty string.
        if (!out.empty()) out += " ";
        switch (item.kind) {
            case ClassicItemKind::inherit: out += text::cat("(inherit \"", item.name, "\")"); break;
            case ClassicItemKind::include: out += text::cat("(include \"", item.name, "\")"); break;
            case ClassicItemKind::declaration:
                out += text::cat("(var ", typeWord(item.declaration.typeCode), " ", item.declaration.name, ")");
                break;
            case ClassicItemKind::function: {
                out += text::cat("(function ", item.name, " (");
                // Parameters are pairs of type and name without commas, as in "(function f (int a
                // float b) ...)", and the inner parentheses stay even when there are none.
                for (std::uint32_t i = 0; i < item.params.count; ++i)
                    out += text::cat(i == 0 ? "" : " ", typeWord(item.params[i].typeCode), " ", item.params[i].name);
                out += ")";
                for (const ClassicStatement* s : item.body) out += text::cat(" ", classicStatementTree(s));
                out += ")";
                break;
            }
            case ClassicItemKind::statement: out += classicStatementTree(item.statement); break;
        }
    }
    return out;
}

std::string classicParseTree(std::string_view source) {
    script::Arena arena;
    script::runtime::FaultDetail diagnostic;
    ClassicParser parser;
    // Parsing stops at the first NUL character; without one, find returns npos and substr keeps
    // the whole source.
    const std::string_view text = source.substr(0, source.find('\0'));
    // The diagnostic is captured by reference because it is filled in by the parser calls after
    // this point.
    auto fail = [&](Error e) {
        return text::cat("error ", errorName(e), " ", diagnostic.line, ": ", diagnostic.message);
    };
    if (auto begun = beginClassicParse(parser, arena, text, diagnostic); !begun) return fail(begun.error());
    auto items = parseClassicItems(parser);
    if (!items) return fail(items.error());
    // The tree is written out here because the arena given to the parser ends with this method;
    // the returned string owns its text.
    return classicItemsTree(*items);
}

std::string classicTokens(std::string_view text) {
    // The entries must follow the order of ClassicTokenKind, whose value is the index. The first
    // six, 0 to 5, are the kinds printed with their text.
    static constexpr std::string_view kKinds[] = {
        "ident", "int", "float", "string", "include", "inherit", "(", ")", "{", "}", ";", ",", "=", "==",
        "!",     "!=",  "<",     "<=",     ">",       ">=",      "+", "-", "*", "/", "&&", "||", "end"};
    ClassicLexer lexer;
    lexer.text = text.data();
    lexer.length = static_cast<std::uint32_t>(text.size());
    std::string out;
    for (;;) {
        auto token = nextClassicToken(lexer);
        if (!out.empty()) out += " ";
        // The error is handled before the token is read, and its line comes from the lexer because
        // there is no token to ask.
        if (!token) return out + text::cat("error ", errorName(token.error()), " ", lexer.errorLine);
        const auto kind = static_cast<std::size_t>(token->kind);
        if (token->kind == ClassicTokenKind::end) return out + "end";
        const bool named = kind <= 5;
        out += named ? text::cat(kKinds[kind], ":", token->text) : std::string(kKinds[kind]);
        if (token->line != 1) out += text::cat("@", token->line);
    }
}

// Adding a path again, in any case or slash style, replaces the earlier text.
void ClassicFiles::add(std::string_view path, std::string_view text) { files[normalized(path)] = std::string(text); }

void ClassicFiles::install(script::runtime::ScriptRuntime& runtime) {
    // The runtime keeps a plain pointer to this object, so it must stay alive and in place while
    // the runtime may read scripts.
    runtime.readScriptContext = this;
    runtime.readScript = [](void* context, std::string_view path) -> Result<std::optional<std::string>> {
        auto& self = *static_cast<ClassicFiles*>(context);
        ++self.reads;
        // Reads are counted by the path exactly as asked for, before normalizing, and misses count
        // too: "A.h" and "a.h" find the same file but have separate counts.
        ++self.readsByPath[std::string(path)];
        auto found = self.files.find(normalized(path));
        // A file that is not there is a successful answer with no text, which keeps it apart from
        // a read error.
        if (found == self.files.end()) return std::optional<std::string>();
        return std::optional<std::string>(found->second);
    };
}

}  // namespace halvren::testing
