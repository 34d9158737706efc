/*
 * Resolves trait names and computes trait closures: a trait followed by what it inherits, depth
 * first and without repeats. Names become TraitRefs through lookupTrait, a declaration's
 * supertraits are resolved in its own module, and walkClosure follows them with an explicit stack.
 * When the context carries a TraitPass, supertraits, closures, acyclic answers and a member index
 * are kept there for reuse, so a pass must not be used after the registry changes. Host kinds and
 * default bodies are read off a closure, and its order decides which entry counts as first.
 */
#include "script/check/check_traits.h"

#include <unordered_set>

#include "base/text.h"

namespace halvren::script::runtime {

namespace {

constexpr std::string_view kFoundationPrefix = "foundation::";

// The key is the full registry key, module included, but the ref carries the declaration's own
// name. Identity therefore rests on the declaration pointer and not on the name.
std::optional<TraitRef> declarationRef(const PackageRegistry& registry, const std::string& key) {
    auto found = registry.traits.find(key);
    if (found == registry.traits.end()) return std::nullopt;
    return TraitRef{found->second->name, TraitRefKind::declaration, found->second};
}

// A null record becomes an empty result, so a find call can be passed in directly.
std::optional<TraitRef> namedRef(const TraitRecord* record) {
    if (record == nullptr) return std::nullopt;
    return TraitRef{record->name, TraitRefKind::named, nullptr};
}

// Membership of a closure under construction, so that long chains of traits
// stay linear.
struct ClosureSet {
    std::unordered_set<const TraitDecl*> declarations;
    std::unordered_set<std::string_view> named;
    std::unordered_set<std::string_view> components;

    // Returns true when the ref was not there yet. Each kind has its own set, so a foundation
    // trait and a component of the same name don't displace each other. The sets hold views, so
    // the names must outlive them.
    bool insert(const TraitRef& ref) {
        switch (ref.kind) {
        case TraitRefKind::declaration: return declarations.insert(ref.declaration).second;
        case TraitRefKind::named: return named.insert(ref.name).second;
        case TraitRefKind::component: return components.insert(ref.name).second;
        case TraitRefKind::any: break;
        }
        return true;  // kind any is never the same as another entry
    }
};

bool inClosure(std::span<const TraitRef> closure, const TraitRef& ref) {
    for (const TraitRef& entry : closure)
        if (sameTraitRef(entry, ref)) return true;
    return false;
}

}  // namespace

// Declarations are compared by pointer, which keeps traits of the same name in two modules apart;
// foundation traits and components are told by name.
bool sameTraitRef(const TraitRef& a, const TraitRef& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case TraitRefKind::declaration: return a.declaration == b.declaration;
    case TraitRefKind::named:
    case TraitRefKind::component: return a.name == b.name;
    case TraitRefKind::any: break;
    }
    return true;
}

const TraitRecord* findFoundationTrait(std::string_view name) { return loadFoundation().findTrait(name); }

// An empty host kind is turned away first, since it would otherwise match the first trait that has
// none.
const TraitRecord* findFoundationTraitByHost(std::string_view hostKind) {
    if (hostKind.empty()) return nullptr;
    for (const TraitRecord& record : loadFoundation().traits)
        if (record.hostKind == hostKind) return &record;
    return nullptr;
}

// The first hit wins, so the order of the steps is the scoping rule. For Foo in module a with use
// b, the keys tried are a::Foo, b::Foo and plain Foo, and last a foundation trait whose host kind
// is Foo. A name that contains "::" is looked up as written and skips the module and the uses.
std::optional<TraitRef> lookupTrait(const CheckContext& context, std::string_view module, Span<std::string_view> uses,
                                    std::string_view name) {
    const PackageRegistry& registry = *context.registry;
    // The size must exceed the prefix, so a trait name is left after it. A name with this prefix
    // is answered by the foundation alone, even when the answer is none.
    if (name.size() > kFoundationPrefix.size() && name.substr(0, kFoundationPrefix.size()) == kFoundationPrefix)
        return namedRef(findFoundationTrait(name.substr(kFoundationPrefix.size())));
    if (name.find("::") != std::string_view::npos) return declarationRef(registry, std::string(name));
    if (!module.empty())
        if (auto hit = declarationRef(registry, text::cat(module, "::", name))) return hit;
    for (std::string_view use : uses) {
        // The foundation takes its turn where it stands among the uses, so an earlier use that
        // declares the same name hides its trait.
        if (use == "foundation")
            if (auto hit = namedRef(findFoundationTrait(name))) return hit;
        if (auto hit = declarationRef(registry, use.empty() ? std::string(name) : text::cat(use, "::", name)))
            return hit;
    }
    if (auto hit = declarationRef(registry, std::string(name))) return hit;
    return namedRef(findFoundationTraitByHost(name));
}

