#include "world/world_natives.h"

#include <string_view>

#include "script/runtime/native_bodies.h"
#include "world/item_natives.h"
#include "world/link_natives.h"

namespace halvren::world {

namespace {

// Natives this floor will run; until then they answer 0.
constexpr std::string_view kNotYetBuilt[] = {
    "EnableObject", "DisableObject", "DeleteObject", "ABA_Impulse", "PlaySound", "PlayRandomSound2D",
    "Ambient_New", "RegisterIdleAnimation", "RegisterAnimation", "NotInPlaceAnimation",
    "ReferenceAnimation", "Actor_SetAsyncAnimation", "Actor_TextEffect", "SetActorState",
    "SetGlobalStringVariable",
    "ActorSetWalkSpeed", "Actor_SetAnimation", "Actor_SetState",
    "StopActor", "HeroInArea", "GUI_GetSelectedHero",
    "StartScriptlet", "LEVEL_Load", "LEVEL_LoadAB", "EnableHeroes", "DisableHeroes",
    "ForbidWalkInArea",
    "ActorSetWalkAnimation", "ActorAnimation", "ActorAsyncAnimation", "ActorQueueWalkAnimation",
    "ActorAdjustAngle", "Signature", "GUI_IsHero", "LEVEL_IncAdvVar", "LEVEL_DecAdvVar", "LEVEL_GetAdvVar",
    "LEVEL_SetAdvVar", "GetClass", "GetLevel", "SetAddonScriptlet", "DialogInit",
    "Dialog", "HERO_EnableEnumerate", "FadeIn",
    "Actor_QueueDelay", "Actor_QueueJustifyPosition", "Actor_QueuePlace",
    "AVI_Play", "PlaceHeroes", "ActorEnableRotation",
    "ActorDisableInterpolation", "ActorQueueWaitForAnimation", "ActorQueueWaitForInterpolation", "ActorDelay",
    "ActorQueueDelay", "Actor_QueueState", "ActorPutBackItem", "ActorPutFrontItem",
    "RegisterExtraBody", "ActorAsyncWalkAnimation", "AllowWalkInArea",
    "Actor_QueueGOScriptFunc", "Actor_GORunFun", "GO_RunFun",
};

}  // namespace

void registerWorldNatives() {
    script::runtime::addNotYetBuiltNatives(kNotYetBuilt);
    registerLinkNatives();
    registerItemNatives();
}

}  // namespace halvren::world
