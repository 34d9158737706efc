#pragma once

// Value expressions against declared type texts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "script/check/check_context.h"

namespace halvren::script::runtime {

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
// The declared type of a parameter as written, or the built-in type its kind
// names; empty for one of any type.
std::string_view parameterType(const ScriptParam& param);
std::string labelPrefix(std::string_view label);  // "<label>: "
std::string joinFieldNames(Span<FieldDecl> fields);  // "a, b"

// The messages of the value checks, placed at `line` in the context's file;
// each gives LinkError.
Error expectedTypeMessage(CheckContext& context, std::uint32_t line, std::string_view label, std::string_view type);
Error expectedNotMessage(CheckContext& context, std::uint32_t line, std::string_view label, std::string_view type,
                         std::string_view name);
Error expectedNotListMessage(CheckContext& context, std::uint32_t line, std::string_view label,
                             std::string_view type);
Error expectedRecordMessage(CheckContext& context, std::uint32_t line, std::string_view label, std::string_view type,
                            std::string_view name);
Error enumNoValueMessage(CheckContext& context, std::uint32_t line, std::string_view label,
                         std::string_view enumName, std::string_view value);
Error writeEnumValueMessage(CheckContext& context, std::uint32_t line, std::string_view label,
                            std::string_view enumName, std::string_view value);
Error expectedCharacterNotMessage(CheckContext& context, std::uint32_t line, std::string_view label,
                                  std::string_view name);
Error expectedCharacterMessage(CheckContext& context, std::uint32_t line, std::string_view label);
Error recordNeedsMessage(CheckContext& context, std::uint32_t line, std::string_view prefix,
                         std::string_view structName, std::string_view field);
Error recordTakesMessage(CheckContext& context, std::uint32_t line, std::string_view prefix,
                         std::string_view structName, std::string_view fieldNames);

}  // namespace halvren::script::runtime
