#include "script/check/check_traits.h"

#include <unordered_set>

#include "base/text.h"

namespace halvren::script::runtime {

namespace {

constexpr std::string_view kFoundationPrefix = "foundation::";

std::optional<TraitRef> declarationRef(const PackageRegistry& registry, const std::string& key) {
    auto found = registry.traits.find(key);
    if (found == registry.traits.end()) return std::nullopt;
    return TraitRef{found->second->name, TraitRefKind::declaration, found->second};
}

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

const TraitRecord* findFoundationTraitByHost(std::string_view hostKind) {
    if (hostKind.empty()) return nullptr;
    for (const TraitRecord& record : loadFoundation().traits)
        if (record.hostKind == hostKind) return &record;
    return nullptr;
}

std::optional<TraitRef> lookupTrait(const CheckContext& context, std::string_view module, Span<std::string_view> uses,
                                    std::string_view name) {
    const PackageRegistry& registry = *context.registry;
    if (name.size() > kFoundationPrefix.size() && name.substr(0, kFoundationPrefix.size()) == kFoundationPrefix)
        return namedRef(findFoundationTrait(name.substr(kFoundationPrefix.size())));
    if (name.find("::") != std::string_view::npos) return declarationRef(registry, std::string(name));
    if (!module.empty())
        if (auto hit = declarationRef(registry, text::cat(module, "::", name))) return hit;
    for (std::string_view use : uses) {
        if (use == "foundation")
            if (auto hit = namedRef(findFoundationTrait(name))) return hit;
        if (auto hit = declarationRef(registry, use.empty() ? std::string(name) : text::cat(use, "::", name)))
            return hit;
    }
    if (auto hit = declarationRef(registry, std::string(name))) return hit;
    return namedRef(findFoundationTraitByHost(name));
}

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
    if (resolveDeclaration(context.registry->components, module, name) != nullptr)
        return checkFault(context, line, text::cat(prefix, name, " is a component, not a trait"));
    return checkFault(context, line, text::cat(prefix, "no trait ", name, foundationHint(*context.registry, name)));
}

const ScriptModule* moduleOfTrait(const PackageRegistry& registry, const TraitDecl* trait) {
    auto found = registry.declarationModules.find(trait);
    if (found == registry.declarationModules.end() || found->second >= registry.modules.size()) return nullptr;
    return &registry.modules[found->second];
}

std::vector<TraitRef> supertraitRefs(const CheckContext& context, const TraitRef& ref) {
    std::vector<TraitRef> out;
    if (ref.kind == TraitRefKind::declaration && ref.declaration != nullptr) {
        const TraitDecl& trait = *ref.declaration;
        const ScriptModule* module = moduleOfTrait(*context.registry, &trait);
        Span<std::string_view> uses = module != nullptr ? module->uses : Span<std::string_view>{};
        for (std::string_view name : trait.supertraits)
            if (auto hit = lookupTrait(context, trait.module, uses, name)) out.push_back(*hit);
    } else if (ref.kind == TraitRefKind::named) {
        const TraitRecord* record = findFoundationTrait(ref.name);
        if (record != nullptr && !record->supertrait.empty()) {
            const TraitRecord* super = findFoundationTrait(record->supertrait);
            out.push_back(TraitRef{super != nullptr ? super->name : record->supertrait, TraitRefKind::named, nullptr});
        }
    }
    return out;
}

void addTraitClosure(const CheckContext& context, std::vector<TraitRef>& closure, const TraitRef& ref) {
    // Depth first without recursion: a chain of project traits is not bounded
    // by the parser's depth caps.
    ClosureSet seen;
    for (const TraitRef& entry : closure) seen.insert(entry);
    std::vector<TraitRef> pending{ref};
    while (!pending.empty()) {
        TraitRef next = pending.back();
        pending.pop_back();
        if (!seen.insert(next)) continue;
        closure.push_back(next);
        std::vector<TraitRef> supers = supertraitRefs(context, next);
        for (auto it = supers.rbegin(); it != supers.rend(); ++it) pending.push_back(*it);
    }
}

std::string_view closureHostKind(std::span<const TraitRef> closure) {
    for (const TraitRef& entry : closure) {
        if (entry.kind != TraitRefKind::named) continue;
        const TraitRecord* record = findFoundationTrait(entry.name);
        if (record != nullptr && !record->hostKind.empty()) return record->hostKind;
    }
    return {};
}

MemberDefaults findMemberDefaults(const CheckContext& context, std::span<const TraitRef> closure,
                                  std::string_view member) {
    struct Candidate {
        const ScriptFunction* function;
        const TraitDecl* trait;
    };
    std::vector<Candidate> candidates;
    for (const TraitRef& entry : closure) {
        if (entry.kind != TraitRefKind::declaration || entry.declaration == nullptr) continue;
        for (const TraitMethodDecl& method : entry.declaration->methods)
            if (method.hasBody != 0 && method.function != nullptr && method.function->name == member)
                candidates.push_back({method.function, entry.declaration});
    }
    std::vector<std::vector<TraitRef>> closures(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i)
        addTraitClosure(context, closures[i],
                        TraitRef{candidates[i].trait->name, TraitRefKind::declaration, candidates[i].trait});
    std::vector<Candidate> left;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const TraitRef self{candidates[i].trait->name, TraitRefKind::declaration, candidates[i].trait};
        bool overridden = false;
        for (std::size_t j = 0; j < candidates.size() && !overridden; ++j)
            overridden = candidates[j].trait != candidates[i].trait && inClosure(closures[j], self);
        if (!overridden) left.push_back(candidates[i]);
    }
    MemberDefaults answer;
    if (left.size() == 1) {
        answer.kind = MemberDefaults::Kind::one;
        answer.function = left[0].function;
        answer.trait = left[0].trait;
    } else if (left.size() >= 2) {
        answer.kind = MemberDefaults::Kind::clash;
        answer.first = left[0].trait->name;
        answer.second = left[1].trait->name;
    }
    return answer;
}

}  // namespace halvren::script::runtime
