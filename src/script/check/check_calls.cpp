/*
 * Resolves a call written with a name to one CallTarget, or to a fault placed at the call's line.
 * checkCall tries the possible meanings in a fixed order, from super calls and record literals
 * through trait methods and script functions to natives, and the first that matches settles the
 * call. Script functions come from the registry's map by full key, natives from the lookup hook in
 * the context. Calls that reach a trait's default body share one path: build the closure, take the
 * arity from it, then choose a project default or else the foundation's body. The context must
 * already hold the module, and for a component its bound methods and closure, because the searches
 * read them.
 */
#include "script/check/check_calls.h"

#include <vector>

#include "base/text.h"
#include "script/check/check_arguments.h"
#include "script/check/check_traits.h"
#include "script/check/check_values.h"
#include "script/traits.h"

namespace halvren::script::runtime {

namespace {

bool isQualified(std::string_view name) { return name.size() >= 2 && name.find("::") != std::string_view::npos; }

// An empty prefix gives the bare name, without a leading "::"; prefix "a::b" and name "f" give
// "a::b::f".
std::string joinKey(std::string_view prefix, std::string_view name) {
    return prefix.empty() ? std::string(name) : text::cat(prefix, "::", name);
}

// Without hooks or a lookup function the answer is a default one, so callers need not test for
// hooks themselves.
SymbolAnswer lookupSymbol(const CheckContext& context, std::string_view name) {
    if (context.hooks == nullptr || context.hooks->symbolLookup == nullptr) return {};
    return context.hooks->symbolLookup(context.hooks->symbolContext, name);
}

// Found in the runtime's script-name map: the only way .hvs code reaches a native.
bool isScriptNative(const SymbolAnswer& answer) { return answer.found && !answer.scriptName.has_value(); }

// Matches the whole key exactly; used namespaces and the module name must already be joined in by
// the caller.
const ScriptFunction* findFunction(const CheckContext& context, const std::string& key) {
    auto found = context.registry->functions.find(key);
    return found == context.registry->functions.end() ? nullptr : found->second;
}

Span<std::string_view> moduleUses(const CheckContext& context) {
    return context.module == nullptr ? Span<std::string_view>{} : context.module->uses;
}

// Counts separators, not names: "a, b" has one comma and gives 2. Empty text is handled first,
// since the commas + 1 rule would give it 1.
std::uint32_t parameterTextCount(std::string_view text) {
    if (text.empty()) return 0;
    std::uint32_t commas = 0;
    for (char c : text) commas += c == ',' ? 1 : 0;
    return commas + 1;
}

// For messages: a project trait's own declaration supplies the name, and the reference's name
// serves otherwise.
std::string_view traitName(const TraitRef& ref) {
    return ref.kind == TraitRefKind::declaration && ref.declaration != nullptr ? ref.declaration->name : ref.name;
}

// The function may be null: foundationDefaultBody gives null for an empty body, and the target
// still keeps this kind.
CallTarget componentFunctionTarget(const ScriptFunction* function) {
    CallTarget target;
    target.kind = CallTargetKind::componentFunction;
    target.function = function;
    return target;
}

// Fails on two different candidates; a native candidate leaves the finding
// to the native search.
Result<const ScriptFunction*> usedNamespaceSearch(CheckContext& context, std::uint32_t line, std::string_view name) {
    // A separate flag, because a null keptFunction alone could not tell a kept native from nothing
    // kept yet.
    bool kept = false;
    const ScriptFunction* keptFunction = nullptr;  // none: the kept candidate is a native
    for (std::string_view use : moduleUses(context)) {
        const std::string key = joinKey(use, name);
        const ScriptFunction* function = findFunction(context, key);
        // The hook is asked only when the registry has no script function under the key, so a
        // script function hides a native of the same key.
        if (function == nullptr && !isScriptNative(lookupSymbol(context, key))) continue;
        if (!kept) {
            kept = true;
            keptFunction = function;
            continue;
        }
        // Only the same script function met twice passes, for instance when two entries lead to
        // one declaration. A native on either side counts as a clash.
        if (function == nullptr || keptFunction == nullptr || function != keptFunction)
            return checkFault(context, line, text::cat(name, " is in more than one used namespace"));
    }
    // Null stands both for no candidate and for a native one. In either case checkCall goes on to
    // the bare name and then to nativeSearch.
    return keptFunction;
}

// The last step of checkCall. For an unqualified name, usedNamespaceSearch has already refused a
// second candidate, so stopping at the first used namespace that matches hides no ambiguity.
Result<CallTarget> nativeSearch(CheckContext& context, std::uint32_t line, const ExprNode& call) {
    const std::string_view name = call.ops.call->name;
    std::string key(name);
    if (!isQualified(name)) {
        for (std::string_view use : moduleUses(context)) {
            std::string candidate = joinKey(use, name);
            if (isScriptNative(lookupSymbol(context, candidate))) {
                key = std::move(candidate);
                break;
            }
        }
    }
    // When no used namespace matched, the key is still the name as written, which also serves
    // qualified names.
    const SymbolAnswer answer = lookupSymbol(context, key);
    if (!answer.found)
        return checkFault(context, line, text::cat("unknown function ", name, foundationHint(*context.registry, name)));
    // A found symbol that carries a scriptName is not callable under this key. The scriptName is
    // offered as the suggestion, and an empty one leaves the message without it.
    if (answer.scriptName.has_value()) {
        if (answer.scriptName->empty()) return checkFault(context, line, text::cat("unknown function ", name));
        return checkFault(context, line, text::cat("unknown function ", name, " (did you mean ", *answer.scriptName, ")"));
    }
    HV_TRY_ASSIGN(auto map, bindNativeArguments(context, line, call, answer.signature));
    CallTarget target;
    target.kind = CallTargetKind::native;
    target.native = answer.id;
    target.namedArgumentMap = map;
    return target;
}

// Resolves super.method to a default body from the traits above the current method, never to the
// method being checked.
Result<CallTarget> superCall(CheckContext& context, std::uint32_t line, const ExprNode& call) {
    const std::string_view method = call.ops.call->name;
    const std::uint32_t given = call.ops.call->args.count;
    const std::string outside = text::cat("super.", method, " outside a method that overrides ", method);
    // The called name must be that of the enclosing function, so super cannot be used to reach a
    // different method.
    if (context.function == nullptr || context.function->name != method ||
        (context.component == nullptr && context.trait == nullptr))
        return checkFault(context, line, outside);
    std::vector<TraitRef> candidates;
    if (context.trait != nullptr) {
        const TraitRef self{context.trait->name, TraitRefKind::declaration, context.trait};
        // The trait itself is left out and only its supertraits are walked; otherwise super could
        // find the very default that contains the call.
        for (const TraitRef& super : supertraitRefs(context, self)) addTraitClosure(context, candidates, super);
    } else {
        candidates = context.closure;
    }
    const auto arity = closureMethodArity(candidates, method);
    // No trait above declares the method, so nothing is overridden and the message is the same as
    // for a call outside such a method.
    if (!arity) return checkFault(context, line, outside);
    // Only a surplus is refused: with arity 2, calls with 0, 1 or 2 arguments pass.
    if (given > *arity) return checkFault(context, line, text::cat("super.", method, " takes ", *arity, " arguments"));
    const MemberDefaults defaults = findMemberDefaults(context, candidates, method);
    if (defaults.kind == MemberDefaults::Kind::one) return componentFunctionTarget(defaults.function);
    if (defaults.kind == MemberDefaults::Kind::clash)
        return checkFault(context, line,
                          text::cat("super.", method, ": defaults in ", defaults.first, " and ", defaults.second,
                                    ": write ", defaults.first, "::", method, "(self, \u2026)"));
    // Reached when no project trait has a default. A foundation trait that has the method is then
    // accepted even if its body is empty, which gives a target with a null function.
    const auto foundationTrait = foundationTraitOfMethod(candidates, method);
    if (!foundationTrait) return checkFault(context, line, text::cat("super.", method, ": no default body"));
    return componentFunctionTarget(foundationDefaultBody(*context.registry, *foundationTrait, method));
}

}  // namespace

Result<CallTarget> checkCall(CheckContext& context, std::uint32_t line, const ExprNode& call) {
    const CallOps& ops = *call.ops.call;
    const std::string_view name = ops.name;
    const std::uint32_t given = ops.args.count;
    if (ops.isSuper != 0) return superCall(context, line, call);

    // Comes before any function search, so a name that makes a record literal is settled here. A
    // null record means the call is something else and the search goes on.
    HV_TRY_ASSIGN(auto record, checkRecordLiteral(context, {}, line, const_cast<ExprNode&>(call), false));
    if (record != nullptr) {
        CallTarget target;
        target.kind = CallTargetKind::record;
        target.record = record;
        return target;
    }

    // Splits at the last "::", so "a::b::from" asks for the type "a::b". If that is not an enum,
    // the name falls through to the searches below.
    const std::size_t last = name.rfind("::");
    if (last != std::string_view::npos && name.substr(last + 2) == "from") {
        const auto type = findTypeDeclaration(*context.registry, context.module, name.substr(0, last));
        if (type && type->enumeration != nullptr) {
            if (given != 1 || ops.named.count != 0)
                return checkFault(context, line, text::cat(name, " takes one argument (the value's name)"));
            CallTarget target;
            target.kind = CallTargetKind::enumValue;
            target.enumDecl = type->enumeration;
            return target;
        }
    }

    // Inside a trait an unqualified name means the trait's own or inherited method before any
    // function. The target holds no function, since the body depends on the component that takes
    // the trait.
    if (context.trait != nullptr && last == std::string_view::npos) {
        if (const auto arity = selfMethodArity(context, name)) {
            if (given > *arity) return checkFault(context, line, formatArgCountError(name, *arity));
            CallTarget target;
            target.kind = CallTargetKind::selfMethod;
            return target;
        }
    }

    const ScriptFunction* function = nullptr;
    if (isQualified(name)) {
        // isQualified guarantees that a "::" was found, so `last` is a valid position here.
        const std::string_view prefix = name.substr(0, last);
        // Once the prefix names a trait, checkTraitCall's answer is final: a missing method is a
        // fault and no function of that key is tried.
        if (!isReservedNamespace(prefix))
            if (const auto trait = lookupTrait(context, moduleName(context), moduleUses(context), prefix))
                return checkTraitCall(context, line, call, *trait, name.substr(last + 2));
        function = findFunction(context, std::string(name));
    } else {
        // The component's bound methods hide functions of the same name. They include trait
        // defaults, and the component's own methods stand first in the list, so the first match is
        // the right one.
        if (context.component != nullptr)
            for (const MethodBinding& binding : context.methods)
                if (binding.function != nullptr && binding.function->name == name) {
                    function = binding.function;
                    break;
                }
        // From near to far: in module "a" that uses "b", a call of "f" tries "a::f", then "b::f",
        // then plain "f". A match in the module ends the search before an ambiguity among used
        // namespaces can be reported.
        if (function == nullptr) function = findFunction(context, joinKey(moduleName(context), name));
        if (function == nullptr) {
            HV_TRY_ASSIGN(auto used, usedNamespaceSearch(context, line, name));
            function = used;
        }
        if (function == nullptr) function = findFunction(context, std::string(name));
    }

    if (function != nullptr) {
        HV_TRY(bindFunctionArguments(context, line, call, *function));
        CallTarget target;
        target.kind = CallTargetKind::function;
        target.function = function;
        return target;
    }
    // No script function has the name, so only a native can still answer, and a failure there is
    // the final "unknown function" fault.
    return nativeSearch(context, line, call);
}

Result<CallTarget> checkTraitCall(CheckContext& context, std::uint32_t line, const ExprNode& call,
                                  const TraitRef& trait, std::string_view method) {
    const std::string_view name = call.ops.call->name;
    const std::uint32_t given = call.ops.call->args.count;
    std::vector<TraitRef> candidates;
    addTraitClosure(context, candidates, trait);
    const auto arity = closureMethodArity(candidates, method);
    if (!arity) return checkFault(context, line, formatNoMethodError(traitName(trait), method));
    // The object counts as an argument: with arity 2, one to three are accepted. Testing for zero
    // first matters, because given is unsigned and given - 1 would wrap.
    if (given < 1 || given - 1 > *arity)
        return checkFault(context, line, text::cat(name, ": write ", name, "(self, \u2026) with up to ", *arity, " more"));
    const MemberDefaults defaults = findMemberDefaults(context, candidates, method);
    const ScriptFunction* body = nullptr;
    if (defaults.kind == MemberDefaults::Kind::one) {
        body = defaults.function;
    } else if (defaults.kind == MemberDefaults::Kind::clash) {
        return checkFault(context, line,
                          text::cat(name, ": defaults in ", defaults.first, " and ", defaults.second, ": write ",
                                    defaults.first, "::", method, "(self, \u2026)"));
    } else {
        const auto foundationTrait = foundationTraitOfMethod(candidates, method);
        if (!foundationTrait) return checkFault(context, line, text::cat(name, ": no default body"));
        // May be null when the foundation declares the method with an empty body; the call is
        // still accepted.
        body = foundationDefaultBody(*context.registry, *foundationTrait, method);
    }
    CallTarget target = componentFunctionTarget(body);
    target.trait = trait;
    // Tells this target apart from a super call's, which has the same kind but takes no object
    // among its arguments.
    target.objectFirst = 1;
    return target;
}

// Two full passes, so a project member decides the arity even when a foundation trait stands
// earlier in the closure.
std::optional<std::uint32_t> closureMethodArity(std::span<const TraitRef> closure, std::string_view name) {
    for (const TraitRef& entry : closure) {
        if (entry.kind != TraitRefKind::declaration || entry.declaration == nullptr) continue;
        for (const TraitMethodDecl& member : entry.declaration->methods)
            if (member.function != nullptr && member.function->name == name) return member.function->params.count;
    }
    for (const TraitRef& entry : closure) {
        if (entry.kind != TraitRefKind::named) continue;
        const TraitRecord* record = findFoundationTrait(entry.name);
        if (record == nullptr) continue;
        for (const TraitMethod& method : record->methods)
            if (method.name == name) return parameterTextCount(method.parameterText);
    }
    // Distinct from an arity of 0, which is a valid answer; callers must test the optional itself
    // and not its value.
    return std::nullopt;
}

std::optional<std::uint32_t> selfMethodArity(CheckContext& context, std::string_view name) {
    // Without a project member of that name, only the foundation traits can
    // answer, and they are at hand.
    if (!closureMayDeclare(context, nullptr, name, std::nullopt)) return closureMethodArity(context.namedClosure, name);
    return closureMethodArity(traitClosure(context), name);
}

// Looks at named entries only. Callers ask after the project defaults have given none, so a
// foundation body never displaces a project one.
std::optional<std::string_view> foundationTraitOfMethod(std::span<const TraitRef> closure, std::string_view name) {
    for (const TraitRef& entry : closure) {
        if (entry.kind != TraitRefKind::named) continue;
        const TraitRecord* record = findFoundationTrait(entry.name);
        if (record == nullptr) continue;
        for (const TraitMethod& method : record->methods)
            if (method.name == name) return record->name;
    }
    return std::nullopt;
}

const ScriptFunction* foundationDefaultBody(const PackageRegistry& registry, std::string_view traitName,
                                            std::string_view methodName) {
    // The foundation counts only as the registry's first file; with any other file in front there
    // is no body to find.
    if (registry.files.empty() || !registry.files.front().foundation) return nullptr;
    for (const ScriptModule* module : registry.files.front().modules) {
        if (module == nullptr) continue;
        for (const TraitDecl* trait : module->traits) {
            if (trait == nullptr || trait->name != traitName) continue;
            // A member with an empty body does not end the search; later traits of the same name
            // are still looked at.
            for (const TraitMethodDecl& member : trait->methods)
                if (member.function != nullptr && member.function->name == methodName &&
                    member.function->body.count > 0)
                    return member.function;
        }
    }
    return nullptr;
}

}  // namespace halvren::script::runtime
