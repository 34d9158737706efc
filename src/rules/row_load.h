#pragma once

// The steps a project load runs on written rows: dispatch each row call,
// install what was built, and the text form of the rows in force.

#include <string>
#include <string_view>

#include "base/result.h"
#include "script/syntax.h"

namespace halvren::rules {

// A rule kind goes to parseRuleRow, any other to parseExtraRow, with the
// rules arena and builders. A failed row is one warning naming `file` and
// the row's line; only OutOfMemory is returned.
Status dispatchRowCall(const script::ExprNode& call, std::string_view file);

// installRules with the builder's record, then installExtraRows.
Status installBuiltRows();

// One line per row: the active rule rows in slot order, then the extra rows
// the engine reads now. Kinds whose parser is not built print nothing.
Status writeActiveRows(std::string& out);
// The built-in record and the built-in extra rows, likewise.
Status writeBuiltinRows(std::string& out);
// One line per tunable: "name int 2", "name float 0.5", "name rgb 255 160 0".
Status writeTunables(std::string& out);

}  // namespace halvren::rules
