#pragma once

// Trait names as written in a module, trait closures and what is read off
// them: the host kind and which trait supplies a member's default body.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/check/check_context.h"
#include "script/traits.h"

namespace halvren::script::runtime {

// Same kind and, by kind, the same declaration record or the same name.
bool sameTraitRef(const TraitRef& a, const TraitRef& b);

// The foundation trait of exactly that name.
const TraitRecord* findFoundationTrait(std::string_view name);
// The first foundation trait, in table order, whose host kind is `hostKind`.
const TraitRecord* findFoundationTraitByHost(std::string_view hostKind);

// A declaration or named reference; none when the name is no trait.
std::optional<TraitRef> lookupTrait(const CheckContext& context, std::string_view moduleName,
                                    Span<std::string_view> uses, std::string_view name);
// As lookupTrait from the context's module; a name that is no trait fails
// with "<prefix><name> is a component, not a trait" or "<prefix>no trait
// <name>" and its hint, at `line`.
Result<TraitRef> resolveTraitName(CheckContext& context, std::string_view prefix, std::string_view name,
                                  std::uint32_t line);
// " (<name> is foundation's: write foundation::<name>, or use foundation;)"
// for a foundation trait or type, else empty.
std::string foundationHint(const PackageRegistry& registry, std::string_view name);

// The module a registered trait declaration belongs to; none when unknown.
const ScriptModule* moduleOfTrait(const PackageRegistry& registry, const TraitDecl* trait);

std::vector<TraitRef> supertraitRefs(const CheckContext& context, const TraitRef& ref);
// Depth first, every trait once at its first discovery. `closure` is empty or
// made by earlier calls. With a trait pass, a declaration's closure is walked
// once and kept.
void addTraitClosure(const CheckContext& context, std::vector<TraitRef>& closure, const TraitRef& ref);
// The same walk, keeping nothing: for a closure asked for once.
void walkTraitClosure(const CheckContext& context, std::vector<TraitRef>& closure, const TraitRef& ref);
// The host kind and foundation traits of the trait's closure, when the pass
// shows that no supertrait cycle is reached from the trait; none otherwise or
// without a trait pass.
const TraitPass::Acyclic* acyclicTrait(const CheckContext& context, const TraitDecl& trait);
// The members of the closure's project traits.
ClosureMembers closureMembers(std::span<const TraitRef> closure);
// The same for the closure of one declaration, kept by the pass.
const ClosureMembers& keptClosureMembers(const CheckContext& context, const TraitDecl& trait);
// The closure's foundation traits, in order.
std::vector<TraitRef> namedEntries(std::span<const TraitRef> closure);
// The context's closure, walked now if it was left for its first use.
std::span<const TraitRef> traitClosure(CheckContext& context);
// Whether the closure of the trait being checked may hold a trait other than
// `except` that declares `member` (with a parameter count other than
// `countOtherThan`, when given); true whenever the closure is at hand, since
// reading it is then as quick.
bool closureMayDeclare(const CheckContext& context, const TraitDecl* except, std::string_view member,
                       std::optional<std::uint32_t> countOtherThan);
// The first named entry whose foundation trait has a host kind; else empty.
std::string_view closureHostKind(std::span<const TraitRef> closure);

struct MemberDefaults {
    enum class Kind : std::uint8_t { none = 0, one = 1, clash = 2 } kind = Kind::none;
    const ScriptFunction* function = nullptr;  // one
    const TraitDecl* trait = nullptr;          // one
    std::string_view first;                    // clash: the two traits' names
    std::string_view second;
};
struct MemberCandidate {
    const ScriptFunction* function;
    const TraitDecl* trait;
};
// The members with a body of that name of the closure's project traits, in
// closure order.
std::vector<MemberCandidate> memberCandidates(std::span<const TraitRef> closure, std::string_view member);
// The default among the candidates; a subtrait's default overrides its
// supertrait's.
MemberDefaults chooseMemberDefault(const CheckContext& context, std::span<const MemberCandidate> candidates);
// The default body of a member among the closure's project traits.
MemberDefaults findMemberDefaults(const CheckContext& context, std::span<const TraitRef> closure,
                                  std::string_view member);

}  // namespace halvren::script::runtime
