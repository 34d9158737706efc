#pragma once

// An object's start-up once made: its class functions, the foundation hooks
// scripts answer, the battle stances' copies of its animations; objects made
// by archetype or item class; the Hero and Enemy roles by side.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "script/runtime/restore.h"
#include "script/runtime/runtime.h"
#include "world/state/world.h"

namespace halvren::world {

// init, Object.OnCreate (project levels only), then finishActor.
Status startObjectScripts(state::World& world, script::runtime::ScriptObject& object);
// Stances 7, 8 and 6 made again from 0, 1 and 0; additionalIdleAnims,
// postinit, Actor.OnActorReady; the script side readied. Running it twice
// gives the same slots.
Status finishActor(state::World& world, script::runtime::ScriptObject& object);
// Saved variables by name, then the skill entries and level-up points.
Status restoreObjectState(state::World& world, script::runtime::ScriptObject& object,
                          script::Span<const script::runtime::SavedVar> saved,
                          const std::vector<state::WeaponSkill>& skills, std::int32_t levelUpPoints);
// The object of a named block (project levels) or class file; none, with a
// warning, when there is no such archetype or the class does not load.
Result<script::runtime::ScriptObject*> instantiateArchetype(state::World& world, std::string_view objectName,
                                                            std::string_view archetype,
                                                            const state::WorldObject& objectTemplate);
// A new item or weapon of a class with its owner (in the backpack) and
// count; none for an empty name or one an object has already.
Result<script::runtime::ScriptObject*> initItemClass(state::World& world, std::string_view objectName,
                                                     std::string_view classPath, std::string_view ownerName,
                                                     std::int32_t count, bool countGiven, state::ObjectKind kind);
// Hero and Enemy by battle side and party membership; a battle that is over
// counts as none.
Status refreshSideRoles(state::World& world, const battle::state::BattleState* battle);
// Every hero's stance from the weapon in its hand; in a combat level also the
// others' whose weapon morphs their mesh.
void equipHandWeapons(state::World& world);

}  // namespace halvren::world
