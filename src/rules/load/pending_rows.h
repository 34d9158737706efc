#pragma once

// What the data-block loader's passes share: the rows one block produces,
// the parsed files, and the makers of the nodes those rows are built from.
// Every node lives in the arena handed in, the load's scratch for a block's
// rows: nothing views a row call once it is dispatched. Texts the rows view
// (joined names, printed values) go to the rules arena.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "script/arena.h"
#include "script/declarations.h"
#include "script/script_file.h"
#include "script/syntax.h"

namespace halvren::rules {

struct ProjectSourceFile;

// The row calls of one data block, in the order they are made; each is a
// call node (kind name, positional arguments only for a call a block field
// gives whole, named arguments). Emptied before each top-level block.
struct PendingRows {
    std::vector<script::ExprNode*> calls;

    // OutOfMemory when the list cannot grow.
    Status append(script::ExprNode* call);
    void clear() { calls.clear(); }
    std::size_t size() const { return calls.size(); }
    bool empty() const { return calls.empty(); }
};

// A source file that parsed, with its modules in source order.
struct ParsedFile {
    const ProjectSourceFile* source = nullptr;
    std::string_view path;
    script::ScriptFile file;
};

// One named argument under construction.
struct RowArg {
    std::string_view name;
    script::ExprNode* value = nullptr;
};

// Node makers. They throw std::bad_alloc when the arena cannot grow;
// loadDataBlocks turns that into OutOfMemory.
script::ExprNode* makeStringNode(script::Arena& arena, std::string_view text,
                                 script::SigilKind mark = script::SigilKind::none, std::uint32_t line = 0);
script::ExprNode* makeIntNode(script::Arena& arena, std::int32_t value, std::uint32_t line = 0);
script::ExprNode* makeBoolNode(script::Arena& arena, bool value, std::uint32_t line = 0);
// A copy of a literal node (value and mark as written).
script::ExprNode* copyLiteralNode(script::Arena& arena, const script::ExprNode& literal);
// A call of `name` with these named arguments, no positional ones, line 0.
script::ExprNode* makeCallNode(script::Arena& arena, std::string_view name, const std::vector<RowArg>& named);
script::ExprNode* makeCallNode(script::Arena& arena, std::string_view name, std::initializer_list<RowArg> named);

// The module name, "::" and the block name; the bare name without a module.
std::string_view qualifiedBlockName(script::Arena& arena, std::string_view moduleName, std::string_view blockName);

// The first field named `name` (byte for byte), or null.
const script::BlockField* findField(const script::DataBlock& block, std::string_view name);

}  // namespace halvren::rules
