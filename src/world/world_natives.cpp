#include "world/world_natives.h"

#include <string_view>

#include "script/runtime/native_bodies.h"
#include "world/actor_natives.h"

namespace halvren::world {

namespace {

// Natives this floor will run; until then they answer 0.
constexpr std::string_view kNotYetBuilt[] = {
    "EnableObject", "DisableObject", "DeleteObject", "ABA_Impulse", "PlaySound", "PlayRandomSound2D",
    "Ambient_New", "PlaceActor",
    "Actor_TextEffect", "Disable",
    "ActorInArea", "Actor_HaveAmmoForWeapon", "AnyHero_HaveAmmoForWeapon", "SetGlobalStringVariable",
    "AdjustAngle", "AttachActorsByLink",
    "DetachActorsFrom", "WalkOnSceneryTrack", "Vibrato", "HeroInArea", "GUI_GetSelectedHero",
    "StartScriptlet", "LEVEL_Load", "LEVEL_LoadAB", "EnableHeroes", "DisableHeroes", "Weapon_New", "Item_New",
    "Item_Animation", "Item_SetPos", "Item_SetAngle", "Item_SetNameID", "ForbidWalkInArea", "TestActorMapChange",
    "SetActorMap",
    "Signature", "GUI_IsHero", "LEVEL_IncAdvVar", "LEVEL_DecAdvVar", "LEVEL_GetAdvVar",
    "LEVEL_SetAdvVar", "GetNameID", "GetClass", "GetLevel", "Item_GetNameID", "SetAddonScriptlet", "DialogInit",
    "Dialog", "SetActorAddVariables", "HERO_EnableEnumerate", "LinkActor", "ActorModifyScale", "FadeIn",
    "Actor_ActivateLink",
    "Actor_DeactivateAllLinks", "ActivateLink", "AVI_Play", "PlaceHeroes",
    "AttachActors",
    "DeactivateLink", "AllowWalkInArea", "Item_SetPlace",
    "Item_GetPlace", "Item_SetVisible", "Item_SetFuncID", "ActionId", "Item_GetType", "Item_EnableWalkCircle",
    "Item_DisableWalkCircle", "Actor_QueueGOScriptFunc", "Actor_GORunFun", "GO_RunFun", "AnyHero_HaveItem",
};

}  // namespace

void registerWorldNatives() {
    script::runtime::addNotYetBuiltNatives(kNotYetBuilt);
    // Actor orders and animations.
    registerActorOrderNatives();
    registerPathNodeNatives();
    registerActorAnimationNatives();
}

}  // namespace halvren::world
