/*
 * Starts scriptlets by name and looks dialogs up, each through a cache in the World that is filled
 * from the data source on a miss. requestScriptlet first finds the World that takes the request,
 * then defers it, ignores it or hands the cached scriptlet to startRun. findDialog works on the
 * World it is given and does not follow the calling chain.
 */
#include "world/tick/scriptlet_requests.h"

#include <new>
#include <string>

#include "base/memory_boundary.h"
#include "base/text.h"

namespace halvren::world {

namespace {

// The chain of calling Worlds must end in null; a loop in it would never return.
state::World& requestTaker(state::World& world) {
    state::World* taker = &world;
    while (taker->calling_world != nullptr) taker = taker->calling_world;
    return *taker;
}

Status startRun(state::World& world, const std::string& name, const state::CachedScriptlet& cached) {
    // A fresh run clears the skip flags, the wait and the dialog lines of the one before. It is
    // built aside and moved in last, so running out of memory while copying the name leaves the
    // old run whole.
    state::ScriptletRun run;
    run.name = name;
    run.scriptlet = cached.scriptlet;
    run.running = 1;
    world.scriptlet_run = std::move(run);
    return {};
}

}  // namespace

Status requestScriptlet(state::World& world, std::string_view name) {
    state::World& taker = requestTaker(world);
    return withMemoryBoundary([&]() -> Status {
        const state::ScriptletRun& running = taker.scriptlet_run;
        if (running.running != 0) {
            // This test comes before the same-name test, so during a dialog even a request for
            // dialog itself is deferred.
            if (running.name == "dialog") {
                for (const std::string& deferred : taker.requested_scriptlets)
                    if (text::equalsNoCase(deferred, name)) return {};
                taker.requested_scriptlets.emplace_back(name);
                return {};
            }
            if (text::equalsNoCase(running.name, name)) return {};
        }
        const std::string key(name);
        auto found = taker.scriptlet_cache.find(key);
        if (found == taker.scriptlet_cache.end()) {
            found = taker.scriptlet_cache.emplace(key, state::CachedScriptlet{}).first;
            const data::DataSource& source = taker.data_source;
            if (source.sceneScripts == nullptr) {
                taker.scriptlet_cache.erase(found);
                return Error::NotFound;
            }
            Result<data::Scriptlet> loaded = source.sceneScripts(source.state, name);
            if (!loaded) {
                taker.scriptlet_cache.erase(found);
                return loaded.error();
            }
            // Must be read before the next line moves the loaded scriptlet away.
            found->second.nothing_to_run = loaded->disabled ? 1 : 0;
            found->second.scriptlet = std::make_shared<const data::Scriptlet>(std::move(*loaded));
        }
        // A disabled scriptlet stays cached, so asking again does not load it again. The request
        // succeeds and the running scriptlet is not replaced.
        if (found->second.nothing_to_run != 0) return {};
        return startRun(taker, found->first, found->second);
    });
}

Result<std::shared_ptr<const state::DialogLines>> findDialog(state::World& world, std::string_view file) {
    const std::string key(file);
    if (auto found = world.dialog_cache.find(key); found != world.dialog_cache.end()) return found->second;
    const data::DataSource& source = world.data_source;
    if (source.dialog == nullptr) return Error::NotFound;
    HV_TRY_ASSIGN(std::vector<data::DialogueLine> lines, source.dialog(source.state, file, world.edition_language));
    std::shared_ptr<const state::DialogLines> shared;
    // Memory failures are turned into an error here because, unlike requestScriptlet, this
    // function has no memory boundary around it.
    try {
        shared = std::make_shared<const state::DialogLines>(std::move(lines));
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    try {
        world.dialog_cache.max_load_factor(0.8f);
        // The cache and the caller share the lines, so a run can go on using them whatever later
        // happens to the cache entry.
        world.dialog_cache.emplace(key, shared);
    } catch (const std::bad_alloc&) {
        // A map that could not grow may still hold the name.
        if (auto found = world.dialog_cache.find(key); found != world.dialog_cache.end()) return found->second;
        return Error::OutOfMemory;
    }
    return shared;
}

}  // namespace halvren::world
