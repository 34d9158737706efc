#pragma once

// The names a data block uses: its same_as, a block path, its archetype
// chain, and the qualified-name builders of block application.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "script/registry.h"

namespace halvren::core {

// The name a block imports (its `same_as` field) and the kind given after it
// in angle brackets (empty: none).
struct SameAsName {
    std::string_view name;
    std::string_view kind;
};
std::optional<SameAsName> sameAsName(const script::DataBlock& block);

std::optional<script::BlockMatch> resolveSameAs(const script::PackageRegistry& registry, const script::DataBlock& block);
// `prefixes` such as "fighter characters::" then "fighter "; keys compare
// ASCII case-insensitively.
std::optional<script::BlockMatch> resolveBlockPath(const script::PackageRegistry& registry, std::string_view path,
                                                   std::span<const std::string_view> prefixes);
const script::DataBlock* findItemOrFighterBlock(const script::DataBlock& block, std::string_view name);

struct FieldInScope {
    const script::ScriptModule* module = nullptr;
    const script::ExprNode* value = nullptr;
};
// Follows the archetype chain; at most 18 blocks from depth 0.
std::optional<FieldInScope> findFieldInScopes(const script::PackageRegistry& registry, const script::ScriptModule* module,
                                              const script::DataBlock& block, std::string_view name, unsigned depth = 0);

// Position of the last "::"; none for a name shorter than 2.
std::optional<std::size_t> splitQualifiedName(std::string_view name);

inline constexpr std::size_t kBlockNameBytes = 256;
struct NameBuffer {
    char bytes[kBlockNameBytes];
    std::size_t size = 0;
    std::string_view view() const { return {bytes, size}; }
};
// Joined directly, or with "::" between; NoSpaceLeft when it does not fit.
Status formatBlockName(NameBuffer& out, std::string_view first, std::string_view second);
Status formatQualifiedName(NameBuffer& out, std::string_view first, std::string_view second);
void writeQualifiedName(std::string& stream, std::string_view first, std::string_view second);
std::string formatNoComponentError(std::string_view name);

}  // namespace halvren::core
