#pragma once

// The reader of Vardun's class-script language: its lexer, its parser and the
// runtime's cache of parsed class files. Nothing here runs code.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "script/arena.h"
#include "script/opcodes.h"
#include "script/runtime/runtime.h"
#include "script/symbols.h"

namespace halvren::classic {

enum class ClassicTokenKind : std::uint8_t {
    identifier = 0,
    integer = 1,
    float_ = 2,
    string = 3,
    include = 4,
    inherit = 5,
    left_paren = 6,
    right_paren = 7,
    left_brace = 8,
    right_brace = 9,
    semicolon = 10,
    comma = 11,
    assign = 12,
    equal = 13,
    not_ = 14,
    not_equal = 15,
    less = 16,
    less_equal = 17,
    greater = 18,
    greater_equal = 19,
    plus = 20,
    minus = 21,
    star = 22,
    slash = 23,
    and_and = 24,
    or_or = 25,
    end = 26,
};

struct ClassicToken {
    std::string_view text;  // a slice of the source text
    std::uint32_t line = 0;
    ClassicTokenKind kind = ClassicTokenKind::end;
};

struct ClassicLexer {
    const char* text = nullptr;
    std::uint32_t length = 0;
    std::uint32_t position = 0;
    std::uint32_t line = 1;
    std::uint32_t errorLine = 0;  // the line a lexer error is reported at
};

// UnexpectedChar, UnterminatedString, UnterminatedComment, UnknownDirective.
Result<ClassicToken> nextClassicToken(ClassicLexer& lexer);
// The path of an #include or #inherit line: after its first tab or space,
// trimmed of tabs, carriage returns and spaces.
std::string_view classicDirectivePath(std::string_view line);

enum class ClassicType : std::uint8_t { int_ = 0, float_ = 1, string = 2, object = 3 };

// The runtime keeps these records of a parsed file as they are.
using ClassicParam = script::runtime::ClassicParamDecl;
using ClassicDeclaration = script::runtime::ClassicDeclaration;
using ClassicFunctionEntry = script::runtime::FunctionSlot;

enum class ClassicExprKind : std::uint8_t {
    int_ = 0,
    float_ = 1,
    string = 2,
    name = 3,
    call = 4,
    unary = 5,
    binary = 6,
    assign = 7,
};
enum class ClassicUnaryOp : std::uint8_t { negate = 0, not_ = 1 };

struct ClassicExpr {
    ClassicExprKind kind = ClassicExprKind::int_;
    std::uint32_t line = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::int32_t intValue = 0;
    float floatValue = 0;
    // A string's text between its quotes, or the name, callee or target.
    std::string_view text;
    script::SymbolId symbol = 0;
    script::Span<ClassicExpr*> args;
    ClassicExpr* left = nullptr;  // also the operand of a unary
    ClassicExpr* right = nullptr;  // also an assignment's value
    ClassicUnaryOp unaryOp = ClassicUnaryOp::negate;
    script::ClassicOp op = script::ClassicOp::add;
};

enum class ClassicStatementKind : std::uint8_t {
    expression = 0,
    declaration = 1,
    include = 2,
    block = 3,
    if_ = 4,
    return_ = 5,
    empty = 6,
};

struct ClassicStatement {
    ClassicStatementKind kind = ClassicStatementKind::empty;
    std::uint32_t line = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    ClassicExpr* expr = nullptr;  // expression, if condition, return value
    ClassicDeclaration declaration;
    std::string_view path;  // include
    script::Span<ClassicStatement*> block;
    ClassicStatement* then = nullptr;
    ClassicStatement* otherwise = nullptr;
};

enum class ClassicItemKind : std::uint8_t { inherit = 0, include = 1, declaration = 2, function = 3, statement = 4 };

struct ClassicItem {
    ClassicItemKind kind = ClassicItemKind::statement;
    std::string_view name;  // function name or directive path
    script::Span<ClassicParam> params;
    script::Span<ClassicStatement*> body;
    std::uint32_t line = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    ClassicDeclaration declaration;
    ClassicStatement* statement = nullptr;
    // A function as the runtime compiles it, made once with the parse.
    const script::runtime::ClassicFunctionDecl* function = nullptr;
};

struct ParsedClassicScript {
    script::Span<ClassicItem> items;
    std::string_view text;  // the kept source text, cut at its first NUL
    std::string_view path;  // lower-cased
};

// The parser's state; nodes go to the arena.
struct ClassicParser {
    script::Arena* arena = nullptr;
    ClassicLexer lexer;
    script::runtime::FaultDetail* diagnostic = nullptr;
    ClassicToken current;
    std::uint32_t lastEnd = 0;  // end offset of the last token consumed
    std::uint32_t nesting = 0;
};

// Deeper nesting of expressions, unary operators, blocks and if chains is
// "nesting too deep", so that hostile text cannot exhaust the stack.
inline constexpr std::uint32_t kMaxClassicNesting = 256;

// Makes the parser over a text and reads its first token.
Status beginClassicParse(ClassicParser& parser, script::Arena& arena, std::string_view text,
                         script::runtime::FaultDetail& diagnostic);
Status expectClassicToken(ClassicParser& parser, ClassicTokenKind kind, std::string_view message);
Result<ClassicStatement*> parseClassicStatement(ClassicParser& parser);
Result<script::Span<ClassicStatement*>> parseClassicBlock(ClassicParser& parser);
Result<ClassicDeclaration> parseClassicDeclaration(ClassicParser& parser);
Result<ClassicExpr*> parseClassicExpression(ClassicParser& parser);
Result<ClassicExpr*> parseClassicBinary(ClassicParser& parser, int level);
Result<ClassicExpr*> parseClassicUnary(ClassicParser& parser);
// The items of a whole text, without the cache.
Result<script::Span<ClassicItem>> parseClassicItems(ClassicParser& parser);

// The parsed class file at `path`: from the runtime's cache by lower-cased
// path, else read through the runtime's script-reading hook with the path as
// written, parsed and cached. ScriptNotFound leaves the diagnostic alone; a
// parse error writes it with an empty file name and is not cached.
Result<const ParsedClassicScript*> parseClassicFunctions(script::runtime::ScriptRuntime& runtime, std::string_view path,
                                                         script::runtime::FaultDetail& diagnostic);
Result<const ParsedClassicScript*> parseClassicFunctions(script::runtime::ScriptRuntime& runtime, std::string_view path);
// The same in the shape of the compiler's include hook.
Status parseClassicScript(const ParsedClassicScript*& out, script::runtime::ScriptRuntime& runtime, std::string_view path,
                          script::runtime::FaultDetail& diagnostic);

}  // namespace halvren::classic
