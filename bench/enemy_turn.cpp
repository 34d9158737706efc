// One enemies' turn of 32 fighters, each answering Fighter.TurnPriority
// through a component, beside the same turn of fighters without the
// handler, measured in the same run: the priority asks of a turn and the
// time of each, with the ratio printed. Every fighter plans to stay, so
// the turn runs in one call of the side runner.
#include <benchmark/benchmark.h>

#include <string>

#include "battle/turns/side_runner.h"
#include "rules/rules.h"
#include "script/runtime/object.h"
#include "script/symbols.h"
#include "side_by_side.h"
#include "support/battle_rig.h"

namespace {

using namespace halvren;

constexpr int kFighters = 32;

std::string source() {
    std::string text =
        "component Ranked for fighter {\n"
        "    var int asked = 0;\n"
        "    fn TurnPriority(side) { asked = asked + 1; return asked % 3; }\n"
        "}\n";
    for (int i = 0; i < kFighters; ++i) {
        text += "fighter ranked" + std::to_string(i) + " { attach Ranked(); }\n";
        text += "fighter plain" + std::to_string(i) + " { }\n";
    }
    return text;
}

struct Field {
    test::BattleRig rig{true, true, source()};
    explicit Field(bool handler) {
        battle::state::BattleState& b = rig.battle();
        b.grid.width = 8;
        b.grid.height = 8;
        b.grid.flags.assign(64, 0);
        b.grid.cells.assign(64, battle::state::kFreeTile);
        b.fighters.clear();
        for (int i = 0; i < kFighters; ++i) {
            const std::string name = (handler ? "ranked" : "plain") + std::to_string(i);
            rig.make("fighter", name);
            rig.slot(name, battle::state::kEnemySide, i % 8, i / 8);
        }
        b.phase = battle::state::BattlePhase::enemy;
        b.log.reset();
    }
    bool turn() { return static_cast<bool>(battle::runSideTurn(rig.battle(), *rig.world, battle::state::kEnemySide)); }
};

void BM_EnemyTurnWithTurnPriority(benchmark::State& state) {
    rules::resetRules();
    Field handled(true), plain(false);
    if (!handled.turn() || !plain.turn() || handled.rig.battle().runner_position != 0) {
        state.SkipWithError("the turn did not run to its end");
        return;
    }
    bench::SideBySide side;
    for (auto _ : state) {
        side.measured([&] { benchmark::DoNotOptimize(handled.turn()); });
        side.reference([&] { benchmark::DoNotOptimize(plain.turn()); });
    }
    side.report(state, 1, 1e-6, "us");
    std::int64_t asked = 0;
    for (int i = 0; i < kFighters; ++i) {
        const script::runtime::ScriptObject& fighter = handled.rig.object("ranked" + std::to_string(i));
        const auto id = script::lookupSymbol("asked");
        if (fighter.components.empty() || !id) continue;
        if (const auto* slot = script::runtime::findObjectVariable(*fighter.components[0], *id))
            asked += script::valueAsInt(slot->value);
    }
    state.counters["priority_asks_per_turn"] =
        static_cast<double>(asked) / static_cast<double>(state.iterations() + 1);
}
BENCHMARK(BM_EnemyTurnWithTurnPriority)->Unit(benchmark::kMillisecond);

}  // namespace
