#include "battle/natives/battle_natives.h"

#include "battle/natives/native_fighters.h"

namespace halvren::battle {

// The natives that make or transform objects are the world's.
void registerBattleNatives() {
    addBattleFlowNatives();
    addFighterStateNatives();
    addFighterStatNatives();
}

}  // namespace halvren::battle
