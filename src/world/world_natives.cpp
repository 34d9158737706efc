/*
 * Sets up the world's script natives in one call. The names in a constant table go to the script
 * runtime first, as natives still to be built. The families then register themselves through their
 * own functions, so this code holds only the list and the sequence of calls.
 */
#include "world/world_natives.h"

#include <string_view>

#include "script/runtime/native_bodies.h"
#include "world/actor_natives.h"
#include "world/native_families.h"

namespace halvren::world {

namespace {

// Natives this floor will run; until then they answer 0.
constexpr std::string_view kNotYetBuilt[] = {
    "PlaceActor",
    "Disable",
    "ActorInArea", "Actor_HaveAmmoForWeapon", "AnyHero_HaveAmmoForWeapon",
    "AdjustAngle", "AttachActorsByLink",
    "DetachActorsFrom", "WalkOnSceneryTrack", "Vibrato",
    "Weapon_New", "Item_New",
    "Item_Animation", "Item_SetPos", "Item_SetAngle", "Item_SetNameID", "TestActorMapChange",
    "SetActorMap",
    "GetNameID", "Item_GetNameID",
    "SetActorAddVariables", "LinkActor", "ActorModifyScale",
    "Actor_ActivateLink",
    "Actor_DeactivateAllLinks", "ActivateLink",
    "AttachActors",
    "DeactivateLink", "Item_SetPlace",
    "Item_GetPlace", "Item_SetVisible", "Item_SetFuncID", "ActionId", "Item_GetType", "Item_EnableWalkCircle",
    "Item_DisableWalkCircle", "AnyHero_HaveItem",
};

}  // namespace

void registerWorldNatives() {
    // The table is constant data and its entries view string literals, so the names stay valid for
    // the whole run of the program, whoever keeps the views.
    script::runtime::addNotYetBuiltNatives(kNotYetBuilt);
    // Actor orders and animations.
    registerActorOrderNatives();
    registerPathNodeNatives();
    registerActorAnimationNatives();
    // Levels, scenes, the interface, heroes, object calls, sounds and objects.
    registerLevelNatives();
    registerSceneNatives();
    registerHeroNatives();
    registerObjectCallNatives();
    registerSoundNatives();
    registerObjectNatives();
}

}  // namespace halvren::world
