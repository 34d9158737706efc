#pragma once

// Turns a project's source files into its rules: parses every file, makes
// rows of the data blocks, parses the rows written directly, numbers the
// classic ids and installs the rules and the extra rows.

#include <vector>

#include "base/result.h"
#include "rules/project.h"
#include "rules/rows/row_call.h"
#include "script/syntax.h"

namespace halvren::rules {

// Row and parse faults are warnings; only OutOfMemory and the errors of the
// install steps end the load. Runs on the rules arena and builders that the
// last reset emptied.
Status loadDataBlocks(const std::vector<ProjectSourceFile>& sources);

// A rule kind goes to parseRuleRow, any other to parseExtraRow. BadRow with
// the code in `code` is the row's fault (the builders unchanged); any other
// error ends the load.
Status dispatchRow(const script::ExprNode& call, RowError& code);

// The source files that parsed in the last load, in input order.
const std::vector<ProjectSourceFile>& projectSources();
void clearProjectSources();

}  // namespace halvren::rules
