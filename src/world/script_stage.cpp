/*
 * Brings a project's scripts into a world on top of a fresh script runtime: parse, link, register
 * and check, in that order. The runtime has to exist first because the check looks symbols up in
 * it. A source that doesn't parse is logged and left out, while errors of the later steps end the
 * stage. The hook that makes block objects is set last, so a project that fails to link or check
 * leaves it null.
 */
#include "world/script_stage.h"

#include <array>
#include <new>
#include <span>

#include "core/hooks/engine_hooks.h"
#include "core/hooks/runtime_hooks.h"
#include "script/check/check_module.h"
#include "script/diagnostics.h"
#include "script/link.h"
#include "script/runtime/runtime.h"
#include "script/script_file.h"
#include "script/traits.h"
#include "world/block_objects.h"
#include "world/level_runtime.h"
#include "world/level_scripts.h"

namespace halvren::world {

namespace {

// Translates the engine's answer about a field into the script checker's own types. Only the
// "field" answer is taken to carry a description, so description.field is read in that case alone.
script::SchemaLookup engineSchema(const void*, std::string_view kind, std::string_view field) {
    const core::FieldDescription description = core::hostKindSchema(kind, field);
    script::SchemaLookup lookup;
    switch (description.answer) {
    case core::FieldAnswer::none: lookup.answer = script::SchemaAnswer::noSuchKind; break;
    case core::FieldAnswer::any: lookup.answer = script::SchemaAnswer::noSchema; break;
    case core::FieldAnswer::noSuchField: lookup.answer = script::SchemaAnswer::noSuchField; break;
    case core::FieldAnswer::field: {
        lookup.answer = script::SchemaAnswer::field;
        const core::FieldSpec& spec = *description.field;
        lookup.field = script::SchemaField{spec.name, spec.typeName, spec.validator, spec.kind, spec.names, spec.rowLink};
        break;
    }
    }
    return lookup;
}

Result<std::vector<script::ScriptFile>> parseSources(script::Arena& arena,
                                                     const std::vector<rules::ProjectSourceFile>& sources) {
    std::vector<script::ScriptFile> files;
    files.reserve(sources.size());
    for (const rules::ProjectSourceFile& source : sources) {
        // Name and text are copied into the arena first, so that the parser works on the arena's
        // copies and not on the caller's strings.
        const std::string_view name = arena.copyText(source.path);
        const std::string_view text = arena.copyText(source.text);
        script::ParseDiagnostic diagnostic;
        auto file = script::parseScriptFile(arena, text, name, diagnostic);
        if (file) {
            files.push_back(*file);
            continue;
        }
        // Running out of memory ends the stage, as it says nothing about the source itself.
        if (file.error() == Error::OutOfMemory) return Error::OutOfMemory;
        script::logParseWarning(name, diagnostic, file.error());
    }
    return files;
}

// The 17 ability components are the engine's native components: a trait
// test may name one.
std::span<const std::string_view> nativeComponentNames() {
    // Built on the first call and kept, so the returned span stays valid afterwards.
    static const std::array<std::string_view, core::kAbilityCount> names = [] {
        std::array<std::string_view, core::kAbilityCount> out{};
        const core::AbilityTable& table = core::resolveNativeMarkBits();
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = table[i].name;
        return out;
    }();
    return names;
}

Status checkPasses(World& world, script::Arena& arena) {
    script::CheckHooks hooks;
    hooks.nativeComponents = nativeComponentNames();
    hooks.symbolLookup = script::runtimeSymbolLookup;
    hooks.symbolContext = world.runtime.get();
    hooks.hostKindSchema = engineSchema;
    // The check starts at the first file not yet checked. It works on a local count, and the world
    // takes the new count only when the check succeeds, so a failed one doesn't mark files as
    // done.
    std::size_t checked = world.firstUncheckedFile;
    std::vector<script::ScriptDiagnostic> dropped;
    Status status = script::checkRegisteredFiles(world.registry, arena, hooks, checked, &dropped);
    // Set before the status is looked at, so a failed check leaves its last diagnostic too.
    if (!dropped.empty()) world.lastScriptFault = dropped.back();
    if (!status) return status;
    world.firstUncheckedFile = static_cast<std::uint32_t>(checked);
    return {};
}

}  // namespace

Status runScriptStage(World& world, const std::vector<rules::ProjectSourceFile>* sources,
                      const LevelStartOptions& options, core::SourceNameContext& classicSources) {
    try {
        world.runtime = std::make_unique<script::ScriptRuntime>();
        world.runtime->recordedInit = options.recordedInit;
        HV_TRY(installLevelRuntime(world, classicSources));
        world.instantiateBlock = nullptr;  // set once the project's files are checked
        // Without sources the stage succeeds with the runtime installed and the block hook still
        // null.
        if (sources == nullptr) return {};
        script::Arena& arena = *world.scriptArena;
        HV_TRY_ASSIGN(std::vector<script::ScriptFile> files, parseSources(arena, *sources));
        script::LinkResult link = script::linkProject(arena, files);
        if (link.error) return *link.error;
        if (link.hasWarning) script::logScriptWarning(link.warning);
        HV_TRY(registerLevelScripts(world, arena, files));
        HV_TRY(checkPasses(world, arena));
        world.instantiateBlock = &instantiateBlockHook;
        return {};
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
}

// Foundation files don't count: with 5 registered files, 2 of them foundation, the answer is 3.
std::size_t keptProjectFiles(const World& world) {
    std::size_t kept = 0;
    for (const script::ScriptFile& file : world.registry.files)
        if (!file.foundation) ++kept;
    return kept;
}

}  // namespace halvren::world
