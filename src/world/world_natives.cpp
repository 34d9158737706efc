#include "world/world_natives.h"

#include <string_view>

#include "script/runtime/native_bodies.h"

namespace halvren::world {

namespace {

// Natives this floor will run; until then they answer 0.
constexpr std::string_view kNotYetBuilt[] = {
    "EnableObject", "DisableObject", "DeleteObject", "ABA_Impulse", "PlaySound", "PlayRandomSound2D",
    "Ambient_New", "PlaceActor", "RegisterIdleAnimation", "RegisterAnimation", "NotInPlaceAnimation",
    "ReferenceAnimation", "Actor_SetAsyncAnimation", "Actor_TextEffect", "Disable", "SetActorState",
    "ActorInArea", "Actor_HaveAmmoForWeapon", "AnyHero_HaveAmmoForWeapon", "SetGlobalStringVariable",
    "ActorSetWalkSpeed", "Actor_SetAnimation", "Actor_SetState", "AdjustAngle", "AttachActorsByLink",
    "DetachActorsFrom", "WalkOnSceneryTrack", "StopActor", "Vibrato", "HeroInArea", "GUI_GetSelectedHero",
    "StartScriptlet", "LEVEL_Load", "LEVEL_LoadAB", "EnableHeroes", "DisableHeroes", "Weapon_New", "Item_New",
    "Item_Animation", "Item_SetPos", "Item_SetAngle", "Item_SetNameID", "ForbidWalkInArea", "TestActorMapChange",
    "SetActorMap", "ActorSetWalkAnimation", "ActorAnimation", "ActorAsyncAnimation", "ActorQueueWalkAnimation",
    "ActorAdjustAngle", "Signature", "GUI_IsHero", "LEVEL_IncAdvVar", "LEVEL_DecAdvVar", "LEVEL_GetAdvVar",
    "LEVEL_SetAdvVar", "GetNameID", "GetClass", "GetLevel", "Item_GetNameID", "SetAddonScriptlet", "DialogInit",
    "Dialog", "SetActorAddVariables", "HERO_EnableEnumerate", "LinkActor", "ActorModifyScale", "FadeIn",
    "Actor_QueueDelay", "Actor_QueueJustifyPosition", "Actor_QueuePlace", "Actor_ActivateLink",
    "Actor_DeactivateAllLinks", "ActivateLink", "AVI_Play", "PlaceHeroes", "ActorEnableRotation",
    "ActorDisableInterpolation", "ActorQueueWaitForAnimation", "ActorQueueWaitForInterpolation", "ActorDelay",
    "ActorQueueDelay", "Actor_QueueState", "ActorPutBackItem", "ActorPutFrontItem", "AttachActors",
    "DeactivateLink", "RegisterExtraBody", "ActorAsyncWalkAnimation", "AllowWalkInArea", "Item_SetPlace",
    "Item_GetPlace", "Item_SetVisible", "Item_SetFuncID", "ActionId", "Item_GetType", "Item_EnableWalkCircle",
    "Item_DisableWalkCircle", "Actor_QueueGOScriptFunc", "Actor_GORunFun", "GO_RunFun", "AnyHero_HaveItem",
};

}  // namespace

void registerWorldNatives() {
    script::runtime::addNotYetBuiltNatives(kNotYetBuilt);
    addBattleSpawnNatives();
}

}  // namespace halvren::world
