#include "battle/battle_natives.h"

#include <cstdint>
#include <string_view>

#include "script/runtime/native_bodies.h"

namespace halvren::battle {

namespace {

using script::ScriptValue;

// The natives whose work this floor does not do yet: they answer 0.
Result<ScriptValue> notYetBuilt(void*, script::runtime::ScriptRuntime&, script::runtime::ScriptObject*, const ScriptValue*,
                                std::uint32_t) {
    return ScriptValue::ofInt(0);
}

constexpr std::string_view kNotYetBuilt[] = {
    "PlaceCombatActor", "AIFreeTile", "AIEnemyAppear", "FighterGetHp", "FighterSetHp",
    "FighterSetWeaponSkillLevel", "AIGetTurnNo", "BattleNearest", "EndTurnGlobal", "AITargetLock",
    "FighterSetLevel", "PutLargeTimeBomb", "AIGuardPoint", "FighterDamage", "FighterSetTarget",
    "FighterGetLastAttacker", "FighterNative", "FighterAddState", "FighterSide", "FighterAlive", "FighterPopup",
    "FighterTransform", "BattleSpawnEnemy", "BattleSpawnHero", "BattleSpawnCivilian", "BattleWin", "BattleLose",
};

}  // namespace

void registerBattleNatives() {
    for (std::string_view name : kNotYetBuilt) script::runtime::addNativeBody(name, notYetBuilt);
}

}  // namespace halvren::battle
