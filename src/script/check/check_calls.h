#pragma once

// What each call by a name reaches, decided once before the level runs and
// stored as the node's CallTarget so the interpreter never searches by name.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "script/check/check_context.h"
#include "script/syntax.h"

namespace halvren::script::runtime {

// The target of a call node (kind call); nothing is stored in the node. A
// fault is LinkError with the diagnostic at `line`.
Result<CallTarget> checkCall(CheckContext& context, std::uint32_t line, const ExprNode& call);
// A call written "<trait>::<method>(object, …)", `trait` being the trait.
Result<CallTarget> checkTraitCall(CheckContext& context, std::uint32_t line, const ExprNode& call,
                                  const TraitRef& trait, std::string_view method);

// The parameter count of the first member or foundation method of that name
// in the closure (project traits first).
std::optional<std::uint32_t> closureMethodArity(std::span<const TraitRef> closure, std::string_view name);
// The same over the closure of the trait being checked, which is walked only
// when a project trait declares a member of that name.
std::optional<std::uint32_t> selfMethodArity(CheckContext& context, std::string_view name);
// The first foundation trait of the closure that has a method of that name.
std::optional<std::string_view> foundationTraitOfMethod(std::span<const TraitRef> closure, std::string_view name);
// The foundation file's body for that trait method; none for an empty body.
const ScriptFunction* foundationDefaultBody(const PackageRegistry& registry, std::string_view traitName,
                                            std::string_view methodName);

}  // namespace halvren::script::runtime
