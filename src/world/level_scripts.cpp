/*
 * Adds script files to the world's registry one by one, with the engine's foundation text in front
 * of the first. A file that fails is taken out again, its fault is kept in lastScriptFault and
 * logged, and the next file follows. Only running out of memory ends the whole run with an error.
 */
#include "world/level_scripts.h"

#include "classic/components.h"
#include "script/registry.h"
#include "script/traits.h"
#include "world/state/world.h"

namespace halvren::world {

namespace {

void warn(const script::ScriptDiagnostic& d, Error error) {
    classic::logComponentWarning({d.file, d.message, d.line}, error);
}

}  // namespace

Status registerLevelScripts(state::World& world, script::Arena& arena, const std::vector<script::ScriptFile>& files) {
    script::PackageRegistry& registry = world.registry;
    for (const script::ScriptFile& file : files) {
        if (registry.files.empty()) {
            script::ParseDiagnostic parse;
            auto foundation = script::parseScriptFile(arena, script::registeredFoundationText(), "engine.hvs", parse, true);
            if (!foundation) {
                if (foundation.error() == Error::OutOfMemory) return Error::OutOfMemory;
                script::ScriptDiagnostic d;
                Error e = script::engineDiagnostic(d, parse.line, parse.message);
                world.lastScriptFault = d;
                warn(d, e);
                // The registry is still empty, so this file is skipped and the next one tries the
                // foundation again.
                continue;
            }
            registry.files.push_back(*foundation);
        }
        registry.files.push_back(file);
        script::ScriptDiagnostic diagnostic;
        auto status = script::registerAddedFile(registry, diagnostic);
        if (status) continue;
        // The failed file is the last entry, so this removes just that one. The remaining files
        // are then registered afresh, and the fault reported is the file's own, not the rebuild's.
        registry.files.pop_back();
        script::ScriptDiagnostic rebuild;
        auto again = script::registerPackages(registry, rebuild);
        if (status.error() == Error::OutOfMemory || (!again && again.error() == Error::OutOfMemory))
            return Error::OutOfMemory;
        world.lastScriptFault = diagnostic;
        warn(diagnostic, status.error());
    }
    return {};
}

}  // namespace halvren::world
