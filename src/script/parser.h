#pragma once

// The state of one parse and the recursive-descent steps that the
// declaration, statement and expression parsers share.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/result.h"
#include "base/text.h"
#include "script/arena.h"
#include "script/lexer.h"
#include "script/syntax.h"

namespace halvren::script {

struct ScriptModule;
struct TraitMethodTexts;

// Where and why a parse failed. The file stays empty; the caller names it.
struct ParseDiagnostic {
    std::string_view file;
    std::string message;
    std::uint32_t line = 0;
};

// Nesting deeper than this (blocks, modules, parentheses, prefixes) is a
// parse error, so hostile input cannot exhaust the stack.
inline constexpr int kMaxNesting = 256;
// Height of one expression tree; left-leaning operator chains grow it without
// nesting, and the interpreter walks trees recursively.
inline constexpr std::uint16_t kMaxExprDepth = 1000;
inline constexpr std::size_t kMaxLocals = 65535;

// The local names of the function being parsed, in slot order, with an
// index so that big functions cost no quadratic scans.
class LocalNames {
public:
    LocalNames() = default;
    LocalNames(std::initializer_list<std::string_view> names) {
        for (std::string_view name : names) add(name);
    }
    std::optional<std::uint16_t> find(std::string_view name) const {
        auto found = index_.find(name);
        if (found == index_.end()) return std::nullopt;
        return found->second;
    }
    std::uint16_t add(std::string_view name) {
        auto slot = static_cast<std::uint16_t>(names_.size());
        names_.push_back(name);
        index_.emplace(name, slot);
        return slot;
    }
    const std::vector<std::string_view>& names() const { return names_; }
    std::size_t size() const { return names_.size(); }

private:
    std::vector<std::string_view> names_;
    std::unordered_map<std::string_view, std::uint16_t> index_;
};

// Names declared so far in one list, for the "declared twice" checks;
// `caseBlind` compares ASCII letters of any case as equal.
class NameSet {
public:
    explicit NameSet(bool caseBlind = false) : caseBlind_(caseBlind) {}
    // False when the name was there already.
    bool insert(std::string_view name) {
        return names_.insert(caseBlind_ ? text::toLowerAscii(name) : std::string(name)).second;
    }

private:
    bool caseBlind_;
    std::unordered_set<std::string> names_;
};

struct ParserState {
    explicit ParserState(Arena& a) : arena(a) {}

    Arena& arena;
    LexerState lexer;
    ParseDiagnostic* diagnostic = nullptr;
    std::string_view fileName;
    // The built-in foundation text: engine-only syntax is accepted. Set by
    // the caller for the embedded text only, never from a file's name.
    bool foundation = false;

    Token current;
    Token peeked;
    bool hasPeek = false;

    std::vector<ScriptModule*> modules;
    LocalNames* locals = nullptr;
    std::string_view moduleName;
    std::vector<ComponentDecl*> blockComponents;
    std::string_view blockPath;
    TraitMethodTexts* traitMethodTarget = nullptr;
    std::uint32_t previousEnd = 0;

    bool inComponentBody = false;
    bool bareNames = false;
    bool bodilessMethods = false;
    bool lastHadNoBody = false;

    int nesting = 0;
};

// Copies the lexer position, the current and the peeked token, so that a
// construct can be tried and backed out of.
struct SavedState {
    LexerState lexer;
    Token current;
    Token peeked;
    bool hasPeek;
    std::uint32_t previousEnd;
};

SavedState saveState(const ParserState& s);
void restoreState(ParserState& s, const SavedState& saved);

// Starts a parse of `text`: resets the state and reads the first token.
Status beginParse(ParserState& s, std::string_view text, std::string_view fileName, ParseDiagnostic* diagnostic);

// Fills the diagnostic at the current token's line and gives ParseError.
Error parseFail(ParserState& s, std::string_view message);
// Fills the diagnostic of a lexical error and gives that error.
Error lexFail(ParserState& s, Error error);

Status advanceToken(ParserState& s);
Result<Token> peekToken(ParserState& s);
Result<Token> expectToken(ParserState& s, TokenKind kind, std::string_view message);
Result<bool> acceptToken(ParserState& s, TokenKind kind);
Result<bool> acceptWord(ParserState& s, std::string_view word);
Result<std::string_view> expectName(ParserState& s, std::string_view what);
Result<std::string_view> parseQualifiedName(ParserState& s, std::string_view what);
std::string_view unescapeString(Arena& arena, std::string_view tokenText);
// Joins the parts into one text held by the arena.
std::string_view concat(Arena& arena, std::initializer_list<std::string_view> parts);
std::string_view joinQualifiedName(Arena& arena, std::string_view a, std::string_view b);
// Joins all segments with "::" in one copy, so long names stay linear.
std::string_view joinQualifiedSegments(Arena& arena, const std::vector<std::string_view>& segments);
std::string_view joinPath(Arena& arena, std::string_view dir, std::string_view name);

inline bool atName(const ParserState& s, std::string_view word) {
    return s.current.kind == TokenKind::name && s.current.text == word;
}

// Counts one level of nesting for its lifetime; `ok` is false beyond the limit.
class NestingGuard {
public:
    explicit NestingGuard(ParserState& s) : s_(s) { ++s_.nesting; }
    ~NestingGuard() { --s_.nesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    bool ok() const { return s_.nesting <= kMaxNesting; }

private:
    ParserState& s_;
};
Error nestingFail(ParserState& s);

// Expressions.
// Reads a float token's text; false when the reader rejects it.
bool readFloat(std::string_view text, float& out);
Result<ExprNode*> parseExpression(ParserState& s);
struct CallArgs {
    Span<ExprNode*> args;
    Span<NamedArg> named;
};
Result<CallArgs> parseCallArgs(ParserState& s);
Result<ExprNode*> parseCallNode(ParserState& s, std::uint32_t line, std::string_view name, bool isSuper);

// Statements.
Result<StatementList> parseBlock(ParserState& s);
Result<StatementList> parseBody(ParserState& s);
Status parseStatement(ParserState& s, std::vector<ScriptStatement>& list);
Result<std::uint16_t> declareLocal(ParserState& s, std::string_view name);
// Appends a statement with no site (the function names the file); the
// caller fills its operands before appending another.
ScriptStatement& emitStatement(ParserState& s, std::vector<ScriptStatement>& list, StatementKind kind, std::uint32_t line);

// Types, fields and function heads.
VarKind varKindOfType(std::string_view typeText);
Result<std::string_view> parseTypeArgs(ParserState& s, std::string_view base);
TypeRef* typeRefFor(ParserState& s, std::string_view typeText);
Result<FieldDecl*> parseField(ParserState& s, bool isVar, bool typeRequired);
struct DocText {
    std::string_view text;
    std::string_view copy;  // the record fields that hold such texts keep both
};
Result<DocText> parseDocText(ParserState& s, std::string_view what);
Result<ScriptFunction*> parseFunction(ParserState& s, const ComponentDecl* owner);

}  // namespace halvren::script
