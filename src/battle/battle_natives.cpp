#include "battle/battle_natives.h"

#include <string_view>

#include "script/runtime/native_bodies.h"

namespace halvren::battle {

namespace {

// Natives this floor will run; until then they answer 0.
constexpr std::string_view kNotYetBuilt[] = {
    "PlaceCombatActor", "AIFreeTile", "AIEnemyAppear", "FighterGetHp", "FighterSetHp",
    "FighterSetWeaponSkillLevel", "AIGetTurnNo", "BattleNearest", "EndTurnGlobal", "AITargetLock",
    "FighterSetLevel", "PutLargeTimeBomb", "AIGuardPoint", "FighterDamage", "FighterSetTarget",
    "FighterGetLastAttacker", "FighterNative", "FighterAddState", "FighterSide", "FighterAlive", "FighterPopup",
    "FighterTransform", "BattleSpawnEnemy", "BattleSpawnHero", "BattleSpawnCivilian", "BattleWin", "BattleLose",
};

}  // namespace

void registerBattleNatives() {
    script::runtime::addNotYetBuiltNatives(kNotYetBuilt);
}

}  // namespace halvren::battle
