#include "world/world_natives.h"

#include <string_view>

#include "script/runtime/native_bodies.h"
#include "world/native_families.h"

namespace halvren::world {

namespace {

// Natives this floor will run; until then they answer 0.
constexpr std::string_view kNotYetBuilt[] = {
    "PlaceActor", "RegisterIdleAnimation", "RegisterAnimation", "NotInPlaceAnimation",
    "ReferenceAnimation", "Actor_SetAsyncAnimation", "Disable", "SetActorState",
    "ActorInArea", "Actor_HaveAmmoForWeapon", "AnyHero_HaveAmmoForWeapon",
    "ActorSetWalkSpeed", "Actor_SetAnimation", "Actor_SetState", "AdjustAngle", "AttachActorsByLink",
    "DetachActorsFrom", "WalkOnSceneryTrack", "StopActor", "Vibrato",
    "Weapon_New", "Item_New",
    "Item_Animation", "Item_SetPos", "Item_SetAngle", "Item_SetNameID", "TestActorMapChange",
    "SetActorMap", "ActorSetWalkAnimation", "ActorAnimation", "ActorAsyncAnimation", "ActorQueueWalkAnimation",
    "ActorAdjustAngle",
    "GetNameID", "Item_GetNameID",
    "SetActorAddVariables", "LinkActor", "ActorModifyScale",
    "Actor_QueueDelay", "Actor_QueueJustifyPosition", "Actor_QueuePlace", "Actor_ActivateLink",
    "Actor_DeactivateAllLinks", "ActivateLink", "ActorEnableRotation",
    "ActorDisableInterpolation", "ActorQueueWaitForAnimation", "ActorQueueWaitForInterpolation", "ActorDelay",
    "ActorQueueDelay", "Actor_QueueState", "ActorPutBackItem", "ActorPutFrontItem", "AttachActors",
    "DeactivateLink", "RegisterExtraBody", "ActorAsyncWalkAnimation", "Item_SetPlace",
    "Item_GetPlace", "Item_SetVisible", "Item_SetFuncID", "ActionId", "Item_GetType", "Item_EnableWalkCircle",
    "Item_DisableWalkCircle", "AnyHero_HaveItem",
};

}  // namespace

void registerWorldNatives() {
    script::runtime::addNotYetBuiltNatives(kNotYetBuilt);
    // Levels, scenes, the interface, heroes, object calls, sounds and objects.
    registerLevelNatives();
    registerSceneNatives();
    registerHeroNatives();
    registerObjectCallNatives();
    registerSoundNatives();
    registerObjectNatives();
}

}  // namespace halvren::world
