/*
 * Checks script files module by module in a fixed order, stopping at the first fault, and repeats
 * such passes over a registry until one gets through. Each file gets a fresh CheckContext, while
 * the files of one pass share a TraitPass that remembers resolved traits. A failing file is logged
 * and dropped, the registry is rebuilt, and a new pass begins with a new TraitPass, because the
 * old one describes the registry as it was before. Running out of memory ends the work at once,
 * without dropping the file being checked.
 */
#include "script/check/check_module.h"

#include <new>

#include "base/memory_boundary.h"
#include "base/text.h"
#include "script/check/check_blocks.h"
#include "script/check/check_components.h"
#include "script/check/check_expressions.h"
#include "script/check/check_trait_decls.h"
#include "script/check/check_types.h"
#include "script/link.h"

namespace halvren::script::runtime {

namespace {

// One context serves all modules of a file, so the scope left by the previous module is cleared
// here. The registry, hooks, diagnostic and trait pass stay, as they belong to the whole check.
void resetForModule(CheckContext& context, const ScriptModule& module, std::string_view fileName) {
    context.module = &module;
    context.file = fileName;
    clearTraitScope(context);
    context.component = nullptr;
    context.function = nullptr;
}

Status checkOneModule(CheckContext& context, const ScriptModule& module, std::string_view fileName) {
    resetForModule(context, module, fileName);
    for (std::string_view use : module.uses)
        if (context.registry->packages.count(use) == 0 && !isReservedNamespace(use))
            return checkFault(context, 0, text::cat("use ", use, ": no such namespace"));
    for (ScriptFunction* function : module.functions) HV_TRY(checkFunction(context, *function));
    for (const TraitDecl* trait : module.traits) HV_TRY(checkTrait(context, *trait));
    for (const TypeDecl* type : module.types) {
        // A type can carry its own source file, and a fault in its fields is then placed there; an
        // empty one falls back to the file under check.
        context.file = type->sourceFile.empty() ? fileName : type->sourceFile;
        HV_TRY(checkFieldDeclarations(context, type->fields, type->name));
    }
    for (const ComponentDecl* component : module.components) {
        // The traits and types checked above may have left another file name in the context, which
        // would misplace a component's fault.
        context.file = fileName;
        HV_TRY(checkComponent(context, *component));
    }
    context.file = fileName;
    for (const DataBlock& block : module.blocks) {
        const DataBlock copy = block;
        HV_TRY(checkDataBlocks(context, copy));
    }
    for (const ExprNode* call : module.calls) HV_TRY(checkCallLiterals(context, call));
    return {};
}

}  // namespace

// A node's own literal is checked before its children, so in a nested call the outermost fault is
// the one reported. Positional arguments go before named ones, and kinds other than calls and list
// literals are not descended into.
Status checkCallLiterals(CheckContext& context, const ExprNode* node) {
    // Recursion is bounded by the parser's cap on expression depth.
    if (node == nullptr) return {};
    if (node->sigil != SigilKind::none) HV_TRY(checkReferenceLiteral(context, *node));
    if (node->kind == ExprKind::call) {
        for (const ExprNode* arg : node->ops.call->args) HV_TRY(checkCallLiterals(context, arg));
        for (const NamedArg& arg : node->ops.call->named) HV_TRY(checkCallLiterals(context, arg.value));
    } else if (node->kind == ExprKind::listLiteral) {
        for (const ExprNode* item : node->ops.list.items) HV_TRY(checkCallLiterals(context, item));
    }
    return {};
}

Status checkModule(PackageRegistry& registry, Arena& allocator, const CheckHooks& hooks, ScriptDiagnostic& out,
                   const ScriptFile& file) {
    TraitPass pass;
    return checkModule(registry, allocator, hooks, out, file, pass);
}

Status checkModule(PackageRegistry& registry, Arena& allocator, const CheckHooks& hooks, ScriptDiagnostic& out,
                   const ScriptFile& file, TraitPass& pass) {
    // The foundation is told by its flag: a project file named "engine.hvs"
    // is checked like any other.
    if (file.foundation || file.modules.empty()) return {};
    // A file check is a boundary: the passes below throw bad_alloc as the
    // arena does.
    return withMemoryBoundary([&]() -> Status {
        CheckContext context;
        context.registry = &registry;
        context.allocator = &allocator;
        context.hooks = &hooks;
        context.diagnostic = &out;
        context.traitPass = &pass;
        for (const ScriptModule* module : file.modules) HV_TRY(checkOneModule(context, *module, file.fileName));
        return {};
    });
}

namespace {

// The file a fault is placed in: a share of a joined block is checked with
// the file that holds the block, but the fault is the sharing file's.
std::size_t faultyFile(const PackageRegistry& registry, const ScriptDiagnostic& diagnostic, std::size_t checking) {
    if (registry.files[checking].fileName == diagnostic.file) return checking;
    // The foundation is skipped so that it can't be picked for dropping. If no name matches, the
    // file being checked is blamed, so the caller has an index to drop in either case.
    for (std::size_t i = 0; i < registry.files.size(); ++i)
        if (!registry.files[i].foundation && registry.files[i].fileName == diagnostic.file) return i;
    return checking;
}

// A file that fails the check is dropped only once its diagnostic is kept.
Status checkPassesOver(PackageRegistry& registry, Arena& allocator, const CheckHooks& hooks, std::size_t& checkedCount,
                       std::vector<ScriptDiagnostic>* dropped) {
    for (;;) {
        // The next pass checks the same files again, so warnings from a failed pass would
        // otherwise be listed twice.
        if (registry.warnings.size() > registry.savedWarningCount) registry.warnings.resize(registry.savedWarningCount);
        bool passed = true;
        TraitPass pass;
        for (std::size_t i = checkedCount; i < registry.files.size(); ++i) {
            ScriptDiagnostic diagnostic;
            auto status = checkModule(registry, allocator, hooks, diagnostic, registry.files[i], pass);
            if (status) continue;
            if (status.error() == Error::OutOfMemory) return Error::OutOfMemory;
            logScriptWarningWithNote(diagnostic, status.error());
            if (dropped != nullptr) dropped->push_back(diagnostic);
            // The index is looked up before the drop, while it still fits the list.
            const std::size_t faulty = faultyFile(registry, diagnostic, i);
            HV_TRY(dropLinkedFile(allocator, registry.files, faulty));
            // Dropping a file below the mark moves the later ones down by one: with checkedCount 3
            // and faulty 1, the unchecked files now start at 2. Left at 3, the mark would skip one
            // of them.
            if (faulty < checkedCount) --checkedCount;
            ScriptDiagnostic rebuild;
            auto again = registerPackages(registry, rebuild);
            if (!again) {
                if (again.error() == Error::OutOfMemory) return Error::OutOfMemory;
                logScriptWarningWithNote(rebuild, again.error());
            }
            passed = false;
            break;
        }
        if (!passed) continue;
        checkedCount = registry.files.size();
        registry.savedWarningCount = registry.warnings.size();
        return {};
    }
}

}  // namespace

Status checkRegisteredFiles(PackageRegistry& registry, Arena& allocator, const CheckHooks& hooks,
                            std::size_t& checkedCount, std::vector<ScriptDiagnostic>* dropped) {
    return withMemoryBoundary([&]() -> Status { return checkPassesOver(registry, allocator, hooks, checkedCount, dropped); });
}

}  // namespace halvren::script::runtime
