// One world tick of a synthetic level: 300 objects (100 actors, 6 of them
// heroes walking in and out of 20 areas of 32 vertices whose components
// hear OnEnter and OnLeave, 50 bitmap animations, the rest plain), 16 light
// flashes, 10 anchored emitters of 100 particles, 20 flights with trails
// and 8 particle groups of 160. Beside it the same level with no components
// (the engine's cost alone), in the same run; the ratio is printed. A tick
// allocates nothing: its heap allocations are counted by operator new.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "classic/components.h"
#include "script/runtime/runtime.h"
#include "side_by_side.h"
#include "support/counting_allocator.h"
#include "support/script_tree.h"
#include "world/tick/world_tick.h"

namespace {

using namespace halvren;
using script::ScriptValue;
using script::runtime::ScriptObject;
namespace state = world::state;

constexpr int kTicks = 30;
constexpr const char* kWatcher =
    "component Watch { var int enters = 0; var int leaves = 0;\n"
    "  fn OnEnter(hero) { enters = enters + 1; }\n"
    "  fn OnLeave(hero) { leaves = leaves + 1; } }";

// Answers 4 for each sprite name, so the animations run without sprite files.
std::uint32_t fourFrames(void*, std::string_view) { return 4; }

// A level and the script its components come from. The parsed script is declared before the world
// and so is destroyed after it, which keeps the declarations attached to the areas alive as long
// as the world. The heroes are plain pointers to objects the world's runtime made.
struct Level {
    std::unique_ptr<test::ParsedScript> parsed = test::parseScript(kWatcher, "bench.hvs");
    state::World world;
    std::vector<ScriptObject*> heroes;

    // The world owns the engine record and the object only points to it. The records are held by
    // unique_ptr, so those pointers stay good when the list grows.
    ScriptObject& make(const std::string& name, state::ObjectKind kind) {
        ScriptObject* made = *world.runtime->createObject(name, nullptr);
        world.engineRecords.push_back(std::make_unique<state::WorldObject>());
        made->engine = world.engineRecords.back().get();
        made->engine->kind = kind;
        made->active = 1;
        return *made;
    }
    static void floatVar(ScriptObject& o, std::string_view name, float v) {
        (void)script::runtime::setObjectVar(o, name, {ScriptValue::ofFloat(v), script::VarKind::float_});
    }
    static void intVar(ScriptObject& o, std::string_view name, std::int32_t v) {
        (void)script::runtime::setObjectVar(o, name, {ScriptValue::ofInt(v), script::VarKind::int_});
    }

    // Makes 100 actors, 50 animations, 20 areas and 130 plain objects, 300 in all. Without
    // components the areas and their outlines are still there, so the two levels differ only in
    // the script that listens.
    explicit Level(bool components) {
        world.data_source.spriteFrameCount = &fourFrames;
        for (int i = 0; i < 100; ++i) {
            ScriptObject& actor = make("actor" + std::to_string(i), state::ObjectKind::actor);
            // Actor i stands at i on each axis. The heroes are actors 0 to 5, so their y stays
            // within 5 of the line the area centres lie on, and walking along x takes them through
            // the circles.
            for (std::string_view axis : {"x", "y", "z", "angle"}) floatVar(actor, axis, float(i));
            actor.engine->placed = 1;
            actor.engine->current_animation = "idle";
            if (i < 6) {
                actor.engine->hero = 1;
                heroes.push_back(&actor);
            }
        }
        for (int i = 0; i < 50; ++i) {
            ScriptObject& anim = make("anim" + std::to_string(i), state::ObjectKind::anim);
            intVar(anim, "frame", 0);
            // Rates run from 15 to 64 frames per second, so the animations do not all change frame
            // on the same tick.
            intVar(anim, "frames_per_second", 15 + i);
            (void)script::runtime::setObjectVar(anim, "sprite", {ScriptValue::ofString("torch"), script::VarKind::string});
        }
        for (int i = 0; i < 20; ++i) {
            ScriptObject& area = make("area" + std::to_string(i), state::ObjectKind::area);
            if (components)
                for (script::ScriptModule* module : parsed->file->modules)
                    for (script::ComponentDecl* decl : module->components)
                        (void)classic::attachComponent(*world.runtime, area, *decl, nullptr, 0);
            data::LevelArea outline;
            outline.name = area.name;
            // Centres are 60 apart with a radius of 40, so neighbours overlap by 20: area 0 covers
            // x from -40 to 40 and area 1 from 20 to 100. A hero is often in two areas at once,
            // and leaves one while still inside the next.
            const float cx = 60.0f * float(i), r = 40.0f;
            for (int v = 0; v < 32; ++v) {
                const float a = float(v) * 6.2831853f / 32.0f;
                outline.points.push_back({cx + r * std::cos(a), r * std::sin(a), 0.0f});
            }
            world.geometry.areas.push_back(std::move(outline));
        }
        for (int i = 0; i < 130; ++i) make("thing" + std::to_string(i), state::ObjectKind::other);
        fillEffects();
    }

