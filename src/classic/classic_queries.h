#pragma once

// Questions the runtime asks of compiled classic code.

#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "base/result.h"
#include "script/runtime/runtime.h"
#include "script/syntax.h"

namespace halvren::classic {

using NameSet = std::unordered_set<script::SymbolId>;

// Adds the object variables the statements read or write; true when the walk
// met something it cannot follow (what was added before stays).
Result<bool> collectBodyNames(NameSet& set, script::StatementList statements);
Result<bool> collectExprNames(NameSet& set, const script::ExprNode* expression);

struct ClassVarInitializer {
    std::string_view name;
    script::ScriptValue value;
    std::string_view sourceFile;
    std::uint64_t valueSpan = 0;
    std::uint32_t tag = 0;
    std::uint8_t fileKind = 0;  // 2: the class's own file, 1: another
    script::SymbolId symbol = 0;
    std::uint8_t present = 0;
    std::uint16_t error = 0;
};

// Whether the statement gives a declared variable of the class a constant.
ClassVarInitializer findClassVarInitializer(const script::ScriptStatement& statement, const script::runtime::ScriptClass& cls,
                                            std::uint32_t tag);

}  // namespace halvren::classic
