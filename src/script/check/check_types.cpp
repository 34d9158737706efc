#include "script/check/check_types.h"

namespace halvren::script {

Status checkFieldDeclarations(CheckContext&, Span<FieldDecl>, std::string_view) { return {}; }

Result<TraitRef> resolveTypeName(CheckContext&, std::string_view, std::uint32_t) { return TraitRef{}; }

}  // namespace halvren::script
