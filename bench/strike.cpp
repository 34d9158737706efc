// rollStrike and dealDamage per strike by a hero on an enemy whose hosts
// define the hit-chance, armour and strike hooks, beside the same strike on
// hosts with no hooks, measured in the same run; the ratio is printed, and
// the heap allocations per strike (counted by operator new) beside it.
#include <benchmark/benchmark.h>

#include <string>

#include "base/program_random.h"
#include "battle/strike/damage_chain.h"
#include "battle/strike/strike_roll.h"
#include "rules/rules.h"
#include "script/symbols.h"
#include "side_by_side.h"
#include "support/battle_rig.h"
#include "support/counting_allocator.h"

namespace {

using namespace halvren;
using script::ScriptValue;

constexpr int kStrikes = 200;

// Both pairs carry the same numbers and differ only in the attached components. HitChance and
// OnHit add 1 and the other hooks return what they are given, so the hook bodies cost next to
// nothing beside the calls to them.
constexpr const char* kHooks =
    "component Aim for fighter { fn HitChance(target, weapon, chance) { return chance + 1; } "
    "fn OnStrike(target, weapon, amount) { return amount; } }\n"
    "component Hide for fighter { fn ChanceToBeHit(attacker, weapon, chance) { return chance; } "
    "fn Armor(attacker, weapon, armor) { return armor; } fn OnHit(attacker, weapon, amount) { return amount + 1; } }\n"
    "fighter hunter { accuracy = 50; attach Aim(); }\n"
    "fighter prey { hp = 100000; max_hp = 100000; footprint_tiles = 1; attach Hide(); }\n"
    "fighter plain_hunter { accuracy = 50; }\n"
    "fighter plain_prey { hp = 100000; max_hp = 100000; footprint_tiles = 1; }\n"
    "weapon gun { class = pistol; max_damage = 20; owner = \"hunter\"; }\n";

// One battle with a hunter and its prey, built once and struck many times. The attacker is index 0
// and the target index 1, which holds because the list is cleared and the hunter is slotted before
// the prey.
struct Arena {
    test::BattleRig rig{true, true, kHooks};
    std::uint16_t attacker = 0, target = 0;
    explicit Arena(bool hooks) {
        // Both arenas make all four fighters and the gun, so they differ only in which two are
        // slotted.
        for (const char* f : {"hunter", "prey", "plain_hunter", "plain_prey"}) rig.make("fighter", f);
        rig.make("weapon", "gun");
        rig.battle().grid.cells.assign(rig.battle().grid.cells.size(), battle::state::kFreeTile);
        rig.battle().fighters.clear();
        rig.slot(hooks ? "hunter" : "plain_hunter", battle::state::kHeroSide, 1, 1);
        rig.slot(hooks ? "prey" : "plain_prey", battle::state::kEnemySide, 3, 1);
        target = 1;
        rig.battle().log.reset();
        // Room is taken here, so the few entries a strike adds need not grow these lists while
        // allocations are counted.
        rig.battle().text_effects.reserve(4);
        rig.world->particle_groups.reserve(4);
    }
    // Rolls and deals one strike, then undoes what it left behind, so that each strike starts from
    // the same state and no list grows from strike to strike. A failed roll returns before
    // anything is dealt.
    void strike() {
        battle::state::BattleState& b = rig.battle();
        script::runtime::ScriptObject& gun = rig.object("gun");
        // The first two numbers, 3 and 1, are the cell the prey was slotted at.
        auto roll = battle::rollStrike(b, *rig.world, attacker, gun, {3, 1, 0, 100});
        if (!roll) return;
        (void)battle::dealDamage(b, *rig.world, attacker, gun, target, roll->damage, roll->missed);
        b.text_effects.clear();
        b.fighters[attacker].pending_exp = 0;
        b.first_struck = {};
        rig.world->particle_groups.clear();
        rig.world->light_flashes.clear();
        rig.world->sound_queue.clear();
        rig.world->delayed_sounds.clear();
        // Refills the target, whose hit points would otherwise run down over the thousands of
        // strikes. The slot is used unchecked, which relies on both kinds of prey defining hp.
        script::runtime::VarSlot* hp = script::runtime::findObjectVariable(*b.fighters[target].object, *script::lookupSymbol("hp"));
        hp->value = ScriptValue::ofInt(100000);
    }
};

void BM_StrikeWithHooks(benchmark::State& state) {
    rules::resetRules();
    Arena hooked(true), plain(false);
    // One strike in each arena first keeps the work of a first call out of the figures.
    hooked.strike();
    plain.strike();
    bench::SideBySide side;
    long allocations = 0;
    std::int64_t strikes = 0;
    // Seeded after the warm-up strikes, so whatever they drew does not shift the measured
    // sequence.
    programRandomSeed(7);
    for (auto _ : state) {
        const long before = bench::heapAllocations();
        side.measured([&] {
            for (int i = 0; i < kStrikes; ++i) hooked.strike();
        });
        // Only the hooked strikes lie between the two readings; the plain ones have their own
        // benchmark below.
        allocations += bench::heapAllocations() - before;
        strikes += kStrikes;
        side.reference([&] {
            for (int i = 0; i < kStrikes; ++i) plain.strike();
        });
    }
    side.report(state, kStrikes, 1e-9, "ns");
    state.counters["allocs_per_strike"] = strikes > 0 ? double(allocations) / double(strikes) : 0.0;
}
BENCHMARK(BM_StrikeWithHooks)->Unit(benchmark::kMicrosecond);

// Without hooks a strike allocates nothing but a miss's delayed sound.
void BM_StrikeWithoutHooks(benchmark::State& state) {
    rules::resetRules();
    Arena plain(false);
    plain.strike();
    long allocations = 0;
    std::int64_t strikes = 0;
    programRandomSeed(7);
    for (auto _ : state) {
        const long before = bench::heapAllocations();
        // One iteration is 200 strikes, so the time shown is for the batch, while the counter is
        // per strike.
        for (int i = 0; i < kStrikes; ++i) plain.strike();
        allocations += bench::heapAllocations() - before;
        strikes += kStrikes;
    }
    state.counters["allocs_per_strike"] = strikes > 0 ? double(allocations) / double(strikes) : 0.0;
}
BENCHMARK(BM_StrikeWithoutHooks)->Unit(benchmark::kMicrosecond);

}  // namespace
