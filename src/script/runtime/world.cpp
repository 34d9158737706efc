// A World owns its script runtime, so it is made and freed on the runtime's floor.
#include "world/state/world.h"

#include "battle/state/battle_state.h"
#include "script/runtime/runtime.h"

namespace halvren::world::state {

World::World() : runtime(std::make_unique<script::runtime::ScriptRuntime>()) {}
// The battle's variables live in the runtime's allocator: the battle goes first.
World::~World() { release(); }

void World::release() {
    if (inBattle && battle != nullptr) battle::state::releaseBattleLists(*battle);
    battle.reset();
    inBattle = false;
}

}  // namespace halvren::world::state