// The hint is added only for an unqualified name that the foundation has as a trait or a type;
// otherwise it is empty and the message stays as it is.
std::string foundationHint(const PackageRegistry& registry, std::string_view name) {
    if (name.find("::") != std::string_view::npos) return {};
    if (findFoundationTrait(name) != nullptr || registry.types.count(text::cat(kFoundationPrefix, name)) != 0)
        return text::cat(" (", name, " is foundation's: write foundation::", name, ", or use foundation;)");
    return {};
}

Result<TraitRef> resolveTraitName(CheckContext& context, std::string_view prefix, std::string_view name,
                                  std::uint32_t line) {
    const ScriptModule* module = context.module;
    Span<std::string_view> uses = module != nullptr ? module->uses : Span<std::string_view>{};
    if (auto hit = lookupTrait(context, moduleName(context), uses, name)) return *hit;
    // Reached only when no trait matched, so a trait and a component sharing a name resolve to the
    // trait. The component lookup serves just to give a clearer message.
    if (resolveDeclaration(context.registry->components, module, name) != nullptr)
        return checkFault(context, line, text::cat(prefix, name, " is a component, not a trait"));
    return checkFault(context, line, text::cat(prefix, "no trait ", name, foundationHint(*context.registry, name)));
}

// Gives null for a trait without a recorded module or with an index past the module list;
// resolveSupertraits then goes on with no uses.
const ScriptModule* moduleOfTrait(const PackageRegistry& registry, const TraitDecl* trait) {
    auto found = registry.declarationModules.find(trait);
    if (found == registry.declarationModules.end() || found->second >= registry.modules.size()) return nullptr;
    return &registry.modules[found->second];
}

namespace {

// Names are resolved with the module and uses of the trait that wrote them, not those of the
// module under check, because the same short name can mean different traits in the two. A name
// that doesn't resolve is left out without an error here; checkTrait reports it through
// resolveTraitName.
std::vector<TraitRef> resolveSupertraits(const CheckContext& context, const TraitRef& ref) {
    std::vector<TraitRef> out;
    if (ref.kind == TraitRefKind::declaration && ref.declaration != nullptr) {
        const TraitDecl& trait = *ref.declaration;
        const ScriptModule* module = moduleOfTrait(*context.registry, &trait);
        Span<std::string_view> uses = module != nullptr ? module->uses : Span<std::string_view>{};
        for (std::string_view name : trait.supertraits) {
            if (context.traitPass != nullptr) ++context.traitPass->supertraitLookups;
            if (auto hit = lookupTrait(context, trait.module, uses, name)) out.push_back(*hit);
        }
    } else if (ref.kind == TraitRefKind::named) {
        const TraitRecord* record = findFoundationTrait(ref.name);
        if (record != nullptr && !record->supertrait.empty()) {
            const TraitRecord* super = findFoundationTrait(record->supertrait);
            // A foundation supertrait without a record of its own still enters the list by name,
            // so the closure shows it, though nothing further can be followed from it.
            out.push_back(TraitRef{super != nullptr ? super->name : record->supertrait, TraitRefKind::named, nullptr});
        }
    }
    return out;
}

// A declaration's supertraits, resolved once per pass.
const std::vector<TraitRef>& declarationSupertraits(const CheckContext& context, const TraitDecl& trait) {
    TraitPass& pass = *context.traitPass;
    auto found = pass.supertraits.find(&trait);
    if (found != pass.supertraits.end()) return found->second;
    std::vector<TraitRef> supers =
        resolveSupertraits(context, TraitRef{trait.name, TraitRefKind::declaration, &trait});
    return pass.supertraits.emplace(&trait, std::move(supers)).first->second;
}

// Visits the same refs in the same order with or without a pass; the pass only spares repeated
// lookups for declarations.
template <class Visit>
void forEachSupertrait(const CheckContext& context, const TraitRef& ref, Visit&& visit) {
    if (context.traitPass != nullptr && ref.kind == TraitRefKind::declaration && ref.declaration != nullptr) {
        for (const TraitRef& super : declarationSupertraits(context, *ref.declaration)) visit(super);
        return;
    }
    for (const TraitRef& super : resolveSupertraits(context, ref)) visit(super);
}

// Appends to the closure and skips what it already holds, together with everything below that
// entry. For A: B, C where B and C both name D, an empty list becomes A, B, D, C. A cycle ends by
// itself, since a trait met again is not expanded.
void walkClosure(const CheckContext& context, std::vector<TraitRef>& closure, const TraitRef& ref) {
    // Depth first without recursion: a chain of project traits is not bounded
    // by the parser's depth caps.
    if (context.traitPass != nullptr) ++context.traitPass->closureWalks;
    ClosureSet seen;
    for (const TraitRef& entry : closure) seen.insert(entry);
    std::vector<TraitRef> pending{ref};
    std::vector<TraitRef> supers;
    while (!pending.empty()) {
        TraitRef next = pending.back();
        pending.pop_back();
        // Marked when taken off the stack and not when pushed: a trait may wait there twice, and
        // the earliest visit in depth-first order sets its place.
        if (!seen.insert(next)) continue;
        closure.push_back(next);
        supers.clear();
        forEachSupertrait(context, next, [&](const TraitRef& super) { supers.push_back(super); });
        // Pushed in reverse so that the supertrait written first is taken off first.
        for (auto it = supers.rbegin(); it != supers.rend(); ++it) pending.push_back(*it);
    }
}

// Needs a trait pass. The closure is finished in a local and only then stored, and its
// declarations are also kept as a set so that closureHolds need not scan the entries. The trait
// itself is the first entry and is in the set too.
TraitPass::Closure& keptClosure(const CheckContext& context, const TraitDecl& trait) {
    TraitPass& pass = *context.traitPass;
    auto found = pass.closures.find(&trait);
    if (found != pass.closures.end()) return found->second;
    TraitPass::Closure made;
    walkClosure(context, made.entries, TraitRef{trait.name, TraitRefKind::declaration, &trait});
    for (const TraitRef& entry : made.entries)
        if (entry.kind == TraitRefKind::declaration) made.declarations.insert(entry.declaration);
    return pass.closures.emplace(&trait, std::move(made)).first->second;
}

// Both ways give the same answer, and a trait holds itself. Callers that mean a true supertrait
// must rule out equality first.
bool closureHolds(const CheckContext& context, const TraitDecl& owner, const TraitDecl& trait) {
    if (context.traitPass != nullptr) return keptClosure(context, owner).declarations.count(&trait) != 0;
    std::vector<TraitRef> closure;
    walkClosure(context, closure, TraitRef{owner.name, TraitRefKind::declaration, &owner});
    return inClosure(closure, TraitRef{trait.name, TraitRefKind::declaration, &trait});
}

}  // namespace

