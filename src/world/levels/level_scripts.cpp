/*
 * Builds a World's script registry so that one bad file costs only itself: parsed files join
 * behind the engine foundation one at a time, each registered as it is added. A failure takes the
 * newest file off again, rejoins the remaining ones and registers the whole set anew before the
 * next is tried. Registry order is the foundation, then the accepted part of `pending`, and the
 * repair step depends on that order.
 */
#include "world/levels/level_scripts.h"

#include <algorithm>

#include "classic/components.h"
#include "script/link.h"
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
    std::vector<script::ScriptFile> pending(files.begin(), files.end());
    // A file left out takes only its share of the joined blocks: the others
    // are joined again, and those already registered take their new lists.
    auto leaveOut = [&](std::size_t at) -> Status {
        // Must run with the failed file already off the registry, whose last `at` entries are then
        // the accepted files. With A and B accepted and C failing, `at` is 2 and the rejoined A
        // and B overwrite the two entries after the foundation.
        HV_TRY(script::dropLinkedFile(arena, pending, at));
        std::copy(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at),
                  registry.files.end() - static_cast<std::ptrdiff_t>(at));
        return {};
    };
    for (std::size_t at = 0; at < pending.size();) {
        if (registry.files.empty()) {
            script::ParseDiagnostic parse;
            auto foundation = script::parseScriptFile(arena, script::registeredFoundationText(), "engine.hvs", parse, true);
            if (!foundation) {
                if (foundation.error() == Error::OutOfMemory) return Error::OutOfMemory;
                script::ScriptDiagnostic d;
                Error e = script::engineDiagnostic(d, parse.line, parse.message);
                world.lastScriptFault = d;
                warn(d, e);
                HV_TRY(leaveOut(at));
                continue;
            }
            registry.files.push_back(*foundation);
        }
        registry.files.push_back(pending[at]);
        script::ScriptDiagnostic diagnostic;
        auto status = script::registerAddedFile(registry, diagnostic);
        if (status) {
            ++at;
            continue;
        }
        registry.files.pop_back();
        if (status.error() == Error::OutOfMemory) return Error::OutOfMemory;
        HV_TRY(leaveOut(at));
        script::ScriptDiagnostic rebuild;
        auto again = script::registerPackages(registry, rebuild);
        if (!again && again.error() == Error::OutOfMemory) return Error::OutOfMemory;
        // The fault kept is the dropped file's, not the one in `rebuild`.
        world.lastScriptFault = diagnostic;
        warn(diagnostic, status.error());
    }
    return {};
}

}  // namespace halvren::world
