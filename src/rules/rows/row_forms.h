#pragma once

// Pieces the extra kinds share: record literals read field by field and
// small printers.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "rules/rows/row_call.h"
#include "rules/rows/row_spec.h"

namespace halvren::rules {

// The named arguments of a record literal Tag(field = value, ...): not a
// call is code 17, a positional argument code 0; with `needFields` a record
// without named arguments is code 2.
Result<const script::Span<script::NamedArg>*> readRecordArgs(const ExprNode& node, bool needFields, RowError& code);

// A word or a string literal's text (15 otherwise).
Result<std::string_view> readWordText(const ExprNode& node, RowError& code);

// A float as source, "0.0" for what has no literal.
void writeRowFloat(std::string& out, float value);
// An adjustable value as source that readAdjustValue reads back.
void writeRowAdjust(std::string& out, const AdjustValue& value);

}  // namespace halvren::rules
