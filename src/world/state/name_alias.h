#pragma once

// Whether two object or class names name the same thing, through the entity table's aliases.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace halvren::world::state {

using AliasMap = std::unordered_map<std::string, std::string>;

// Equal ignoring ASCII case with equal lengths; else equal so after each
// name is replaced by its alias, when the alias map has one.
bool sameNameOrAlias(std::string_view a, std::string_view b);

// The alias stored under a key equal to the name byte for byte; none otherwise.
std::optional<std::string_view> lookupAlias(const AliasMap& map, std::string_view name);

// The alias map the classic floor keeps; without the hook no name has an alias.
using AliasMapHook = const AliasMap& (*)();
void setAliasMapHook(AliasMapHook hook);
AliasMapHook aliasMapHook();

}  // namespace halvren::world::state
