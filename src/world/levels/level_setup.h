#pragma once

// What the party carries from level to level, taking it into a World, and
// the placements of a level's actors and the draw decision of its anims.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "script/arena.h"
#include "script/runtime/runtime.h"
#include "script/value.h"
#include "world/state/world.h"

namespace halvren::world {

struct CarriedObject {
    std::string name;
    std::string class_path;
    std::string class_name;  // a block's qualified name for a block class
    std::string class_source;
    std::vector<std::pair<std::string, script::ScriptValue>> variables;
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, script::ScriptValue>>>> components;
    std::vector<state::WeaponSkill> skills;
    std::int32_t points = 0;
    state::ObjectKind kind = state::ObjectKind::actor;
    bool in_party = false;
    bool hero = false;
    bool dropped = false;  // a party actor disabled in the level left
};

struct CarriedListener {
    std::string listener;  // an object's name, or "<object>#<component>"
    std::string event;
    std::string handler;
};

// Owned by the level switch and freed whole; the arena holds the values' texts.
struct PartyCarry {
    std::unique_ptr<script::Arena> arena = std::make_unique<script::Arena>();
    std::vector<CarriedObject> objects;
    std::vector<CarriedListener> listeners;
};

inline constexpr std::size_t kPartyListCapacity = 12;

// Takes the carried party into the World: its objects (made when missing),
// their values, components and listeners, the new members placed near the
// leader, the side roles, and the level's own copies of the party's items
// put away. Errors: OutOfMemory and those of the routines it calls.
Status setupLevelWorld(const PartyCarry& carry, state::World& world);

// The object of a carried entry: from its block in a project level, else
// from its class (its carried text kept under a safe class path); none, with
// a warning, when neither answers. The record's copy is its engine record.
Result<script::runtime::ScriptObject*> makeCarriedObject(state::World& world, const CarriedObject& entry,
                                                         const state::WorldObject* record);

// A live actor of the name; an unknown name is counted.
Result<script::runtime::ScriptObject*> placementActor(state::World& world, std::string_view name);

// Places the project level's actors from its placement list and its child
// blocks' tile and at fields.
Status placeLevelActors(state::World& world, bool restoring);

// Puts the selected hero at the project level's entry area.
Status levelEntry(state::World& world);

// The anim's drawn flag for this tick from allowRender and Anim.CanRender.
Status readAllowRender(state::World& world, script::runtime::ScriptObject& object);

}  // namespace halvren::world
