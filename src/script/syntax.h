#pragma once

// The records of parsed function bodies: both the .hvs front end and the
// classic compiler make them, and the interpreter walks them as they are.
// Everything lives in the Arena of the parse; names are slices of the source
// or arena texts, and every name the runtime looks up is interned already.

#include <cstdint>
#include <string_view>

#include "script/opcodes.h"
#include "script/arena.h"
#include "script/symbols.h"
#include "script/value.h"

namespace halvren::script {

enum class ExprKind : std::uint8_t {
    literal = 0, local = 1, classicName = 2, call = 3, classicOp = 4, unary = 5, binary = 6, logical = 7,
    assign = 8, name = 9, host = 10, self = 11, field = 12, index = 13, listLiteral = 14, mapLiteral = 15,
    objectRef = 16, methodCall = 17, qualifiedName = 18, traitTest = 19,
};

enum class BinaryOp : std::uint8_t { add = 0, sub = 1, mul = 2, div = 3, eq = 4, ne = 5, lt = 6, le = 7, gt = 8, ge = 9, mod = 10 };
enum class UnaryOp : std::uint8_t { negate = 0, not_ = 1 };
enum class LogicalMode : std::uint8_t { and_ = 0, or_ = 1 };
enum class TraitTestMode : std::uint8_t { is = 0, as = 1, get = 2, all = 3 };
enum class SigilKind : std::uint8_t {
    none = 0, level = 1, scene = 2, dialog = 3, sound = 4, asset = 5, text = 6, character = 7, item = 8, weapon = 9, look = 10,
};
// The declared kind of a variable, parameter or schema field.
enum class VarKind : std::uint8_t { int_ = 0, float_ = 1, string = 2, object = 3, bool_ = 4, any = 5 };

struct ExprNode;
struct ComponentDecl;
struct TraitDecl;
struct TypeDecl;
struct EnumDecl;
struct ScriptFunction;

enum class TraitRefKind : std::uint8_t { any = 0, declaration = 1, named = 2, component = 3 };

// A trait test's reference; the checker fills it, the parser leaves kind any.
struct TraitRef {
    std::string_view name;
    TraitRefKind kind = TraitRefKind::any;
    const TraitDecl* declaration = nullptr;
};

enum class CallTargetKind : std::uint8_t {
    unlinked = 0, function = 1, native = 2, selfMethod = 3, componentFunction = 4, record = 5, enumValue = 6,
};

// What a call resolves to; the checker fills it, the interpreter reads it.
// The parser leaves it unlinked.
struct CallTarget {
    CallTargetKind kind = CallTargetKind::unlinked;
    std::uint8_t objectFirst = 0;  // componentFunction: the first argument is the object
    SymbolId native = 0;
    const ScriptFunction* function = nullptr;  // function, componentFunction
    // Per named argument, in written order, its parameter's position (< 32).
    Span<std::uint8_t> namedArgumentMap;
    TraitRef trait;                // that object must implement it
    const TypeDecl* record = nullptr;
    const EnumDecl* enumDecl = nullptr;
};

// A declared type resolved to a trait (a TraitRefKind); kind any for every
// other type.
struct TypeRef {
    std::string_view name;
    std::uint8_t kind = 0;
    const TraitDecl* declaration = nullptr;  // kind declaration only
};

struct NamedArg {
    std::string_view name;
    ExprNode* value = nullptr;
    std::uint64_t word = 0;
};

struct MethodCall {
    ExprNode* receiver;
    std::string_view name;
    Span<ExprNode*> args;
    Span<NamedArg> named;
    SymbolId symbol;
};

struct LocalOps {
    std::uint16_t slot;
};
struct ClassicNameOps {
    std::string_view name;
    SymbolId symbol;
    std::uint16_t slot;
    std::uint8_t hasLocal;
    std::uint8_t isThis;
};
struct CallOps {
    std::string_view name;
    Span<ExprNode*> args;
    Span<NamedArg> named;
    CallTarget* target;
    SymbolId symbol;
    std::uint8_t isSuper;
};
struct ClassicOpOps {
    Span<ExprNode*> args;
    script::ClassicOp op;
};
struct UnaryOps {
    ExprNode* operand;
    UnaryOp op;
};
struct BinaryOps {
    ExprNode* left;
    ExprNode* right;
    BinaryOp op;
};
struct LogicalOps {
    ExprNode* left;
    ExprNode* right;
    LogicalMode mode;
};
struct NameOps {
    std::string_view name;
    SymbolId symbol;
    // Where the variable was last found in an object's table; the runtime
    // tries it first and checks the key there, so a stale place costs only
    // the lookup it saves.
    mutable std::uint32_t slotHint = 0;
};
struct FieldOps {
    ExprNode* receiver;
    std::string_view name;
    SymbolId symbol;
};
struct IndexOps {
    ExprNode* container;
    ExprNode* index;
};
struct ListOps {
    Span<ExprNode*> items;
};
struct MapOps {
    Span<ExprNode*> keys;
    Span<ExprNode*> values;
};
struct TextOps {
    std::string_view name;  // objectRef and qualifiedName
};
struct TraitTestOps {
    ExprNode* operand;
    std::string_view trait;
    TraitRef* ref;
    TraitTestMode mode;
};

// A node is 40 bytes: operands wider than 32 bytes (calls, trait tests) sit
// in a record of their own, so the common nodes stay small.
struct ExprNode {
    union Operands {
        ScriptValue literal;
        LocalOps local;
        ClassicNameOps classicName;
        CallOps* call;
        ClassicOpOps classicOp;
        UnaryOps unary;
        BinaryOps binary;
        LogicalOps logical;
        const void* assign;  // the classic compiler's assignment record
        NameOps name;
        FieldOps field;
        IndexOps index;
        ListOps list;
        MapOps map;
        TextOps text;
        MethodCall* methodCall;
        TraitTestOps* traitTest;
        std::uint64_t raw[4];  // zeroes every member at once
        Operands() : raw{} {}
    } ops;
    ExprKind kind = ExprKind::literal;
    SigilKind sigil = SigilKind::none;
    // Height of the tree under this node (1 for a leaf); the parser caps it so
    // that walking a tree recursively never runs out of stack.
    std::uint16_t depth = 1;
    std::uint32_t line = 0;
};
static_assert(sizeof(ExprNode) == 40);
static_assert(sizeof(CallTarget) == 80);

enum class StatementKind : std::uint8_t {
    expressionStatement = 0, localDeclaration = 1, assignment = 2, ifStatement = 3, returnStatement = 4,
    whileStatement = 5, forStatement = 6, breakStatement = 7, continueStatement = 8, failStatement = 9,
};
enum class AssignTarget : std::uint8_t { local = 0, classicName = 1, name = 2, field = 3 };
enum class AssignOp : std::uint8_t { set = 0, add = 1, sub = 2 };

struct ScriptStatement;
using StatementList = Span<ScriptStatement>;

struct ClassicFault {
    std::string_view file;
    std::string_view message;
    std::uint32_t line;
    std::uint16_t error;  // an Error code
};

struct LocalDeclOps {
    std::uint16_t slot;
    VarKind kind;
};
struct AssignOps {
    // The target node's operands: for local its slot, for classicName its
    // name, symbol, slot and flags, for name its name and symbol, for field
    // its receiver, name and symbol.
    ExprNode::Operands target;
    ExprNode* value;
    AssignTarget targetKind;
    AssignOp op;
};
struct IfOps {
    ExprNode* condition;
    StatementList thenBody;
    StatementList elseBody;
};
struct WhileOps {
    ExprNode* condition;
    StatementList body;
};
struct ForOps {
    ExprNode* first;
    ExprNode* end;  // null without ..
    StatementList body;
    std::uint16_t slot;
};

// Where a classic statement came from; .hvs statements have none.
struct StatementSite {
    std::string_view sourceFile;
    std::uint64_t words[2] = {0, 0};
    // Two source offsets (start, end) of an assignment's value.
    std::uint64_t valueSpan = 0;
};

struct ScriptStatement {
    union Operands {
        ExprNode* expr;  // expressionStatement, returnStatement
        LocalDeclOps localDecl;
        AssignOps assign;
        IfOps ifStmt;
        WhileOps whileStmt;
        ForOps forStmt;
        const ClassicFault* fault;
        Operands() : expr(nullptr) {}
    } ops;
    StatementKind kind = StatementKind::expressionStatement;
    std::uint32_t line = 0;
    const StatementSite* site = nullptr;
};
static_assert(sizeof(ScriptStatement) == 64);

struct ScriptParam {
    std::string_view name;
    ExprNode* defaultValue = nullptr;
    std::string_view typeText;  // empty for no type and for built-in types
    TypeRef* typeRef = nullptr;
    std::uint16_t slot = 0;
    VarKind kind = VarKind::any;
};

struct ScriptFunction {
    std::string_view name;
    std::string_view sourceFile;
    Span<ScriptParam> params;
    StatementList body;
    Span<std::string_view> localNames;
    const ComponentDecl* owner = nullptr;
    std::uint32_t line = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t bodyStart = 0;
    std::uint16_t localCount = 0;
    std::uint8_t script = 1;
    // The body in the runtime's compiled form, for the runtime whose code
    // number is compiledFor (none when the body stays a tree); the parse
    // leaves both empty.
    mutable const void* compiled = nullptr;
    mutable std::uint64_t compiledFor = 0;
};

struct FieldDecl {
    std::string_view name;
    std::string_view typeText;
    ExprNode* defaultValue = nullptr;
    std::string_view label;
    TypeRef* typeRef = nullptr;
    SymbolId symbol = 0;
    std::uint32_t line = 0;
    std::uint8_t isVar = 0;
    VarKind kind = VarKind::any;
};

}  // namespace halvren::script
