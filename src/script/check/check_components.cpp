/*
 * Checks one component declaration and records its layout for later lookup. The for list and the
 * injected traits become trait references, their closure decides which members the component must
 * have and which parameters it takes over, and only then are fields and method bodies checked. The
 * steps pass their results on through the CheckContext, so their order matters: bodies are checked
 * against the closure, host kind and bound methods set before them. checkComponent clears that
 * state afterwards, on success and on failure.
 */
#include "script/check/check_components.h"

#include <unordered_map>
#include <unordered_set>

#include "base/text.h"
#include "script/check/check_expressions.h"
#include "script/check/check_methods.h"
#include "script/check/check_trait_decls.h"
#include "script/check/check_traits.h"
#include "script/check/check_types.h"
#include "script/check/check_values.h"

namespace halvren::script::runtime {

namespace {

bool hasUpperAscii(std::string_view text) {
    for (char c : text)
        if (c >= 'A' && c <= 'Z') return true;
    return false;
}

// Matches by trait name only, so a host kind gives false unless a role trait bears that very name.
bool isRoleName(std::string_view name) {
    const TraitRecord* record = findFoundationTrait(name);
    return record != nullptr && record->kind == TraitKind::role;
}

std::string joinNames(Span<std::string_view> names) {
    std::string out;
    for (std::uint32_t i = 0; i < names.count; ++i) {
        if (i != 0) out += ", ";
        out += names[i];
    }
    return out;
}


// What the steps gather. References hold the for entries first and the injected traits after them,
// while hosts has one item per for entry. In roleMask, Enemy sets 2 and any other role sets 1, so
// both together give 3.
struct ForList {
    std::vector<TraitRef> references;
    std::vector<std::string_view> hosts;
    std::uint8_t roleMask = 0;
};

Status checkForList(CheckContext& context, const ComponentDecl& component, ForList& out) {
    // Found in a pass of its own, so that "fighter" beside a role is refused whichever of the two
    // is written first.
    bool namesFighter = false;
    for (std::string_view entry : component.hostKinds) namesFighter = namesFighter || entry == "fighter";
    for (std::string_view entry : component.hostKinds) {
        if (hasUpperAscii(entry)) {
            // An entry that fails only by its capitals gets a message with the right spelling.
            // Roles are exempt, since their names are written with capitals.
            const std::string lower = text::toLowerAscii(entry);
            if (findFoundationTraitByHost(lower) != nullptr && !isRoleName(entry))
                return checkFault(context, component.line,
                                  text::cat(component.name, " for ", entry, ": a host kind is lowercase: write for ", lower));
        }
        // The trait name is tried before the host kind, which is how a role is recognised by its
        // name.
        const TraitRecord* record = findFoundationTrait(entry);
        if (record == nullptr) record = findFoundationTraitByHost(entry);
        if (record == nullptr)
            return noHostKindMessage(*context.diagnostic, context.file, component.line, component.name, entry);
        std::string_view host;
        if (record->kind == TraitKind::role) {
            out.roleMask |= entry == "Enemy" ? 2 : 1;
            if (namesFighter)
                return checkFault(context, component.line, text::cat(entry, " already means fighter"));
            host = "fighter";
        } else {
            // The lookup by trait name also finds traits that are not roles. Those are refused
            // here unless the entry is spelled exactly as the host kind.
            if (record->hostKind != entry)
                return noHostKindMessage(*context.diagnostic, context.file, component.line, component.name, entry);
            host = record->hostKind;
        }
        // Keeps the record's name and not the entry as written, so that a host kind enters the
        // closure as its trait.
        out.references.push_back(TraitRef{record->name, TraitRefKind::named, nullptr});
        out.hosts.push_back(host);
    }
    return {};
}

// Whether a trait for `needed` may serve a component hosted by one of `hosts`.
bool fitsAHost(const CheckContext& context, std::span<const std::string_view> hosts, std::string_view needed) {
    // A host kind without a foundation trait fits nothing.
    const TraitRecord* neededTrait = findFoundationTraitByHost(needed);
    if (neededTrait == nullptr) return false;
    const TraitRef wanted{neededTrait->name, TraitRefKind::named, nullptr};
    // One matching host is enough; the trait need not suit every entry of the for list.
    for (std::string_view host : hosts) {
        const TraitRecord* hostTrait = findFoundationTraitByHost(host);
        if (hostTrait == nullptr) continue;
        std::vector<TraitRef> closure;
        // Walks the host's own closure, so a trait for a more general kind also fits a host whose
        // trait builds on it.
        addTraitClosure(context, closure, TraitRef{hostTrait->name, TraitRefKind::named, nullptr});
        for (const TraitRef& entry : closure)
            if (sameTraitRef(entry, wanted)) return true;
    }
    return false;
}

// Needs the hosts from checkForList, and appends to the same references so that injected traits
// follow the for entries in the closure.
Status checkInjects(CheckContext& context, const ComponentDecl& component, ForList& list) {
    for (std::string_view name : component.traits) {
        HV_TRY_ASSIGN(TraitRef ref, resolveTraitName(context, "", name, component.line));
        // Roles come from the for list alone, where they also set the role mask; injecting one
        // would bypass that.
        if (ref.kind == TraitRefKind::named && isRoleName(ref.name))
            return roleGrantedMessage(*context.diagnostic, context.file, component.line, ref.name);
        // Without a for list there is nothing to compare with; the host kind is then taken from
        // the closure in checkComponentSteps.
        if (component.hostKinds.count != 0) {
            std::vector<TraitRef> own;
            addTraitClosure(context, own, ref);
            const std::string_view needed = closureHostKind(own);
            // An empty host kind means the trait asks for no particular host, so it passes.
            if (!needed.empty() && !fitsAHost(context, list.hosts, needed))
                return checkFault(context, component.line,
                                  text::cat(component.name, " for ", joinNames(component.hostKinds), ": ", name,
                                            " is for ", needed));
        }
        list.references.push_back(ref);
    }
    return {};
}

// `single`: the one trait the component injects, whose closure is the
// component's; its members are then read off what the pass keeps.
Status checkMembers(CheckContext& context, const ComponentDecl& component, const TraitDecl* single) {
    // Same-named members of the closure's project traits, in closure order,
    // so that each member is matched without another walk of the closure.
    ClosureMembers made;
    // The comma form fills the local and yields it as an lvalue, so in that case the reference
    // points to an object that lives until the function returns.
    const ClosureMembers& members = single != nullptr && context.traitPass != nullptr
                                        ? keptClosureMembers(context, *single)
                                        : (made = closureMembers(context.closure), made);
    // Per name of the closure's members: a method of that name is bound.
    std::vector<std::uint8_t> bound(members.byName.size(), 0);
    // At this point the context holds just the component's own methods; defaults are added in the
    // loop below.
    for (const MethodBinding& binding : context.methods) {
        if (binding.function == nullptr) continue;
        if (auto found = members.names.find(binding.function->name); found != members.names.end())
            bound[found->second] = 1;
    }
    // A list per name, because the component may have several functions of one name and each must
    // agree with the traits.
    std::unordered_map<std::string_view, std::vector<const ScriptFunction*>> ownByName;
    for (const ScriptFunction* own : component.functions) ownByName[own->name].push_back(own);

    std::vector<MemberCandidate> candidates;
    for (const ClosureMembers::Member& at : members.inOrder) {
        const TraitDecl& trait = *at.trait;
        const ScriptFunction& m = *at.member->function;
        const std::uint32_t count = m.params.count;
        // The name already has a method. An own method is compared with every trait that declares
        // it. If an earlier round bound a default instead, there is nothing left to do, since that
        // round compared all members of the name.
        if (bound[at.name] != 0) {
            if (auto own = ownByName.find(m.name); own != ownByName.end())
                for (const ScriptFunction* function : own->second)
                    HV_TRY(checkOverrideArity(context, component.name, *function, trait.name, count, function->line));
            continue;
        }
        candidates.clear();
        for (const std::uint32_t place : members.byName[at.name]) {
            const ClosureMembers::Member& other = members.inOrder[place];
            // Gathered before the same-trait test below, so that the trait's own default stays a
            // candidate.
            if (other.member->hasBody != 0) candidates.push_back({other.member->function, other.trait});
            if (other.trait == &trait) continue;
            HV_TRY(checkOverrideArity(context, other.trait->name, *other.member->function, trait.name, count,
                                      component.line));
        }
        const MemberDefaults defaults = chooseMemberDefault(context, candidates);
        switch (defaults.kind) {
        case MemberDefaults::Kind::one:
            // Marking the name keeps it from being bound twice: if two traits declare "hit" and
            // one has a default, the first round binds it and the second only passes through the
            // branch above.
            context.methods.push_back(MethodBinding{defaults.function, defaults.trait});
            bound[at.name] = 1;
            break;
        case MemberDefaults::Kind::none:
            return checkFault(context, component.line,
                              text::cat(component.name, ": no ", m.name, "() (required by ", trait.name, ")"));
        // Neither default is preferred; the component has to settle it with a method of its own,
        // which then takes the bound branch.
        case MemberDefaults::Kind::clash:
            return checkFault(context, component.line,
                              text::cat(component.name, ": ", m.name, " has defaults in ", defaults.first, " and ",
                                        defaults.second, ": define it"));
        }
    }
    return {};
}

// Builds the parameter list: first those of the traits, with the component's own field in place of
// a parameter it redeclares, then the remaining fields. Names are compared without regard to ASCII
// case.
Result<std::vector<FieldDecl>> mergeParameters(CheckContext& context, const ComponentDecl& component) {
    std::unordered_map<std::string, const FieldDecl*> ownFields;
    for (const FieldDecl& field : component.fields) ownFields.emplace(text::toLowerAscii(field.name), &field);
    std::vector<FieldDecl> merged;
    std::unordered_set<std::string> mergedNames;
    // Runs from the end of the closure, and the first parameter of a name is kept. With closure A,
    // B and "speed" in both, B's entry stays and A's is skipped.
    for (auto it = context.closure.rbegin(); it != context.closure.rend(); ++it) {
        if (it->kind != TraitRefKind::declaration || it->declaration == nullptr) continue;
        const TraitDecl& trait = *it->declaration;
        for (const FieldDecl& param : trait.params) {
            std::string key = text::toLowerAscii(param.name);
            if (mergedNames.count(key) != 0) continue;
            auto own = ownFields.find(key);
            if (own != ownFields.end()) {
                const FieldDecl& field = *own->second;
                // A parameter may be redeclared by a plain field only, not by a var.
                if (field.isVar != 0)
                    return checkFault(context, field.line,
                                      text::cat(component.name, ": ", param.name, " is a param of ", trait.name));
                // The component's field supplies the content and the trait the spelling and
                // position: field "speed" for parameter "Speed" goes in as "Speed" with the
                // field's other data.
                FieldDecl entry = field;
                entry.name = param.name;
                entry.isVar = 0;
                merged.push_back(entry);
            } else {
                merged.push_back(param);
            }
            mergedNames.insert(std::move(key));
        }
    }
    for (const FieldDecl& field : component.fields) {
        std::string key = text::toLowerAscii(field.name);
        // Insertion fails for names already merged, which skips redeclared parameters and repeated
        // fields. Vars are kept here too, in declaration order.
        if (mergedNames.insert(key).second) merged.push_back(field);
    }
    return merged;
}

// Covers the component's own functions only; defaults bound from traits are not visited here.
Status checkMethodBodies(CheckContext& context, const ComponentDecl& component) {
    const std::string_view file = context.file;
    for (ScriptFunction* method : component.functions) {
        context.function = method;
        // Faults must name the file the method stands in. The fallback is the file saved before
        // the loop, not the one left by the previous method.
        context.file = method->sourceFile.empty() ? file : method->sourceFile;
        for (ScriptParam& param : method->params) {
            if (param.defaultValue != nullptr) {
                // The expression is checked before its value is compared with the parameter's
                // type.
                HV_TRY(checkExpression(context, param.defaultValue));
                HV_TRY(checkValueType(context, parameterType(param), param.name, param.defaultValue, false));
            }
            if (param.typeRef != nullptr) {
                HV_TRY_ASSIGN(TraitRef resolved, resolveTypeName(context, param.typeText, method->line));
                // The resolved trait is written into the syntax node itself, so later readers of
                // the parameter need no name lookup.
                param.typeRef->name = resolved.name;
                param.typeRef->kind = static_cast<std::uint8_t>(resolved.kind);
                param.typeRef->declaration = resolved.declaration;
            }
        }
        HV_TRY(checkStatements(context, method->body));
        context.function = nullptr;
    }
    context.file = file;
    return {};
}

// Leftovers would leak into the next check: checkCall, for one, would still find this component's
// methods while component is set.
void resetComponent(CheckContext& context) {
    context.closure.clear();
    context.namedClosure.clear();
    context.hostKind = {};
    context.methods.clear();
    context.component = nullptr;
    context.function = nullptr;
}

Status checkComponentSteps(CheckContext& context, const ComponentDecl& component) {
    ForList list;
    HV_TRY(checkForList(context, component, list));
    HV_TRY(checkInjects(context, component, list));

    context.closure.clear();
    // Reference order becomes closure order, which in turn decides the order of bound defaults and
    // which trait's parameter wins.
    for (const TraitRef& ref : list.references) addTraitClosure(context, context.closure, ref);
    context.namedClosure = namedEntries(context.closure);
    // The first for entry decides when there are several; the closure is asked only when the list
    // is empty.
    context.hostKind = !list.hosts.empty() ? list.hosts.front() : closureHostKind(context.closure);
    context.methods.clear();

    // Own methods go in before checkMembers runs: they count as bound there, and they stand ahead
    // of the defaults for checkCall's first match. The null trait marks them as the component's
    // own.
    for (const ScriptFunction* method : component.functions) {
        context.methods.push_back(MethodBinding{method, nullptr});
        HV_TRY(checkEngineMethod(context, component.name, false, *method));
    }
    // For entries count as references too, so this holds only for one injected project trait
    // without a for list. The closure is then exactly that trait's, and its kept members can be
    // reused.
    const bool single = list.references.size() == 1 && list.references[0].kind == TraitRefKind::declaration;
    if (!context.closure.empty())
        HV_TRY(checkMembers(context, component, single ? list.references[0].declaration : nullptr));
    HV_TRY_ASSIGN(std::vector<FieldDecl> merged, mergeParameters(context, component));

    Arena& arena = *context.allocator;
    // The spans are copied into the arena because the context's vectors are cleared once the
    // component is done, while the layout stays in the registry.
    ComponentLayout* layout = arena.make<ComponentLayout>();
    layout->closure = arena.copySpan(context.closure);
    layout->methods = arena.copySpan(context.methods);
    layout->params = arena.copySpan(merged);
    layout->roleMask = list.roleMask;
    // Keyed by the declaration's address, so a lookup must pass the same object and not a copy.
    // The entry is made before fields and bodies are checked and stays if those fail.
    context.registry->componentLayouts[&component] = layout;

    // Set only now, when the method list is complete; from here on unqualified calls can resolve
    // to the component's methods.
    context.component = &component;
    HV_TRY(checkFieldDeclarations(context, component.fields, component.name));
    return checkMethodBodies(context, component);
}

}  // namespace

Error noHostKindMessage(ScriptDiagnostic& out, std::string_view file, std::uint32_t line, std::string_view component,
                        std::string_view entry) {
    return placeCheckFault(out, file, line, text::cat(component, " for ", entry, ": no such host kind"));
}

// Null for a component that was not checked or that failed before its layout was stored.
const ComponentLayout* findComponentLayout(const PackageRegistry& registry, const ComponentDecl* component) {
    auto found = registry.componentLayouts.find(component);
    return found == registry.componentLayouts.end() ? nullptr : found->second;
}

// The steps are a separate function because they return early on a fault; holding their status
// here lets the reset run on every path.
Status checkComponent(CheckContext& context, const ComponentDecl& component) {
    Status status = checkComponentSteps(context, component);
    resetComponent(context);
    return status;
}

}  // namespace halvren::script::runtime