std::vector<TraitRef> supertraitRefs(const CheckContext& context, const TraitRef& ref) {
    std::vector<TraitRef> out;
    forEachSupertrait(context, ref, [&](const TraitRef& super) { out.push_back(super); });
    return out;
}

void addTraitClosure(const CheckContext& context, std::vector<TraitRef>& closure, const TraitRef& ref) {
    if (context.traitPass == nullptr || ref.kind != TraitRefKind::declaration || ref.declaration == nullptr)
        return walkClosure(context, closure, ref);
    // The list holds whole closures, so everything below an entry is in it
    // too: the walk would skip exactly the kept closure's entries it holds.
    const TraitPass::Closure& kept = keptClosure(context, *ref.declaration);
    // The kept entries are already free of repeats, so an empty list can take them whole.
    if (closure.empty()) {
        closure.insert(closure.end(), kept.entries.begin(), kept.entries.end());
        return;
    }
    ClosureSet seen;
    for (const TraitRef& entry : closure) seen.insert(entry);
    for (const TraitRef& entry : kept.entries)
        if (seen.insert(entry)) closure.push_back(entry);
}

// Walks afresh even when a kept closure exists. checkTrait uses it for a trait that has no acyclic
// answer.
void walkTraitClosure(const CheckContext& context, std::vector<TraitRef>& closure, const TraitRef& ref) {
    walkClosure(context, closure, ref);
}

