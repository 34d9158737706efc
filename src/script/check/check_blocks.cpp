#include "script/check/check_blocks.h"

namespace halvren::script {

Status checkDataBlocks(CheckContext&, const DataBlock&) { return {}; }

Status checkBlockValue(CheckContext&, ExprNode*, bool) { return {}; }

Status checkReferenceLiteral(CheckContext&, const ExprNode&) { return {}; }

bool hasBlockNamed(const PackageRegistry&, const ScriptModule*, std::string_view, std::span<const std::string_view>) {
    return false;
}

}  // namespace halvren::script
