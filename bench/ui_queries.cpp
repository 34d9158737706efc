// The item queries beside their plain forms: a variable read whose position
// hint hits, one that misses and searches, and one among 64 variables, each
// beside a lookup in a map keyed by the name's text; the short list and an
// inventory tab over 2,000 objects (300 of one owner) beside one pass
// reading a variable of each object; the point queries over a location of
// 500 objects (heroes, ground items with and without drawn boxes, areas) and
// 100 outlines of 50 points each, beside one pass reading a variable of each.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/item_queries.h"
#include "script/runtime/runtime.h"
#include "script/symbols.h"
#include "side_by_side.h"
#include "world/interact/point_hits.h"
#include "world/state/world.h"

namespace {

using namespace halvren;
using script::ScriptValue;
using script::VarKind;
using script::runtime::ScriptObject;

struct Objects {
    world::state::World world;
    std::vector<std::unique_ptr<world::state::WorldObject>> records;
    ScriptObject& make(const std::string& name, world::state::ObjectKind kind) {
        ScriptObject* made = *world.runtime->createObject(name, nullptr);
        records.push_back(std::make_unique<world::state::WorldObject>());
        records.back()->kind = kind;
        made->engine = records.back().get();
        return *made;
    }
    static void var(ScriptObject& object, std::string_view name, ScriptValue value) {
        (void)script::runtime::setObjectVar(object, name, {value, VarKind::any});
    }
};

// The name-keyed form the accessors replace.
using NamedVars = std::map<std::string, std::int32_t, std::less<>>;

// Argument: the variables before `count` (0 the hint always hits at 0; the
// objects alternate their layout when `range(1)` is 1, so the hint misses).
void countRead(benchmark::State& state) {
    Objects o;
    const auto before = static_cast<int>(state.range(0));
    const bool alternate = state.range(1) != 0;
    ScriptObject* objects[2];
    NamedVars named[2];
    for (int k = 0; k < 2; ++k) {
        objects[k] = &o.make("item" + std::to_string(k), world::state::ObjectKind::item);
        const int padding = alternate && k == 1 ? before + 1 : before;
        for (int i = 0; i < padding; ++i) {
            const std::string name = "pad" + std::to_string(i);
            Objects::var(*objects[k], name, ScriptValue::ofInt(i));
            named[k][name] = i;
        }
        Objects::var(*objects[k], "count", ScriptValue::ofInt(7 + k));
        named[k]["count"] = 7 + k;
    }
    bench::SideBySide timing;
    std::int64_t ours = 0, reference = 0;
    constexpr int kReads = 1000;
    for (auto _ : state) {
        timing.measured([&] {
            for (int i = 0; i < kReads; ++i) ours += core::countValue(*objects[i & 1]);
        });
        timing.reference([&] {
            for (int i = 0; i < kReads; ++i) reference += named[i & 1].find("count")->second;
        });
    }
    benchmark::DoNotOptimize(ours);
    benchmark::DoNotOptimize(reference);
    if (ours != reference) state.SkipWithError("the two reads disagree");
    timing.report(state, kReads, 1e-9, "ns");
}
BENCHMARK(countRead)->Args({0, 0})->Args({3, 1})->Args({63, 0})->Args({63, 1});

// The owner's lists out of 2,000 objects beside one pass reading `place` of
// each.
void itemLists(benchmark::State& state) {
    Objects o;
    ScriptObject& hero = o.make("ann", world::state::ObjectKind::actor);
    for (int i = 0; i < 2000; ++i) {
        const bool mine = i % 7 == 0 && i / 7 < 300;
        ScriptObject& item = o.make("i" + std::to_string(i),
                                    i % 3 == 0 ? world::state::ObjectKind::weapon : world::state::ObjectKind::item);
        Objects::var(item, "owner", ScriptValue::ofString(mine ? "ann" : "bob"));
        Objects::var(item, "place", ScriptValue::ofInt(1));
        Objects::var(item, "classic_id", ScriptValue::ofInt(i % 90));
        Objects::var(item, "kind", ScriptValue::ofInt(i % 2 == 0 ? 10 : 20));
        Objects::var(item, "count", ScriptValue::ofInt(3));
        Objects::var(item, "ammo", ScriptValue::ofInt(i % 90 + 1));
    }
    const core::ObjectList objects = o.world.runtime->objects;
    core::ItemListStorage storage;
    const bool tab = state.range(0) != 0;
    bench::SideBySide timing;
    std::size_t entries = 0;
    std::int64_t places = 0;
    for (auto _ : state) {
        timing.measured([&] {
            entries += tab ? core::listTabItems(0, objects, hero, storage).size()
                           : core::backpackItemsOf(objects, hero, storage).size();
        });
        timing.reference([&] {
            for (const auto& object : objects) places += core::placeValue(*object);
        });
    }
    benchmark::DoNotOptimize(entries);
    benchmark::DoNotOptimize(places);
    timing.report(state, 1, 1e-6, "us");
}
BENCHMARK(itemLists)->Arg(0)->Arg(1);

// A location: 100 outlined areas, heroes, and ground items half of them in
// drawn boxes.
void fillLocation(Objects& o) {
    world::state::World& world = o.world;
    {  // every object stands at the origin
        for (int a = 0; a < 100; ++a) {
            data::LevelArea outline;
            outline.name = "area" + std::to_string(a);
            const float cx = static_cast<float>(a % 10) * 64.0f + 32.0f,
                        cy = static_cast<float>(a / 10) * 48.0f + 24.0f;
            for (int p = 0; p < 50; ++p) {
                const float t = static_cast<float>(p) * 6.2831853f / 50.0f;
                outline.points.push_back({cx + 20.0f * std::cos(t), cy + 15.0f * std::sin(t), 0.0f});
            }
            world.geometry.areas.push_back(outline);
        }
        for (int i = 0; i < 500; ++i) {
            const int kind = i % 5;
            if (kind == 0) {
                ScriptObject& area = o.make("a" + std::to_string(i), world::state::ObjectKind::area);
                o.var(area, "areaname", ScriptValue::ofString("area" + std::to_string(i / 5)));
                o.var(area, "classic_id", ScriptValue::ofInt(0));
            } else if (kind == 1 && i < 30) {
                ScriptObject& hero = o.make("h" + std::to_string(i), world::state::ObjectKind::actor);
                hero.engine->hero = 1;
                hero.engine->placed = 1;
            } else {
                ScriptObject& item = o.make("g" + std::to_string(i), world::state::ObjectKind::item);
                o.var(item, "place", ScriptValue::ofInt(0));
                o.var(item, "meshmorph", ScriptValue::ofString("crate"));
                o.var(item, "classic_id", ScriptValue::ofInt(2));
                if (i % 2 == 0) {
                    const float x = static_cast<float>(i % 640), y = static_cast<float>(i % 480);
                    item.engine->screen_box = {x, y, x + 20.0f, y + 20.0f, 1};
                }
            }
        }
    }
    for (const auto& object : world.runtime->objects)
        for (const char* axis : {"x", "y", "z"}) Objects::var(*object, axis, ScriptValue::ofFloat(0.0f));
}

// Argument: 0 actors, 1 areas, 2 ground items.
void pointQuery(benchmark::State& state) {
    Objects location;
    fillLocation(location);
    world::state::World& world = location.world;
    bench::SideBySide timing;
    std::size_t hits = 0;
    std::int64_t read = 0;
    constexpr int kPoints = 16;
    for (auto _ : state) {
        timing.measured([&] {
            for (int p = 0; p < kPoints; ++p) {
                const world::state::Vec2 at{static_cast<float>(p * 40), static_cast<float>(p * 30)};
                const ScriptObject* found = state.range(0) == 0   ? world::actorAtPoint(world, at)
                                            : state.range(0) == 1 ? world::areaAtPoint(world, at)
                                                                  : world::groundItemAt(world, at);
                hits += found != nullptr;
            }
        });
        timing.reference([&] {
            for (int p = 0; p < kPoints; ++p)
                for (const auto& object : world.runtime->objects) read += core::placeValue(*object);
        });
    }
    benchmark::DoNotOptimize(hits);
    benchmark::DoNotOptimize(read);
    timing.report(state, kPoints, 1e-6, "us");
}
BENCHMARK(pointQuery)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
