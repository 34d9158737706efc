#include "battle/battle_natives.h"

#include "battle/native_fighters.h"

namespace halvren::battle {

// The natives that make or transform objects are the world's.
void registerBattleNatives() {
    addBattleFlowNatives();
    addFighterStateNatives();
    addFighterStatNatives();
}

}  // namespace halvren::battle
