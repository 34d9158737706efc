#include "rules/load/record_literal.h"

namespace halvren::rules {

bool isGameBlockLiteralType(std::string_view) { return false; }
bool isTopLevelLiteralType(std::string_view) { return false; }
bool isWeaponLiteralType(std::string_view) { return false; }

Status applyRecordLiteral(script::Arena&, const script::ExprNode&, PendingRows&, std::string_view) { return {}; }

}  // namespace halvren::rules
