#pragma once

// Field defaults and declared types.

#include <string_view>

#include "script/check/check_context.h"

namespace halvren::script::runtime {

// Each field's default against its type (labelled "<owner>.<field>"), and
// each declared type resolved into the field's TypeRef.
Status checkFieldDeclarations(CheckContext& context, Span<FieldDecl> fields, std::string_view owner);
// Kind any for lists, structs, enums and lower-case words without a host
// kind; a trait reference for a trait type; LinkError at `line` otherwise.
Result<TraitRef> resolveTypeName(CheckContext& context, std::string_view type, std::uint32_t line);

}  // namespace halvren::script::runtime