// Returns null without a pass, and also when a cycle is reached anywhere below the trait, even if
// the trait isn't part of it: with A: B, B: C and C: B, asking for A gives null. The caller then
// has to do the cycle check and the closure walk itself.
const TraitPass::Acyclic* acyclicTrait(const CheckContext& context, const TraitDecl& trait) {
    if (context.traitPass == nullptr) return nullptr;
    TraitPass& pass = *context.traitPass;
    if (auto found = pass.acyclic.find(&trait); found != pass.acyclic.end()) return &found->second;
    // Without a cycle below it, a declaration's closure is itself followed by
    // its supertraits' closures in order, each less what came before; so are
    // its foundation traits, and its host kind is the first of theirs.
    // Answers are kept only when the whole walk met no cycle.
    std::unordered_map<const TraitDecl*, TraitPass::Acyclic> found;
    // Holds the traits on the current path, one for each frame. Meeting one of them again is a
    // cycle, while meeting a finished trait is just a shared base, which is why known is asked
    // before this set.
    std::unordered_set<const TraitDecl*> open;
    struct Frame {
        const TraitDecl* trait;
        std::size_t next;
    };
    std::vector<Frame> frames{{&trait, 0}};
    open.insert(&trait);
    auto known = [&](const TraitDecl* decl) -> const TraitPass::Acyclic* {
        if (auto hit = pass.acyclic.find(decl); hit != pass.acyclic.end()) return &hit->second;
        if (auto hit = found.find(decl); hit != found.end()) return &hit->second;
        return nullptr;
    };
    // The foundation traits are few: a scan finds those already taken.
    auto append = [](std::vector<TraitRef>& named, std::span<const TraitRef> more) {
        for (const TraitRef& entry : more)
            if (!inClosure(named, entry)) named.push_back(entry);
    };
    while (!frames.empty()) {
        Frame& frame = frames.back();
        const std::vector<TraitRef>& supers = declarationSupertraits(context, *frame.trait);
        if (frame.next < supers.size()) {
            const TraitRef& super = supers[frame.next++];
            if (super.kind != TraitRefKind::declaration || super.declaration == nullptr) continue;
            if (known(super.declaration) != nullptr) continue;
            if (open.count(super.declaration) != 0) return nullptr;
            open.insert(super.declaration);
            // The push may move the frames and leave the frame reference dangling, so the loop
            // starts over without touching it.
            frames.push_back({super.declaration, 0});
            continue;
        }
        // By now each declared supertrait was either known or has had its own frame finished, so
        // known can't return null below.
        TraitPass::Acyclic made;
        for (const TraitRef& super : supers) {
            if (super.kind == TraitRefKind::declaration) {
                if (super.declaration != nullptr) append(made.named, known(super.declaration)->named);
            } else if (super.kind == TraitRefKind::named) {
                std::vector<TraitRef> closure;
                // A foundation trait brings its own supertraits along, so its whole closure is
                // appended and not just its name.
                walkClosure(context, closure, super);
                append(made.named, closure);
            }
        }
        made.hostKind = closureHostKind(made.named);
        found.emplace(frame.trait, std::move(made));
        open.erase(frame.trait);
        frames.pop_back();
    }
    // Moved into the pass only after the whole walk succeeded. The starting trait's frame is the
    // last to finish, so its entry is sure to be there for the lookup that follows.
    for (auto& [decl, made] : found) pass.acyclic.emplace(decl, std::move(made));
    return &pass.acyclic.at(&trait);
}

// Lists the members in closure order and groups their positions by name. If T declares a and b and
// U declares a, inOrder holds T.a, T.b, U.a with name numbers 0, 1, 0, and byName holds {0, 2} and
// {1}.
ClosureMembers closureMembers(std::span<const TraitRef> closure) {
    ClosureMembers members;
    for (const TraitRef& entry : closure) {
        if (entry.kind != TraitRefKind::declaration || entry.declaration == nullptr) continue;
        for (const TraitMethodDecl& member : entry.declaration->methods) {
            if (member.function == nullptr) continue;
            const auto next = static_cast<std::uint32_t>(members.byName.size());
            // An existing name keeps its number and a new one gets next, so equality with next
            // tells that a group has to be added.
            const std::uint32_t name = members.names.try_emplace(member.function->name, next).first->second;
            if (name == next) members.byName.emplace_back();
            members.byName[name].push_back(static_cast<std::uint32_t>(members.inOrder.size()));
            members.inOrder.push_back({&member, entry.declaration, name});
        }
    }
    return members;
}

// Built on first request and then kept with the closure, so it also needs a trait pass.
const ClosureMembers& keptClosureMembers(const CheckContext& context, const TraitDecl& trait) {
    TraitPass::Closure& kept = keptClosure(context, trait);
    std::unique_ptr<ClosureMembers>& members = kept.members;
    if (members == nullptr) members = std::make_unique<ClosureMembers>(closureMembers(kept.entries));
    return *members;
}

std::vector<TraitRef> namedEntries(std::span<const TraitRef> closure) {
    std::vector<TraitRef> named;
    for (const TraitRef& entry : closure)
        if (entry.kind == TraitRefKind::named) named.push_back(entry);
    return named;
}

// Does the walk that checkTrait put off. The walk appends, so context.closure must still be empty,
// as checkTrait leaves it. The pending mark is cleared so that a second call doesn't walk again,
// and the span is valid only until context.closure changes.
std::span<const TraitRef> traitClosure(CheckContext& context) {
    if (const TraitDecl* trait = context.pendingClosure) {
        context.pendingClosure = nullptr;
        walkClosure(context, context.closure, TraitRef{trait->name, TraitRefKind::declaration, trait});
    }
    return context.closure;
}

