// A Fighter.OnSpawn handler that spawns a fighter while the battle enlists.
#include <gtest/gtest.h>

#include <memory>

#include "battle/state/battle_state.h"
#include "classic/components.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "support/script_rig.h"
#include "world/objects/enlistment.h"
#include "world/state/world.h"

namespace halvren::world {
namespace {

using script::ScriptValue;
using script::VarKind;
using script::runtime::ScriptObject;

// Makes an actor that enlistFighters can take: placed, with a walk range and a position in the
// grid's single row, where y = 16 is the middle of a 32-unit tile. The world owns the engine
// record and the object only points at it; since each record is held by unique_ptr, its address
// survives growth of the vector.
ScriptObject& placedFighter(state::World& world, std::string_view name, float x) {
    ScriptObject& f = **world.runtime->createObject(name, nullptr);
    world.engineRecords.push_back(std::make_unique<state::WorldObject>());
    f.engine = world.engineRecords.back().get();
    f.engine->kind = state::ObjectKind::actor;
    f.engine->placed = 1;
    EXPECT_TRUE(script::runtime::setObjectVar(f, "walk_range", {ScriptValue::ofInt(1), VarKind::int_}));
    EXPECT_TRUE(script::runtime::setObjectVar(f, "x", {ScriptValue::ofFloat(x), VarKind::float_}));
    EXPECT_TRUE(script::runtime::setObjectVar(f, "y", {ScriptValue::ofFloat(16), VarKind::float_}));
    return f;
}

// As the battle's spawn natives do: a new fighter, enlisted at once.
Result<ScriptValue> spawnNow(void* context, script::runtime::ScriptRuntime&, ScriptObject*, const ScriptValue*, std::uint32_t) {
    auto& world = *static_cast<state::World*>(context);
    // The fighter count serves as a tile index because tiles fill from the left. With both wolves
    // listed, the first call gets n = 2 and puts pup2 at x = 80, and the second gets n = 3 and
    // puts pup3 at x = 112.
    const std::size_t n = world.battle->fighters.size();  // the next free tile
    placedFighter(world, "pup" + std::to_string(n), 16.0f + 32.0f * float(n));
    // This runs inside the outer enlistFighters call and extends the same fighter list. Pups carry
    // no Spawner component, so the nesting stops here.
    HV_TRY_ASSIGN(const bool added, enlistFighters(*world.battle, world));
    return ScriptValue::ofInt(added ? 1 : 0);
}

// Each enlisted wolf spawns a pup from its OnSpawn; the pups are enlisted by
// the nested calls while the outer one goes on over the slots it added.
TEST(EnlistSpawn, OnSpawnHandlersMaySpawnFighters) {
    test::ScriptRig rig("component Spawner for fighter { fn OnSpawn() { SpawnNow(); } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    state::World world;
    // The address of world is kept as the native's context, so world has to stay where it is while
    // scripts can run.
    ASSERT_TRUE(script::runtime::registerNativeEntry(*rig.runtime, "SpawnNow", &spawnNow, &world, {"int()", "", 0, 0, 0}));
    rig.linkCalls();
    world.runtime = std::move(rig.runtime);
    rules::setProjectMode(true);
    data::GridMap& grid = world.geometry.grid;
    grid.present = true;
    grid.width = 4;
    grid.height = 1;
    grid.xSize = grid.ySize = 32.0f;
    world.battle = std::make_unique<battle::state::BattleState>();
    // The battle grid matches the geometry grid, four tiles in one row: just enough for two wolves
    // and two pups.
    world.battle->grid.width = 4;
    world.battle->grid.height = 1;
    world.battle->grid.cells.assign(4, battle::state::kFreeTile);
    for (int i = 0; i < 2; ++i) {
        ScriptObject& wolf = placedFighter(world, "wolf" + std::to_string(i), 16.0f + 32.0f * float(i));
        ASSERT_TRUE(classic::attachComponent(*world.runtime, wolf, *rig.component("Spawner"), nullptr, 0));
    }
    auto added = enlistFighters(*world.battle, world);
    // The rules are global, so they are reset before the ASSERT below, which would leave the test
    // on failure.
    rules::resetRules();
    ASSERT_TRUE(added);
    EXPECT_TRUE(*added);
    const auto& fighters = world.battle->fighters;
    ASSERT_EQ(fighters.size(), 4u);
    // Both wolves come before the pups, so the outer call lists all its fighters before it runs
    // the first OnSpawn.
    EXPECT_EQ(fighters[0].object->name, "wolf0");
    EXPECT_EQ(fighters[1].object->name, "wolf1");
    EXPECT_EQ(fighters[2].object->name, "pup2");
    EXPECT_EQ(fighters[3].object->name, "pup3");
    // A taken cell holds its fighter's index; with one row, tileX alone is the cell index.
    for (std::size_t i = 0; i < fighters.size(); ++i)
        EXPECT_EQ(world.battle->grid.cells[std::size_t(fighters[i].tileX)], i) << fighters[i].object->name;
}

}  // namespace
}  // namespace halvren::world