    // Gives the effects lives, heights and distances far beyond what a run uses up, so that the
    // load of a late tick matches that of an early one.
    void fillEffects() {
        for (int i = 0; i < 16; ++i) world.light_flashes.push_back({float(i), 0, 0, 100, 0xFFFFFFF0u, 1});
        for (int i = 0; i < 10; ++i) {
            state::AnchoredEmitter emitter;
            emitter.life = 0x7FFFFFF0;
            emitter.maximum = 100;
            // The emitter starts with its full 100 already emitted and 100 particles in its list.
            emitter.emitted = 100;
            emitter.particle_life = 0xFFFFFFF0u;
            emitter.particles.assign(100, {{0, 0, 0}, {0.1f, 0.1f, 0.1f}, 0});
            world.anchored_emitters.push_back(std::move(emitter));
        }
        for (std::uint32_t i = 1; i <= 20; ++i) {
            state::Projectile flight;
            flight.id = i;
            flight.trail_texture = "smoke";
            flight.speed = 0.001f;
            flight.direction = {1, 0, 0};
            // At a speed of 0.001 a target 1e9 away is 1e12 units of time off, so no flight
            // arrives during a run.
            flight.target = {1e9f, 0, 0};
            flight.light_range = 50;
            world.projectiles.push_back(flight);
            state::Trail trail;
            // Ties the trail to its flight by id; the ids run from 1 to 20.
            trail.projectile = i;
            trail.point_count = 20;
            world.trails.push_back(trail);
        }
        for (int g = 0; g < 8; ++g) {
            state::ParticleGroup group;
            group.count = 160;
            for (state::GroupParticle& p : group.particles) p.height = 1e9f;
            world.particle_groups.push_back(group);
        }
    }

    // The heroes walk back and forth over the areas.
    void tick(std::int64_t n) {
        for (std::size_t h = 0; h < heroes.size(); ++h) {
            script::runtime::VarSlot* x = script::runtime::xSlot(*heroes[h]);
            // Moves x between 0 and 1200 with one radian between neighbouring heroes, so they
            // cross the outlines at different ticks. The last area ends at 1180, so the far end of
            // the walk lies outside all of them.
            x->value = ScriptValue::ofFloat(600.0f + 600.0f * std::sin(float(n) * 0.05f + float(h)));
        }
        (void)world::worldTick(world);
    }
};

void BM_WorldTick(benchmark::State& state) {
    Level full(true), bare(false);
    // One whole walk of the heroes over the areas first: a handler's body is
    // compiled at its first call, which the measured ticks must not count.
    constexpr int kWarmUpTicks = 130;
    // 130 ticks at 0.05 radians are 6.5, just over a full turn of 6.28, so each hero covers its
    // whole path in both directions whatever its phase.
    for (int i = 0; i < kWarmUpTicks; ++i) {
        full.tick(i);
        bare.tick(i);
    }
    bench::SideBySide timing;
    // Goes on from the warm-up's last tick, so the heroes do not jump when measuring starts.
    std::int64_t n = kWarmUpTicks;
    long allocations = 0, bareAllocations = 0;
    std::int64_t ticks = 0;
    for (auto _ : state) {
        const long before = bench::heapAllocations();
        timing.measured([&] {
            for (int i = 0; i < kTicks; ++i) full.tick(n + i);
        });
        allocations += bench::heapAllocations() - before;
        ticks += kTicks;
        // The bare level is counted apart from the full one, so a failing run shows whether the
        // engine or the components allocated.
        const long beforeBare = bench::heapAllocations();
        timing.reference([&] {
            for (int i = 0; i < kTicks; ++i) bare.tick(n + i);
        });
        bareAllocations += bench::heapAllocations() - beforeBare;
        n += kTicks;
    }
    timing.report(state, kTicks, 1e-9, "ns_per_tick");
    state.counters["allocations_per_tick"] = ticks > 0 ? double(allocations) / double(ticks) : 0.0;
    state.counters["bare_allocations_per_tick"] = ticks > 0 ? double(bareAllocations) / double(ticks) : 0.0;
    // Tests the totals and not the averages, so one allocation in either level fails the run.
    if (allocations + bareAllocations != 0) state.SkipWithError("a world tick allocated");
}
BENCHMARK(BM_WorldTick)->Unit(benchmark::kMillisecond);

}  // namespace
