#pragma once

// The block fields that mean more to the engine than a variable: an actor's
// look, an item's and a weapon's references to blocks and rule rows, a
// level's camera record, and the values a block takes from its import.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "script/registry.h"
#include "script/runtime/runtime.h"
#include "world/state/world.h"

namespace halvren::world {

struct ClassicAnimationName {
    std::string_view name;
    std::uint8_t id = 0;
};
// The 66 classic animation names in their search order.
extern const std::array<ClassicAnimationName, 66> kClassicAnimationNames;
// The id of the first name equal to `name` ignoring ASCII case; none for
// a name outside the table.
std::optional<std::uint8_t> classicAnimationId(std::string_view name);

// Idles, walk speeds, slots, the reference and the not-in-place names of a
// look block, after its components and values.
Status applyActorFields(state::World& world, script::runtime::ScriptObject& object, const script::ScriptModule* module,
                        const script::DataBlock& look);
// With Vardun's data a slot of a classic name replaces the first slot of the
// same stance whose name has the same id; in project mode every slot is kept.
Status registerClassicAnimation(std::vector<state::AnimSlot>& slots, std::uint8_t stance, std::string_view slot,
                                std::string_view animation);
// A look's walk speed of an animation: with Vardun's data by its classic id
// (0 for a name outside the table); in project mode by name, up to 32 bytes
// (a longer name is ignored), in one of 16 entries (none left: no change).
void setLookWalkSpeed(state::WorldObject& record, std::string_view animation, float speed);
// ammo, thrown, pickable, actions, a weapon's block and class references,
// battle_class and camera. Errors: NoArchetype, NoAction, NoWeaponClass,
// ArchetypeCycle, OutOfMemory.
Status applyItemFields(state::World& world, script::runtime::ScriptObject& object, const script::ScriptModule* module,
                       const script::DataBlock& block);
// Pass 0: the import's values the block does not set itself; pass 1: the
// block's declarations without a value, from the import.
Status applyFighterFields(state::World& world, script::runtime::ScriptObject& object, const script::ScriptModule* module,
                          const script::DataBlock& block, const script::ScriptModule* relatedModule,
                          const script::DataBlock& related, int pass);
// The archetype's values first, then the import's, then the block's own.
Status applyBlockValues(state::World& world, script::runtime::ScriptObject& object, const script::ScriptModule* module,
                        const script::DataBlock& block, unsigned depth = 0);

// The block's colon archetype of its own kind (a fighter's may be a hero):
// none when it names none; NoArchetype when that block is missing.
Result<std::optional<script::BlockMatch>> findArchetype(const state::World& world, const script::ScriptModule* module,
                                                        const script::DataBlock& block);
// The block its import names across host kinds, in the block's module
// first (a kind in angle brackets chooses the kind); never the block itself.
std::optional<script::BlockMatch> importedBlock(const state::World& world, const script::ScriptModule* module,
                                                const script::DataBlock& block);
// Whether the block stands at the top of its module's block list.
bool isTopLevelBlock(const script::ScriptModule* module, const script::DataBlock& block);
// "warning: <object>: <source>:<line>: <message>" from the runtime's fault.
void warnObjectFault(std::string_view object, const script::runtime::FaultDetail& fault);

}  // namespace halvren::world
