/*
 * Helpers shared by the checker's passes: they fill in the context's one diagnostic, copy text
 * into the arena and reset the per-trait state.
 */
#include "script/check/check_context.h"

namespace halvren::script::runtime {

Error placeCheckFault(ScriptDiagnostic& out, std::string_view file, std::uint32_t line, std::string message) {
    out.file = file;
    out.line = line;
    out.message = std::move(message);
    // Texts left from an earlier use of the same diagnostic would otherwise stay attached to the
    // new message.
    for (std::string& note : out.notes) note.clear();
    return Error::LinkError;
}

Error checkFault(CheckContext& context, std::uint32_t line, std::string message) {
    return placeCheckFault(*context.diagnostic, context.file, line, std::move(message));
}

SymbolAnswer runtimeSymbolLookup(const void* context, std::string_view name) {
    return lookupSymbolHook(*static_cast<const ScriptRuntime*>(context), name);
}

std::string_view keepText(CheckContext& context, std::string_view text) { return context.allocator->copyText(text); }

void clearTraitScope(CheckContext& context) {
    context.closure.clear();
    // Has to go together with the closure: a trait still pending here would be walked at the next
    // read and fill the closure again.
    context.pendingClosure = nullptr;
    context.namedClosure.clear();
    context.hostKind = {};
    context.methods.clear();
    context.trait = nullptr;
}

std::string_view moduleName(const CheckContext& context) {
    return context.module == nullptr ? std::string_view() : context.module->name;
}

}  // namespace halvren::script::runtime
