// The battle overlay pass on a 64 × 64 grid with 32 fighters, drawn twice a
// frame: with the selected fighter's walk range, then with its 512 aim
// candidates; beside as many bare drawTileQuad calls as the passes fill tiles,
// into the same software renderer in the same iterations; the heap
// allocations per pass are counted (none expected once the masks' arena and
// the reach cache have grown).
#include <benchmark/benchmark.h>

#include <SDL3/SDL.h>

#include <memory>
#include <string>

#include "battle/state/battle_state.h"
#include "combat/ai/reach.h"
#include "render/overlays/battle_overlays.h"
#include "render/scene/draw_scene.h"
#include "render/scene/scene_passes.h"
#include "render/scene/tile_quad.h"
#include "script/runtime/runtime.h"
#include "side_by_side.h"
#include "support/counting_allocator.h"
#include "world/state/view/level_view.h"
#include "world/state/world.h"

namespace {

namespace state = halvren::world::state;
namespace bstate = halvren::battle::state;
using halvren::script::ScriptValue;
using halvren::script::VarKind;

// Side of both grids in tiles, and the divisor that turns a flat index into a tile: index 70 is
// column 70 % 64 = 6, row 70 / 64 = 1.
constexpr std::uint32_t kSide = 64;
constexpr int kFighters = 32;
constexpr std::size_t kAimCandidates = 512;

// Sets up one battle, warms the drawing once per input, then times both passes against plain quads
// on the same renderer. The battle state stays fixed while the loop runs, so each iteration draws
// the same tiles.
void BM_BattleOverlays(benchmark::State& benchState) {
    // The hint has to be set before SDL_Init, which picks the video driver; offscreen needs no
    // display.
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Surface* surface = SDL_CreateSurface(640, 480, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        // The world and the view live in this inner block, so they are gone before the renderer
        // and the surface are destroyed below.
        state::World world;
        world.level_name = "bench";
        halvren::data::GridMap& grid = world.geometry.grid;
        grid.present = true;
        grid.width = grid.height = kSide;
        grid.xSize = grid.ySize = 8.0f;
        grid.centerX = 300.0f;
        grid.centerY = -200.0f;
        grid.cells.assign(std::size_t{kSide} * kSide, 0);
        world.inBattle = true;
        world.battle = std::make_unique<bstate::BattleState>();
        bstate::BattleState& battle = *world.battle;
        battle.phase = bstate::BattlePhase::player;
        // The battle keeps a grid apart from the world's geometry grid. Both must have the same
        // side, since a tile index has to mean the same place in each.
        battle.grid.width = battle.grid.height = kSide;
        battle.grid.flags.assign(std::size_t{kSide} * kSide, 0);
        battle.grid.cells.assign(std::size_t{kSide} * kSide, bstate::kFreeTile);
        for (int i = 0; i < kFighters; ++i) {
            auto* object = *world.runtime->createObject("f" + std::to_string(i), nullptr);
            // The world owns the record and the script object only points to it. Each record has
            // its own allocation, so the pointer stays good when the vector grows.
            world.engineRecords.push_back(std::make_unique<state::WorldObject>());
            object->engine = world.engineRecords.back().get();
            (void)halvren::script::runtime::setObjectVar(*object, "walk_range", {ScriptValue::ofInt(12), VarKind::int_});
            bstate::FighterSlot slot;
            slot.object = object;
            slot.side = i % 2 == 0 ? bstate::kHeroSide : bstate::kEnemySide;
            // 7 and 64 share no factor, so the 32 columns all differ and no two fighters stand on
            // one tile. Fighter 10 stands at 70 % 64 = 6, 130 % 64 = 2.
            slot.tileX = (i * 7) % static_cast<int>(kSide);
            slot.tileY = (i * 13) % static_cast<int>(kSide);
            battle.fighters.push_back(slot);
            // The cell takes the fighter's index in battle.fighters, which equals i because the
            // slots are pushed in loop order.
            bstate::fillGridCells(battle.grid, slot.tileX, slot.tileY, 1, static_cast<std::uint16_t>(i));
        }
        battle.selection = {0, true, 0};
        // Taken only after the last push_back, as a growing vector would leave the reference
        // dangling. This is fighter 0, on the hero side at tile 0, 0.
        const bstate::FighterSlot& selected = battle.fighters[0];
        // The 12 here matches the walk_range given to the fighters above; change both together.
        halvren::combat::ai::fillReach(battle.reachMap, battle.grid, selected.tileX, selected.tileY, 1, 0, 12.0f, 1.5f);
        // Fills rows 0 to 7 completely without repeating a tile: the last candidate, 511, is at
        // column 63, row 7. The fourth value runs from 50 to 99.
        for (std::size_t i = 0; i < kAimCandidates; ++i)
            battle.aim_candidates.push_back({static_cast<std::int32_t>(i % kSide), static_cast<std::int32_t>(i / kSide), 0,
                                             static_cast<std::uint8_t>(50 + i % 50)});
        // The count is a field beside the list, so it must be kept equal to the number of entries
        // pushed.
        battle.aim_candidate_count = kAimCandidates;
        state::LevelView view;
        view.world = &world;
        view.renderer = renderer;
        halvren::render::SceneInput walking, aiming;
        aiming.attackMode = 1;
        std::size_t reached = 0;
        // An entry of zero or more counts as reached, a negative one does not. The sum sets how
        // many quads the reference draws.
        for (float r : battle.reachMap) reached += r >= 0.0f ? 1 : 0;
        // The arena and the caches grow.
        (void)halvren::render::drawBattleOverlays(view, renderer, walking);
        (void)halvren::render::drawBattleOverlays(view, renderer, aiming);
        halvren::bench::SideBySide timing;
        long allocations = 0;
        const SDL_FColor colour{0.1f, 0.5f, 0.2f, 0.3f};
        for (auto _ : benchState) {
            timing.measured([&] {
                const long before = halvren::bench::heapAllocations();
                benchmark::DoNotOptimize(halvren::render::drawBattleOverlays(view, renderer, walking));
                benchmark::DoNotOptimize(halvren::render::drawBattleOverlays(view, renderer, aiming));
                allocations += halvren::bench::heapAllocations() - before;
            });
            timing.reference([&] {
                // The row i / 64 stays on the grid as long as the total is at most 64 × 64 = 4096,
                // which leaves room for 3584 reached tiles beside the 512 candidates.
                for (std::size_t i = 0; i < reached + kAimCandidates; ++i)
                    (void)halvren::render::drawTileQuad(world, renderer, 0.0f, 0.0f, static_cast<std::uint32_t>(i % kSide),
                                                        static_cast<std::uint32_t>(i / kSide), colour);
            });
        }
        // One item per iteration, so the reported time is for the walking and the aiming pass
        // together.
        timing.report(benchState, 1.0, 1e-6, "us");
        benchState.counters["tiles_per_frame"] = static_cast<double>(reached + kAimCandidates);
        benchState.counters["allocations_per_pass"] = benchState.iterations() > 0
                                                          ? static_cast<double>(allocations) /
                                                                static_cast<double>(benchState.iterations())
                                                          : 0.0;
        view = state::LevelView{};
    }
    // The software renderer draws into the surface, so it goes first, and SDL_Quit comes last.
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(surface);
    SDL_Quit();
}
BENCHMARK(BM_BattleOverlays)->Unit(benchmark::kMicrosecond);

}  // namespace
