#include "world/world_natives.h"

#include <string_view>

#include "script/runtime/native_bodies.h"
#include "world/actor_natives.h"
#include "world/item_natives.h"
#include "world/link_natives.h"

namespace halvren::world {

namespace {

// Natives this floor will run; until then they answer 0.
constexpr std::string_view kNotYetBuilt[] = {
    "EnableObject", "DisableObject", "DeleteObject", "ABA_Impulse", "PlaySound", "PlayRandomSound2D",
    "Ambient_New",
    "Actor_TextEffect",
    "SetGlobalStringVariable",
    "HeroInArea", "GUI_GetSelectedHero",
    "StartScriptlet", "LEVEL_Load", "LEVEL_LoadAB", "EnableHeroes", "DisableHeroes",
    "ForbidWalkInArea",
    "Signature", "GUI_IsHero", "LEVEL_IncAdvVar", "LEVEL_DecAdvVar", "LEVEL_GetAdvVar",
    "LEVEL_SetAdvVar", "GetClass", "GetLevel", "SetAddonScriptlet", "DialogInit",
    "Dialog", "HERO_EnableEnumerate", "FadeIn",
    "AVI_Play", "PlaceHeroes",
    "AllowWalkInArea",
    "Actor_QueueGOScriptFunc", "Actor_GORunFun", "GO_RunFun",
};

}  // namespace

void registerWorldNatives() {
    script::runtime::addNotYetBuiltNatives(kNotYetBuilt);
    // Actor orders and animations.
    registerActorOrderNatives();
    registerPathNodeNatives();
    registerActorAnimationNatives();
    // Links, riding and placement; items and weapons.
    registerLinkNatives();
    registerItemNatives();
    // Battle spawns, transforms and the time bomb.
    addBattleSpawnNatives();
}

}  // namespace halvren::world
