/*
 * Builds a small script project in memory and runs the checker over it, giving results as strings
 * that a test can compare. The constructor sets the hooks, registers the natives, parses the
 * foundation and then the sources, and registers their packages. It stops at the first stage that
 * leaves a fault in setupError, and both check methods return that fault with a "setup: " prefix
 * before doing any work. The schema hook turns the engine's answers about host fields into the
 * checker's own.
 */
#include "support/script_check.h"

#include "core/hooks/engine_hooks.h"
#include "core/natives/natives.h"
#include "script/check/check_module.h"
#include "script/script_file.h"
#include "script/traits.h"

namespace halvren::test {

using namespace script;
using namespace script::runtime;

SchemaLookup engineHostKindSchema(const void*, std::string_view kind, std::string_view field) {
    const core::FieldDescription description = core::hostKindSchema(kind, field);
    SchemaLookup lookup;
    switch (description.answer) {
    // The names cross over here: the engine's none becomes noSuchKind and its any becomes
    // noSchema.
    case core::FieldAnswer::none: lookup.answer = SchemaAnswer::noSuchKind; break;
    case core::FieldAnswer::any: lookup.answer = SchemaAnswer::noSchema; break;
    case core::FieldAnswer::noSuchField: lookup.answer = SchemaAnswer::noSuchField; break;
    case core::FieldAnswer::field: {
        lookup.answer = SchemaAnswer::field;
        // The field pointer is read for this answer alone, so a lookup without a field never
        // dereferences it.
        const core::FieldSpec& spec = *description.field;
        lookup.field = SchemaField{spec.name, spec.typeName, spec.validator, spec.kind, spec.names, spec.rowLink};
        break;
    }
    }
    return lookup;
}

namespace {

std::string faultText(const ScriptDiagnostic& d) {
    return std::string(d.file) + ":" + std::to_string(d.line) + ": " + d.message;
}

}  // namespace

CheckedProject::CheckedProject(std::initializer_list<CheckSource> sources, bool withSchemas)
    : CheckedProject(std::vector<CheckSource>(sources), withSchemas) {}

CheckedProject::CheckedProject(const std::vector<CheckSource>& sources, bool withSchemas) {
    if (withSchemas) hooks.hostKindSchema = engineHostKindSchema;
    if (!core::registerNatives(runtime, nullptr) && setupError.empty()) setupError = "natives not registered";
    // The context is the address of this object's own runtime, so a copied project would look up
    // symbols in the source's runtime; the deleted copy constructor prevents that.
    hooks.symbolLookup = runtimeSymbolLookup;
    hooks.symbolContext = &runtime;
    auto add = [&](std::string_view text, std::string_view name, bool foundation) {
        // A deque keeps references to its elements valid when it grows at the end, so kept and
        // keptName survive later files.
        const std::string& kept = texts.emplace_back(text);
        const std::string& keptName = texts.emplace_back(name);
        auto& parseArena = parseArenas.emplace_back(std::make_unique<Arena>());
        ParseDiagnostic parseDiagnostic;
        auto file = parseScriptFile(*parseArena, kept, keptName, parseDiagnostic, foundation);
        if (!file) {
            // Only the first fault is kept, though the files after it are still parsed.
            if (setupError.empty())
                setupError = keptName + ":" + std::to_string(parseDiagnostic.line) + ": " + parseDiagnostic.message;
            return;
        }
        registry.files.push_back(*file);
    };
    add(registeredFoundationText(), "engine.hvs", true);
    for (const CheckSource& source : sources) add(source.text, source.file, false);
    if (!setupError.empty()) return;
    auto status = registerPackages(registry, diagnostic);
    if (!status) setupError = status.error() == Error::LinkError ? faultText(diagnostic) : std::string(errorName(status.error()));
}

std::string CheckedProject::check() {
    if (!setupError.empty()) return "setup: " + setupError;
    for (const ScriptFile& file : registry.files) {
        auto status = checkModule(registry, arena, hooks, diagnostic, file);
        if (status) continue;
        return status.error() == Error::LinkError ? faultText(diagnostic) : std::string(errorName(status.error()));
    }
    return "ok";
}

std::string CheckedProject::checkFile(std::string_view name) {
    if (!setupError.empty()) return "setup: " + setupError;
    for (const ScriptFile& file : registry.files) {
        // A source may also be called "engine.hvs"; skipping the foundation makes the name find
        // that source.
        if (file.fileName != name || file.foundation) continue;
        auto status = checkModule(registry, arena, hooks, diagnostic, file);
        if (status) return "ok";
        return status.error() == Error::LinkError ? faultText(diagnostic) : std::string(errorName(status.error()));
    }
    return "no file " + std::string(name);
}

std::vector<std::string> CheckedProject::warnings() const {
    std::vector<std::string> out;
    for (const ScriptDiagnostic& w : registry.warnings)
        out.push_back(faultText(w) + " [" + w.notes[0] + "|" + w.notes[1] + "|" + w.notes[2] + "]");
    return out;
}

std::string checkOutcome(std::string_view text, bool withSchemas) {
    CheckedProject project(std::vector<CheckSource>{{"a.hvs", std::string(text)}}, withSchemas);
    return project.check();
}

}  // namespace halvren::test
