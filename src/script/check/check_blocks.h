#pragma once

// Data blocks against the registry and their kind's field schema.

#include <cstdint>
#include <span>
#include <string_view>

#include "script/check/check_context.h"

namespace halvren::script::runtime {

// The block and, recursively, its nested blocks.
Status checkDataBlocks(CheckContext& context, const DataBlock& block);
// A value inside a block; `record`: a call-shaped value is a record literal.
Status checkBlockValue(CheckContext& context, ExprNode* value, bool record);
// A string literal written with a sigil names a block or project data.
Status checkReferenceLiteral(CheckContext& context, const ExprNode& node);
// A block of one of `kinds` (any kind when empty) named `name` as written or
// inside the module.
bool hasBlockNamed(const PackageRegistry& registry, const ScriptModule* module, std::string_view name,
                   std::span<const std::string_view> kinds);

// The block kinds a reference of `kind` searches (empty: any kind) and the
// word that names them in messages.
std::span<const std::string_view> referenceKinds(SigilKind kind);
std::string_view referenceWord(SigilKind kind);

// The messages of the block checks, placed at `line` in the context's file;
// each gives LinkError.
Error noComponentMessage(CheckContext& context, std::uint32_t line, std::string_view name);
Error noReferencedBlockMessage(CheckContext& context, std::uint32_t line, std::string_view label, SigilKind kind,
                               std::string_view name);
Error noEnumValueMessage(CheckContext& context, std::uint32_t line, std::string_view enumName,
                         std::string_view value);
Error noBlockMessage(CheckContext& context, std::uint32_t line, std::string_view name);

}  // namespace halvren::script::runtime
