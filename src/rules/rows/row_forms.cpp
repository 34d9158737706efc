/*
 * Small helpers that unpack record literals and print floats for row kinds, built on the shared
 * readers and writeFloatLiteral.
 */
#include "rules/rows/row_forms.h"

#include "script/value.h"

namespace halvren::rules {

// The tests run in this order, so a record with only positional arguments reports positional even
// when fields are needed.
Result<const script::Span<script::NamedArg>*> readRecordArgs(const ExprNode& node, bool needFields, RowError& code) {
    if (node.kind != script::ExprKind::call) return rowFail(code, RowError::expectedRecord);
    if (!node.ops.call->args.empty()) return rowFail(code, RowError::positional);
    if (needFields && node.ops.call->named.empty()) return rowFail(code, RowError::missingField);
    return &node.ops.call->named;
}

Result<std::string_view> readWordText(const ExprNode& node, RowError& code) {
    std::string_view text;
    if (rowWordText(node, text)) return text;
    if (isStringLiteral(node)) return node.ops.literal.payload.s;
    return rowFail(code, RowError::expectedString);
}

void writeRowFloat(std::string& out, float value) {
    // A refused float has added nothing to out, so the fallback stands alone.
    if (!writeFloatLiteral(out, value)) out += "0.0";
}

}  // namespace halvren::rules
