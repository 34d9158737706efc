// updateAudio per frame with 200 emitters moving through hearing, beside the
// same with 200 standing emitters and with none, measured in the same run;
// the ratios are printed. After the first frame the director allocates
// nothing (heap allocations per frame, counted by operator new).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "data/sound/mixer.h"
#include "data/sound/sound_cache.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "side_by_side.h"
#include "support/counting_allocator.h"
#include "world/view/sound_director.h"

namespace {

using namespace halvren;

constexpr int kEmitters = 200;
constexpr int kFrames = 100;

// The members point at one another: the cache's callbacks hold this scene's address and read tone,
// and the constructor gives sound the addresses of cache and mixer. A scene must therefore stay
// where it was built, and tone is declared before the cache that reads it.
struct Scene {
    data::Sound tone{std::vector<std::int16_t>(44100, 100), 1, 22050};
    data::SoundCache cache{[this] {
        data::SoundSource source;
        // Each name is found and decodes to the same tone, so the cache is fed without reading a
        // file.
        source.findSound = [](data::SoundArchive, std::string_view) -> std::optional<std::uint64_t> { return 4096; };
        source.decodeSound = [this](data::SoundArchive, std::string_view) -> Result<data::Sound> { return tone; };
        return source;
    }()};
    data::Mixer mixer;
    world::state::LevelSound sound;
    world::state::World world;

    explicit Scene(int emitters) {
        sound.cache = &cache;
        sound.mixer = &mixer;
        sound.active = 1;
        for (int i = 0; i < emitters; ++i) {
            script::runtime::ScriptObject* object = *world.runtime->createObject("fountain" + std::to_string(i), nullptr);
            world.engineRecords.push_back(std::make_unique<world::state::WorldObject>());
            object->engine = world.engineRecords.back().get();
            // Spreads the emitters over the level without repeating a position: i = 199 gives 1393
            // % 1200 = 193 and 2587 % 900 = 787.
            object->engine->ambient = {"water", float(i * 7 % 1200), float(i * 13 % 900), 1};
        }
    }
    // Moving emitters swing in and out of hearing.
    void frame(std::int64_t n, bool moving) {
        // Swings a between -280 and 920 around 320. The emitter's b is the phase, so the emitters
        // do not move in step, and one full swing takes about 126 frames.
        if (moving)
            for (auto& record : world.engineRecords)
                record->ambient.a = 320.0f + 600.0f * std::sin(float(n) * 0.05f + record->ambient.b);
        (void)world::updateAudio(sound, world, 0.0f, 0.0f);
    }
};

void BM_UpdateAudio(benchmark::State& state) {
    Scene moving(kEmitters), standing(kEmitters), empty(0);
    // Frame 0 runs before the loop, so what a first frame sets up is neither timed nor counted;
    // the loop goes on from frame 1.
    moving.frame(0, true);
    standing.frame(0, false);
    empty.frame(0, false);
    bench::SideBySide versusStanding, versusNone;
    std::int64_t n = 1;
    long allocations = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const long before = bench::heapAllocations();
        versusStanding.measured([&] {
            for (int i = 0; i < kFrames; ++i) moving.frame(n + i, true);
        });
        allocations += bench::heapAllocations() - before;
        frames += kFrames;
        versusStanding.reference([&] {
            for (int i = 0; i < kFrames; ++i) standing.frame(n + i, false);
        });
        // Plays frames n to n + 99 a second time, so both ratios are taken over the same motion.
        versusNone.measured([&] {
            for (int i = 0; i < kFrames; ++i) moving.frame(n + i, true);
        });
        versusNone.reference([&] {
            for (int i = 0; i < kFrames; ++i) empty.frame(n + i, false);
        });
        n += kFrames;
    }
    // Each report writes "ratio"; both are kept under their own names.
    versusStanding.report(state, kFrames, 1e-6, "us_vs_standing");
    state.counters["ratio_vs_standing"] = state.counters["ratio"];
    versusNone.report(state, kFrames, 1e-6, "us_vs_none");
    state.counters["ratio_vs_none"] = state.counters["ratio"];
    state.counters.erase("ratio");
    state.counters["allocations_per_frame"] = frames > 0 ? double(allocations) / double(frames) : 0.0;
    // Tests the sum over the whole run, so a single allocation fails it even where the average per
    // frame would look like zero.
    if (allocations != 0) state.SkipWithError("updateAudio allocated after its first frame");
}
BENCHMARK(BM_UpdateAudio)->Unit(benchmark::kMillisecond);

}  // namespace
