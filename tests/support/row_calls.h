#pragma once

#include <string_view>
#include <vector>

#include "script/arena.h"
#include "script/syntax.h"

namespace halvren::testing {

// The top-level calls of a .hvs text, parsed as a project file is; the
// text and the nodes live in the arena. A parse fault fails the test.
std::vector<const script::ExprNode*> parseRowCalls(script::Arena& arena, std::string_view text);

// One row call written without its semicolon, such as "Value(value = 5)".
const script::ExprNode& parseRowCall(script::Arena& arena, std::string_view call);

// One value as a row field holds it, such as "[1, 2]" or "-3".
const script::ExprNode& parseRowValue(script::Arena& arena, std::string_view value);

// The rules reset and `rows` (extra rows such as Material) loaded and
// installed as a project load does. A row fault fails the test.
void loadProjectExtraRows(std::string_view rows);

// The rules reset and the rule rows of `text` dispatched and installed with
// the built-in rows, as a project load does. A row fault fails the test.
void loadProjectRows(std::string_view text);

}  // namespace halvren::testing
