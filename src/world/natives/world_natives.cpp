#include "world/natives/world_natives.h"

#include "world/natives/actor_natives.h"
#include "world/natives/item_natives.h"
#include "world/natives/link_natives.h"
#include "world/natives/native_families.h"

namespace halvren::world {

void registerWorldNatives() {
    // Actor orders and animations.
    registerActorOrderNatives();
    registerPathNodeNatives();
    registerActorAnimationNatives();
    // Links, riding and placement; items and weapons.
    registerLinkNatives();
    registerItemNatives();
    // Battle spawns, transforms and the time bomb.
    addBattleSpawnNatives();
    // Levels, scenes, the interface, heroes, object calls, sounds and objects.
    registerLevelNatives();
    registerSceneNatives();
    registerHeroNatives();
    registerObjectCallNatives();
    registerSoundNatives();
    registerObjectNatives();
}

}  // namespace halvren::world
