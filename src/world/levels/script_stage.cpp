/*
 * Gives a World its script runtime and, when there are project sources, takes them through
 * parsing, linking, registration and checking. runScriptStage drives these steps in a fixed order,
 * because the checks read the runtime and the registry that earlier steps filled. Once the checks
 * succeed it sets the World's block hook and looks up the hero blocks of the party. The parsed
 * files and copied texts live in the World's arena.
 */
#include "world/levels/script_stage.h"

#include <algorithm>
#include <array>
#include <new>
#include <span>

#include "core/abilities/fighter_setup.h"
#include "core/hooks/engine_hooks.h"
#include "core/hooks/runtime_hooks.h"
#include "rules/rows/game_rows.h"
#include "rules/rows/value_row.h"
#include "rules/rules.h"
#include "script/check/check_module.h"
#include "script/diagnostics.h"
#include "script/link.h"
#include "script/runtime/runtime.h"
#include "script/script_file.h"
#include "script/traits.h"
#include "world/objects/block_objects.h"
#include "world/levels/level_runtime.h"
#include "world/levels/level_scripts.h"

namespace halvren::world {

namespace {

// Translates the engine's answer about a kind's field into the script runtime's terms: `none`
// means the kind is unknown, `any` that it has no schema to hold fields against. The field
// description is dereferenced only in the `field` case.
script::runtime::SchemaLookup engineSchema(const void*, std::string_view kind, std::string_view field) {
    const core::FieldDescription description = core::hostKindSchema(kind, field);
    script::runtime::SchemaLookup lookup;
    switch (description.answer) {
    case core::FieldAnswer::none: lookup.answer = script::runtime::SchemaAnswer::noSuchKind; break;
    case core::FieldAnswer::any: lookup.answer = script::runtime::SchemaAnswer::noSchema; break;
    case core::FieldAnswer::noSuchField: lookup.answer = script::runtime::SchemaAnswer::noSuchField; break;
    case core::FieldAnswer::field: {
        lookup.answer = script::runtime::SchemaAnswer::field;
        const core::FieldSpec& spec = *description.field;
        lookup.field = script::runtime::SchemaField{spec.name, spec.typeName, spec.validator, spec.kind, spec.names, spec.rowLink};
        break;
    }
    }
    return lookup;
}

// A file that does not parse is logged and left out, so the result can be shorter than `sources`;
// only running out of memory ends the whole stage.
Result<std::vector<script::ScriptFile>> parseSources(script::Arena& arena,
                                                     const std::vector<rules::ProjectSourceFile>& sources) {
    std::vector<script::ScriptFile> files;
    files.reserve(sources.size());
    for (const rules::ProjectSourceFile& source : sources) {
        // Path and text are copied into the arena first, so views into them do not depend on
        // `sources` staying alive.
        const std::string_view name = arena.copyText(source.path);
        const std::string_view text = arena.copyText(source.text);
        script::ParseDiagnostic diagnostic;
        auto file = script::parseScriptFile(arena, text, name, diagnostic);
        if (file) {
            files.push_back(*file);
            continue;
        }
        if (file.error() == Error::OutOfMemory) return Error::OutOfMemory;
        script::logParseWarning(name, diagnostic, file.error());
    }
    return files;
}

// The 17 ability components are the engine's native components: a trait
// test may name one.
std::span<const std::string_view> nativeComponentNames() {
    // Built once, on the first call; being static, the array outlives the span returned over it.
    static const std::array<std::string_view, core::kAbilityCount> names = [] {
        std::array<std::string_view, core::kAbilityCount> out{};
        const core::AbilityTable& table = core::resolveNativeMarkBits();
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = table[i].name;
        return out;
    }();
    return names;
}

// Checking resumes at firstUncheckedFile, which moves forward only when the run succeeds; after a
// failure the next run begins at the same file.
Status checkPasses(state::World& world, script::Arena& arena) {
    script::runtime::CheckHooks hooks;
    hooks.nativeComponents = nativeComponentNames();
    hooks.symbolLookup = script::runtime::runtimeSymbolLookup;
    hooks.symbolContext = world.runtime.get();
    hooks.hostKindSchema = engineSchema;
    std::size_t checked = world.firstUncheckedFile;
    std::vector<script::ScriptDiagnostic> dropped;
    Status status = script::runtime::checkRegisteredFiles(world.registry, arena, hooks, checked, &dropped);
    // Recorded before the status is looked at, so the last dropped diagnostic is kept even when
    // the check fails.
    if (!dropped.empty()) world.lastScriptFault = dropped.back();
    if (!status) return status;
    world.firstUncheckedFile = static_cast<std::uint32_t>(checked);
    return {};
}

// The party's names are read in the game block's module, so a bare name
// finds that module's hero first and a qualified one is taken as written.
std::string_view gameBlockModule(const script::PackageRegistry& registry) {
    // The first module in registry order with a "game" block wins; without one the name is empty.
    for (const script::ScriptModule& module : registry.modules)
        for (const script::DataBlock& block : module.blocks)
            if (block.kind == "game") return module.name;
    return {};
}

// Resolves the names in the first campaign's panelFirst to hero blocks, in the order written, up
// to the party size. Without a campaign row the list stays empty.
void findPartyHeroBlocks(state::World& world) {
    world.partyHeroBlocks.clear();
    const rules::Rules& active = rules::activeRules();
    const auto campaigns = active.view<rules::CampaignRow>();
    if (campaigns.empty()) return;
    const std::size_t size = core::partySize(active.view<rules::ValueRow>());
    const std::string_view module = gameBlockModule(world.registry);
    const std::string_view names = campaigns[0].panelFirst;
    // Comma and space both end a name, so "a, b" gives "a", then an empty piece between the two
    // separators that is skipped, then "b". The size test counts heroes found, so an unknown or
    // repeated name uses up no place.
    for (std::size_t at = 0; at < names.size() && world.partyHeroBlocks.size() < size;) {
        const std::size_t end = std::min(names.find_first_of(", ", at), names.size());
        const std::string_view name = names.substr(at, end - at);
        at = end + 1;
        if (name.empty()) continue;
        const auto found = script::findBlock(world.registry, module, "hero", name);
        if (!found) continue;
        // Compared by block, not by text, so a bare and a qualified name for the same hero count
        // once.
        const bool known = std::any_of(world.partyHeroBlocks.begin(), world.partyHeroBlocks.end(),
                                       [&](const script::BlockMatch& match) { return match.block == found->block; });
        if (!known) world.partyHeroBlocks.push_back(*found);
    }
}

}  // namespace

Status runScriptStage(state::World& world, const std::vector<rules::ProjectSourceFile>* sources,
                      const LevelStartOptions& options, core::SourceNameContext& classicSources) {
    try {
        // Must exist before checkPasses, which hands this pointer to the symbol lookup as its
        // context.
        world.runtime = std::make_unique<script::runtime::ScriptRuntime>();
        world.runtime->recordedInit = options.recordedInit;
        HV_TRY(installLevelRuntime(world, classicSources));
        world.block_hook = nullptr;  // set once the project's files are checked
        world.partyHeroBlocks.clear();
        // Without project sources the stage succeeds with the runtime installed, no block hook and
        // no party heroes. The arena is dereferenced only past this point, so it must be set
        // whenever sources are given.
        if (sources == nullptr) return {};
        script::Arena& arena = *world.arena;
        HV_TRY_ASSIGN(std::vector<script::ScriptFile> files, parseSources(arena, *sources));
        HV_TRY_ASSIGN(script::LinkResult link, script::linkProject(arena, files));
        // A link warning is only logged; the files are still registered and checked.
        if (link.hasWarning) script::logScriptWarning(link.warning);
        HV_TRY(registerLevelScripts(world, arena, files));
        HV_TRY(checkPasses(world, arena));
        // Any earlier failure returns before this line and leaves the hook null.
        world.block_hook = &instantiateBlockHook;
        findPartyHeroBlocks(world);
        return {};
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
}

std::size_t keptProjectFiles(const state::World& world) {
    std::size_t kept = 0;
    // Counts what the registry holds rather than the source list, so a file that failed to parse
    // is not included.
    for (const script::ScriptFile& file : world.registry.files)
        if (!file.foundation) ++kept;
    return kept;
}

}  // namespace halvren::world
