// buildReachAndAim for a hero on a 32 x 32 grid whose weapon aims at every
// free tile (512 candidates), with a Weapon.CanAim handler that keeps them
// all, beside the same call for a weapon without the handler, measured in
// the same run; the ratio is printed.
#include <benchmark/benchmark.h>

#include "battle/controls/reach_aim.h"
#include "rules/rules.h"
#include "side_by_side.h"
#include "support/battle_rig.h"

namespace {

using namespace halvren;

constexpr int kBuilds = 20;
constexpr std::uint32_t kSide = 32;

constexpr const char* kSource =
    "component Steady for weapon { fn CanAim(user, tile) { return tile[0] >= 0; } }\n"
    "fighter scout { walk_range = 12; }\n"
    "weapon beacon { class = satellite; owner = \"scout\"; attach Steady(); }\n"
    "fighter plain_scout { walk_range = 12; }\n"
    "weapon plain_beacon { class = satellite; owner = \"plain_scout\"; }\n";

struct Field {
    test::BattleRig rig{true, true, kSource};
    explicit Field(bool handler) {
        for (const char* f : {"scout", "plain_scout"}) rig.make("fighter", f);
        for (const char* w : {"beacon", "plain_beacon"}) rig.make("weapon", w);
        battle::state::BattleState& b = rig.battle();
        b.grid.width = kSide;
        b.grid.height = kSide;
        b.grid.flags.assign(kSide * kSide, 0);
        b.grid.cells.assign(kSide * kSide, battle::state::kFreeTile);
        b.fighters.clear();
        rig.slot(handler ? "scout" : "plain_scout", battle::state::kHeroSide, 16, 16);
        b.phase = battle::state::BattlePhase::player;
        b.selection = {0, true};
        b.log.reset();
    }
    std::size_t build() {
        battle::buildReachAndAim(rig.battle(), *rig.world);
        return rig.battle().aim_candidates.size();
    }
};

void BM_ReachAndAimWithCanAim(benchmark::State& state) {
    rules::resetRules();
    Field handled(true), plain(false);
    if (handled.build() != 512 || plain.build() != 512) {
        state.SkipWithError("expected 512 aim candidates");
        return;
    }
    bench::SideBySide side;
    for (auto _ : state) {
        side.measured([&] {
            for (int i = 0; i < kBuilds; ++i) benchmark::DoNotOptimize(handled.build());
        });
        side.reference([&] {
            for (int i = 0; i < kBuilds; ++i) benchmark::DoNotOptimize(plain.build());
        });
    }
    side.report(state, kBuilds, 1e-6, "us");
}
BENCHMARK(BM_ReachAndAimWithCanAim)->Unit(benchmark::kMillisecond);

}  // namespace
