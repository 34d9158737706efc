#include "script/check/check_trait_decls.h"

#include <unordered_set>

#include "base/text.h"
#include "script/check/check_expressions.h"
#include "script/check/check_methods.h"
#include "script/check/check_traits.h"
#include "script/check/check_types.h"

namespace halvren::script::runtime {

namespace {

// The project traits that `trait` names directly, in order.
std::vector<const TraitDecl*> projectSupertraits(const CheckContext& context, const TraitDecl& trait) {
    std::vector<const TraitDecl*> out;
    for (const TraitRef& ref : supertraitRefs(context, TraitRef{trait.name, TraitRefKind::declaration, &trait}))
        if (ref.kind == TraitRefKind::declaration && ref.declaration != nullptr) out.push_back(ref.declaration);
    return out;
}

}  // namespace

Error roleGrantedMessage(ScriptDiagnostic& out, std::string_view file, std::uint32_t line, std::string_view role) {
    return placeCheckFault(out, file, line, text::cat(role, " is a role the engine grants: write for ", role));
}

Status checkSupertraitCycle(CheckContext& context, const TraitDecl& start, const TraitDecl& current,
                            std::vector<std::string_view>& path) {
    // An explicit stack, since a chain of traits is not bounded by the
    // parser's depth caps. A trait whose walk ended without reaching `start`
    // cannot reach it on a later walk either, so it is walked once: shared
    // bases stay linear instead of being walked once per route.
    struct Frame {
        std::vector<const TraitDecl*> supers;
        std::size_t next = 0;
    };
    std::unordered_set<const TraitDecl*> finished;
    std::unordered_set<std::string_view> onPath(path.begin(), path.end());
    std::vector<Frame> frames;
    auto enter = [&](const TraitDecl& trait) {
        path.push_back(trait.name);
        onPath.insert(trait.name);
        frames.push_back(Frame{projectSupertraits(context, trait), 0});
    };
    std::vector<const TraitDecl*> walking{&current};
    enter(current);
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.next == frame.supers.size()) {
            finished.insert(walking.back());
            onPath.erase(path.back());
            path.pop_back();
            walking.pop_back();
            frames.pop_back();
            continue;
        }
        const TraitDecl* super = frame.supers[frame.next++];
        if (super == &start) {
            std::string joined;
            for (std::string_view name : path) joined += text::cat(name, ": ");
            return checkFault(context, start.line,
                              text::cat("trait ", start.name, ": a trait can't be its own supertrait (", joined,
                                        start.name, ")"));
        }
        if (onPath.count(super->name) != 0 || finished.count(super) != 0) continue;
        walking.push_back(super);
        enter(*super);
    }
    return {};
}

namespace {

Status checkTraitSteps(CheckContext& context, const TraitDecl& trait) {
    context.file = trait.sourceFile;
    const std::string prefix = text::cat("trait ", trait.name, ": ");
    for (std::string_view name : trait.supertraits) {
        HV_TRY_ASSIGN(TraitRef ref, resolveTraitName(context, prefix, name, trait.line));
        if (ref.kind != TraitRefKind::named) continue;
        const TraitRecord* record = findFoundationTrait(ref.name);
        if (record != nullptr && record->kind == TraitKind::role)
            return roleGrantedMessage(*context.diagnostic, context.file, trait.line, record->name);
    }
    // A trait from which no cycle is reached cannot be its own supertrait, and
    // its host kind and foundation traits are known without its closure,
    // which is walked only when something reads it: a chain of traits is
    // then checked in linear time.
    const TraitPass::Acyclic* acyclic = acyclicTrait(context, trait);
    if (acyclic == nullptr) {
        std::vector<std::string_view> path;
        HV_TRY(checkSupertraitCycle(context, trait, trait, path));
    }

    context.closure.clear();
    if (acyclic != nullptr) {
        context.pendingClosure = &trait;
        context.namedClosure = acyclic->named;
        context.hostKind = acyclic->hostKind;
    } else {
        walkTraitClosure(context, context.closure, TraitRef{trait.name, TraitRefKind::declaration, &trait});
        context.namedClosure = namedEntries(context.closure);
        context.hostKind = closureHostKind(context.closure);
    }
    context.trait = &trait;
    context.methods.clear();

    for (const TraitMethodDecl& member : trait.methods) {
        if (member.function == nullptr) continue;
        const ScriptFunction& m = *member.function;
        // Only another trait's member of the name with another parameter
        // count can fail: without one in the registry, no walk is needed.
        if (closureMayDeclare(context, &trait, m.name, m.params.count)) {
            const std::span<const TraitRef> closure = traitClosure(context);
            for (std::size_t i = 1; i < closure.size(); ++i) {
                const TraitRef& entry = closure[i];
                if (entry.kind != TraitRefKind::declaration || entry.declaration == nullptr) continue;
                for (const TraitMethodDecl& other : entry.declaration->methods)
                    if (other.function != nullptr && other.function->name == m.name)
                        HV_TRY(checkOverrideArity(context, trait.name, m, entry.declaration->name,
                                                  other.function->params.count, trait.line));
            }
        }
        if (member.hasBody != 0) HV_TRY(checkEngineMethod(context, trait.name, true, m));
    }
    HV_TRY(checkFieldDeclarations(context, trait.params, trait.name));
    for (const TraitMethodDecl& member : trait.methods)
        if (member.hasBody != 0 && member.function != nullptr) HV_TRY(checkFunction(context, *member.function));

    clearTraitScope(context);
    return {};
}

}  // namespace

Status checkTrait(CheckContext& context, const TraitDecl& trait) {
    Status status = checkTraitSteps(context, trait);
    if (!status) clearTraitScope(context);
    return status;
}

}  // namespace halvren::script::runtime