namespace {

// The index covers the whole registry and is built once per pass, at the first question. Null
// means that no registered trait declares the member.
const std::vector<std::pair<const TraitDecl*, std::uint32_t>>* declarationsOfMember(const CheckContext& context,
                                                                                   std::string_view member) {
    TraitPass& pass = *context.traitPass;
    if (!pass.membersIndexed) {
        for (const auto& [key, trait] : context.registry->traitOrder)
            for (const TraitMethodDecl& method : trait->methods)
                if (method.function != nullptr)
                    pass.membersByName[method.function->name].emplace_back(trait, method.function->params.count);
        pass.membersIndexed = true;
    }
    auto found = pass.membersByName.find(member);
    return found == pass.membersByName.end() ? nullptr : &found->second;
}

}  // namespace

// A cheap test that can spare the closure walk. False is certain, while true only means that some
// other trait in the registry declares the member, perhaps outside this closure. With
// countOtherThan 2, a declaration with 2 parameters is passed over and one with 3 gives true. Once
// the closure is walked there is nothing left to spare, so the answer is true.
bool closureMayDeclare(const CheckContext& context, const TraitDecl* except, std::string_view member,
                       std::optional<std::uint32_t> countOtherThan) {
    if (context.traitPass == nullptr || context.pendingClosure == nullptr) return true;
    const auto* declarations = declarationsOfMember(context, member);
    if (declarations == nullptr) return false;
    for (const auto& [decl, count] : *declarations)
        if (decl != except && (!countOtherThan || count != *countOtherThan)) return true;
    return false;
}

// The first foundation trait with a host kind decides, so the order of supertraits matters when
// several have one. An empty result means that none does.
std::string_view closureHostKind(std::span<const TraitRef> closure) {
    for (const TraitRef& entry : closure) {
        if (entry.kind != TraitRefKind::named) continue;
        const TraitRecord* record = findFoundationTrait(entry.name);
        if (record != nullptr && !record->hostKind.empty()) return record->hostKind;
    }
    return {};
}

// Members without a body are left out, since they can't serve as a default; the candidates keep
// closure order.
std::vector<MemberCandidate> memberCandidates(std::span<const TraitRef> closure, std::string_view member) {
    std::vector<MemberCandidate> candidates;
    for (const TraitRef& entry : closure) {
        if (entry.kind != TraitRefKind::declaration || entry.declaration == nullptr) continue;
        for (const TraitMethodDecl& method : entry.declaration->methods)
            if (method.hasBody != 0 && method.function != nullptr && method.function->name == member)
                candidates.push_back({method.function, entry.declaration});
    }
    return candidates;
}

// A candidate is overridden when another candidate's trait inherits from its trait. If B: A and
// both give f a body, A's is ruled out and B's is chosen. If two unrelated traits are left, the
// answer is a clash naming the first two in closure order. With no candidates the answer stays as
// constructed.
MemberDefaults chooseMemberDefault(const CheckContext& context, std::span<const MemberCandidate> candidates) {
    MemberDefaults answer;
    // One candidate is the default: nothing can override it.
    if (candidates.size() == 1) {
        answer.kind = MemberDefaults::Kind::one;
        answer.function = candidates[0].function;
        answer.trait = candidates[0].trait;
        return answer;
    }
    std::vector<const MemberCandidate*> left;
    for (const MemberCandidate& candidate : candidates) {
        bool overridden = false;
        // The trait comparison comes first because a closure holds its own trait, and without it
        // each candidate would override itself.
        for (std::size_t j = 0; j < candidates.size() && !overridden; ++j)
            overridden = candidates[j].trait != candidate.trait &&
                         closureHolds(context, *candidates[j].trait, *candidate.trait);
        if (!overridden) left.push_back(&candidate);
    }
    if (left.size() == 1) {
        answer.kind = MemberDefaults::Kind::one;
        answer.function = left[0]->function;
        answer.trait = left[0]->trait;
    } else if (left.size() >= 2) {
        answer.kind = MemberDefaults::Kind::clash;
        answer.first = left[0]->trait->name;
        answer.second = left[1]->trait->name;
    }
    return answer;
}

MemberDefaults findMemberDefaults(const CheckContext& context, std::span<const TraitRef> closure,
                                  std::string_view member) {
    return chooseMemberDefault(context, memberCandidates(closure, member));
}

}  // namespace halvren::script::runtime
