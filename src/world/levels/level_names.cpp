/*
 * Finds the level to go back to, tells battle names from others and frees records held elsewhere.
 * The return level is just written into the World as the level to load; the switch itself does not
 * happen here.
 */
#include "world/levels/level_names.h"

#include <optional>

#include "battle/state/battle_state.h"
#include "rules/project.h"
#include "rules/project_lookup.h"
#include "rules/rules.h"
#include "script/runtime/object.h"
#include "script/symbols.h"

namespace halvren::world {

namespace {

// The level object's `backlevel` text; empty when it has none or holds no text.
std::string_view backLevelOf(script::runtime::ScriptObject* level) {
    if (level == nullptr) return {};
    // The name is looked up once it exists, then reused.
    static std::optional<script::SymbolId> id;
    if (!id) id = script::lookupSymbol("backlevel");
    if (!id) return {};
    const script::runtime::VarSlot* slot = script::runtime::findObjectVariable(*level, *id);
    if (slot == nullptr || slot->value.kind != script::ValueKind::string) return {};
    // This is a view of the variable's own text, which backLevelName copies before it changes
    // anything.
    return slot->value.payload.s;
}

}  // namespace

bool backLevelName(GameView& view) {
    if (!view.world) return false;
    state::World& world = *view.world;
    std::string_view target = backLevelOf(world.level_object);
    if (target.empty()) target = view.previous_level;
    if (target.empty()) return false;
    world.level_to_load = std::string(target);
    if (world.inBattle && world.battle) world.battle->phase_ticks = 0;
    return true;
}

bool isBattleName(std::string_view name) {
    if (rules::projectMode()) {
        // Project mode without a loaded project is counted and then judged by the name alone,
        // where "arena__2" is a battle and "arena_2" is not.
        const rules::LoadedProject* project = rules::loadedProject();
        if (project != nullptr && project->loaded) return rules::hasProjectBattle(name);
        rules::countClassicFallback();
    }
    return name.size() >= 2 && name.find("__") != std::string_view::npos;
}

void freeWorld(std::unique_ptr<state::World>& world) { state::destroyWorld(world); }

void freeDeferredCalls(std::vector<state::DeferredLevelCall>& calls) {
    for (state::DeferredLevelCall& call : calls) {
        if (call.args.empty()) continue;
        // Swapping with an empty vector gives the storage back, which clear() would keep as
        // capacity. The arguments go before the texts they point at.
        std::vector<script::ScriptValue>().swap(call.args);
        std::vector<std::string>().swap(call.texts);
    }
}

}  // namespace halvren::world
