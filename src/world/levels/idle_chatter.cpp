/*
 * Turns passing world ticks into an occasional dialog of the selected hero. The caller owns the
 * counter; the code here adds to it, clears it and compares it with an interval read afresh from
 * the rules.
 */
#include "world/levels/idle_chatter.h"

#include "base/error.h"
#include "base/log.h"
#include "base/memory_boundary.h"
#include "classic/object_row_cache.h"
#include "core/abilities/fighter_setup.h"
#include "rules/rows/value_row.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "world/tick/actor_anim.h"
#include "world/interact/dialog_start.h"
#include "world/state/object_tests.h"

namespace halvren::world {

std::uint64_t idleChatterInterval() {
    for (const rules::ValueRow& row : rules::activeRules().view<rules::ValueRow>()) {
        if (row.key != rules::ValueKey::idle_ticks) continue;
        // The test also keeps a negative value from becoming a huge unsigned one. At 0 a chatter
        // is due on each call that gets as far as the comparison.
        return row.value < 1 ? 0 : static_cast<std::uint64_t>(row.value);
    }
    return 1800;
}

namespace {

Status chatter(state::World& world, std::uint64_t& idleCounter, std::uint64_t ticks) {
    if (world.inBattle || world.scriptlet_run.running != 0 || world.gui_disabled != 0) {
        idleCounter = 0;
        return {};
    }
    if (!world.runtime || core::partyHeroes(world).size() < 2) return {};
    idleCounter += ticks;
    // Ticks past the interval are not carried over: with 1,800, a counter of 1,790 and 25 more
    // ticks reach 1,815, and the count restarts at 0.
    if (idleCounter < idleChatterInterval()) return {};
    // Cleared before the hero is tested, so one without a row waits a whole interval before the
    // next attempt.
    idleCounter = 0;
    script::runtime::ScriptObject* hero = script::runtime::objectByName(*world.runtime, world.selected_hero);
    if (!state::isActor(hero)) return {};
    const script::runtime::ObjectIdentity identity = script::runtime::objectIdentity(*world.runtime, *hero);
    const classic::HeroRowSet rows = classic::pickHeroRows({identity.className, identity.name, identity.classicId});
    if (rows.idleChatter == nullptr) return {};
    const rules::IdleChatterRow& row = *rows.idleChatter;
    if (!row.anim.empty()) playActorAnim(world, *hero, row.anim, 0, 1);
    return startDialog(world, hero->name, row.dialog);
}

}  // namespace

Status tickIdleChatter(state::World& world, std::uint64_t& idleCounter, std::uint64_t ticks) {
    return withMemoryBoundary([&]() -> Status { return chatter(world, idleCounter, ticks); });
}

void logIdleChatterFailure(Error error) { logErrorf("idle chatter failed, game stopped: ", errorName(error)); }

}  // namespace halvren::world
