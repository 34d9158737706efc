#pragma once

// Value expressions against declared type texts.

#include <optional>
#include <string>
#include <string_view>

#include "script/check/check_context.h"

namespace halvren::script {

// `block`: the value sits in a data block, where foundation types are found
// unqualified and a few rules differ.
Status checkValueType(CheckContext& context, std::string_view type, std::string_view label, ExprNode* value,
                      bool block);
// A type name called with named field values; the struct it names, or none
// when the callee is no type.
Result<const TypeDecl*> checkRecordLiteral(CheckContext& context, std::string_view prefix, std::uint32_t line,
                                           ExprNode& call, bool block);

// As findTypeDeclaration; in block context an unqualified name also tries
// "foundation::<name>".
std::optional<RegisteredType> lookupTypeDeclaration(const PackageRegistry& registry, const ScriptModule* module,
                                                    std::string_view name, bool block);
// As written when qualified; else in the module, each used namespace, bare.
std::optional<RegisteredType> findTypeDeclaration(const PackageRegistry& registry, const ScriptModule* module,
                                                  std::string_view name);
// The declaration of the text before `position`.
std::optional<RegisteredType> lookupTypePrefix(const CheckContext& context, std::string_view name,
                                               std::size_t position, bool block);
// In block context every "foundation::" removed.
std::string typeDisplayText(std::string_view type, bool block);
std::string labelPrefix(std::string_view label);  // "<label>: "
std::string joinFieldNames(Span<FieldDecl> fields);  // "a, b"

}  // namespace halvren::script
