// One enemy's plan on an open 32 x 32 grid, by the pruned move search beside
// a reference in the same run: up to walk 10 the literal search (every
// path), beyond it the pruned search at walk 8. The tiles each scores and
// the ms of a plan, with their ratios; walk 4 to 12, with 1, 4 and 8
// opponents. Goal: at walk 8 with 4 opponents the pruned plan scores at
// most 1/100 of the literal's tiles in at most a quarter of its time, at
// walk 10 in at most 1/20; from walk 8 to 12 its scorings grow at most
// tenfold (tiles_ratio at walk 12).
#include <benchmark/benchmark.h>

#include <string>

#include "battle/state/battle_state.h"
#include "combat/ai/enemy_plan.h"
#include "rules/rules.h"
#include "side_by_side.h"
#include "support/battle_rig.h"

namespace {

using namespace halvren;

constexpr int kSide = 32;
constexpr int kOpponentRoom = 8;

std::string source() {
    std::string text = "weapon claw { class = melee; max_damage = 8; owner = \"fox\"; }\n"
                       "weapon gun { class = pistol; max_damage = 5; owner = \"fox\"; }\n";
    for (int i = 0; i < kOpponentRoom; ++i) {
        text += "fighter foe" + std::to_string(i) + " { hp = 20; }\n";
        text += "weapon fang" + std::to_string(i) + " { class = melee; max_damage = 6; owner = \"foe" + std::to_string(i) +
                "\"; }\n";
    }
    return text;
}

struct Field {
    test::BattleRig rig{true, true, source()};
    Field(int walk, int opponents) {
        battle::state::BattleState& b = rig.battle();
        b.grid.width = kSide;
        b.grid.height = kSide;
        b.grid.flags.assign(kSide * kSide, 0);
        b.grid.cells.assign(kSide * kSide, battle::state::kFreeTile);
        b.fighters.clear();
        rig.make("weapon", "claw");
        rig.make("weapon", "gun");
        place("fox", battle::state::kEnemySide, kSide / 2, kSide / 2, walk);
        for (int i = 0; i < opponents; ++i) {
            const std::string name = "foe" + std::to_string(i);
            rig.make("fighter", name);
            rig.make("weapon", "fang" + std::to_string(i));
            place(name, battle::state::kHeroSide, 2 + (i * 7) % (kSide - 4), 3 + (i * 11) % (kSide - 6), 4);
        }
        b.log.reset();
    }
    void place(std::string_view name, std::uint8_t side, std::int32_t x, std::int32_t y, std::int32_t walk) {
        battle::state::FighterSlot slot;
        slot.object = &rig.object(name);
        slot.side = side;
        slot.tileX = x;
        slot.tileY = y;
        slot.turn_walk_range = walk;
        slot.turn_walk_range_set = true;
        battle::state::fillGridCells(rig.battle().grid, x, y, 1, static_cast<std::uint16_t>(rig.battle().fighters.size()));
        rig.battle().fighters.push_back(slot);
    }
    void walk(int range) { rig.battle().fighters[0].turn_walk_range = range; }
    std::uint64_t plan(combat::ai::MoveSearch search) {
        battle::state::AiPlan plan;
        combat::ai::PlanCounters counters;
        if (!combat::ai::planTurn(plan, rig.battle(), *rig.world, 0, search, &counters)) return 0;
        benchmark::DoNotOptimize(plan.score);
        return counters.tile_scorings;
    }
};

// Up to walk 10 the reference is the literal search at the same walk;
// beyond, the pruned search at walk 8 (its growth: tiles_ratio).
void BM_EnemyPlan(benchmark::State& state) {
    rules::resetRules();
    const int walk = static_cast<int>(state.range(0));
    const int opponents = static_cast<int>(state.range(1));
    const bool literal = walk <= 10;
    Field field(walk, opponents);
    bench::SideBySide side;
    std::uint64_t prunedTiles = 0, referenceTiles = 0;
    for (auto _ : state) {
        field.walk(walk);
        side.measured([&] { prunedTiles = field.plan(combat::ai::MoveSearch::pruned); });
        if (literal) {
            side.reference([&] { referenceTiles = field.plan(combat::ai::MoveSearch::literal); });
        } else {
            field.walk(8);
            side.reference([&] { referenceTiles = field.plan(combat::ai::MoveSearch::pruned); });
        }
    }
    side.report(state, 1, 1e-3, "ms");
    state.counters["pruned_tiles"] = static_cast<double>(prunedTiles);
    state.counters[literal ? "literal_tiles" : "pruned8_tiles"] = static_cast<double>(referenceTiles);
    state.counters["tiles_ratio"] = referenceTiles != 0 ? double(prunedTiles) / double(referenceTiles) : 0.0;
}
BENCHMARK(BM_EnemyPlan)
    ->ArgsProduct({{4, 6, 8}, {1, 4, 8}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnemyPlan)->ArgsProduct({{10}, {1, 4, 8}})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnemyPlan)->ArgsProduct({{12}, {1, 4, 8}})->Unit(benchmark::kMillisecond);

}  // namespace
