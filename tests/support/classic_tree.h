#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "classic/class_script.h"
#include "script/runtime/runtime.h"

namespace halvren::testing {

// S-expression forms of parsed class files, so that tests state trees as text.
std::string classicExprTree(const classic::ClassicExpr* expr);
std::string classicStatementTree(const classic::ClassicStatement* statement);
std::string classicItemsTree(script::Span<classic::ClassicItem> items);

// A whole text parsed without a runtime: its items' tree, or
// "error <ErrorName> <line>: <message>".
std::string classicParseTree(std::string_view text);
// The token stream: "kind:text" words, ending in "end" or "error <ErrorName> <line>".
std::string classicTokens(std::string_view text);

// Class files in memory, served through a runtime's script-reading hook.
// Paths match ignoring ASCII case, "\" and "/" alike; every read is counted.
struct ClassicFiles {
    std::map<std::string, std::string> files;  // by normalized path
    std::map<std::string, std::uint32_t> readsByPath;  // by the path as asked
    std::uint32_t reads = 0;

    void add(std::string_view path, std::string_view text);
    void install(script::runtime::ScriptRuntime& runtime);
};

}  // namespace halvren::testing
