/*
 * Builds the syntax nodes that row calls consist of and collects the calls in a list. The literal
 * makers share makeLiteral, while makeCallNode joins such nodes, or parsed ones, into a call with
 * named arguments. Nodes belong to the arena passed in.
 */
#include "rules/load/pending_rows.h"

#include <new>

#include "script/parser.h"

namespace halvren::rules {

Status PendingRows::append(script::ExprNode* call) {
    calls.push_back(call);
    return {};
}

namespace {

script::ExprNode* makeLiteral(script::Arena& arena, const script::ScriptValue& value, std::uint32_t line) {
    auto* node = arena.make<script::ExprNode>();
    node->kind = script::ExprKind::literal;
    node->ops.literal = value;
    node->line = line;
    return node;
}

}  // namespace

script::ExprNode* makeStringNode(script::Arena& arena, std::string_view text, script::SigilKind mark,
                                 std::uint32_t line) {
    script::ExprNode* node = makeLiteral(arena, script::ScriptValue::ofString(text), line);
    node->sigil = mark;
    return node;
}

script::ExprNode* makeIntNode(script::Arena& arena, std::int32_t value, std::uint32_t line) {
    return makeLiteral(arena, script::ScriptValue::ofInt(value), line);
}

script::ExprNode* makeBoolNode(script::Arena& arena, bool value, std::uint32_t line) {
    return makeLiteral(arena, script::ScriptValue::ofBool(value), line);
}

// The line and depth come along too, since the whole node is assigned.
script::ExprNode* copyLiteralNode(script::Arena& arena, const script::ExprNode& literal) {
    auto* node = arena.make<script::ExprNode>();
    *node = literal;
    return node;
}

// Argument values are linked, not cloned, so one node may serve several calls.
script::ExprNode* makeCallNode(script::Arena& arena, std::string_view name, const std::vector<RowArg>& named) {
    auto* node = arena.make<script::ExprNode>();
    node->kind = script::ExprKind::call;
    node->ops.call = arena.make<script::CallOps>();
    node->ops.call->name = name;
    if (!named.empty()) {
        auto* args = static_cast<script::NamedArg*>(
            arena.allocate(sizeof(script::NamedArg) * named.size(), alignof(script::NamedArg)));
        // A call is one deeper than its deepest argument: values of depth 1 and 3 give 4. Null
        // values are skipped, and a call without arguments keeps the node's initial depth.
        std::uint16_t depth = 1;
        for (std::size_t i = 0; i < named.size(); ++i) {
            new (args + i) script::NamedArg{named[i].name, named[i].value, 0};
            if (named[i].value && named[i].value->depth >= depth) depth = static_cast<std::uint16_t>(named[i].value->depth + 1);
        }
        node->ops.call->named = {args, static_cast<std::uint32_t>(named.size())};
        node->depth = depth;
    }
    return node;
}

script::ExprNode* makeCallNode(script::Arena& arena, std::string_view name, std::initializer_list<RowArg> named) {
    return makeCallNode(arena, name, std::vector<RowArg>(named));
}

// Without a module the caller's own view comes back and nothing is allocated.
std::string_view qualifiedBlockName(script::Arena& arena, std::string_view moduleName, std::string_view blockName) {
    if (moduleName.empty()) return blockName;
    return script::joinQualifiedName(arena, moduleName, blockName);
}

// Scans in source order, so of two fields with one name the later is not seen. The pointer leads
// into the block's own fields.
const script::BlockField* findField(const script::DataBlock& block, std::string_view name) {
    for (const script::BlockField& field : block.fields)
        if (field.name == name) return &field;
    return nullptr;
}

}  // namespace halvren::rules
