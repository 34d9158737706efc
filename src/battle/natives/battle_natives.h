#pragma once

// Enters the natives of battles and fighters in the native bodies, once at start-up.

namespace halvren::battle {

void registerBattleNatives();

}  // namespace halvren::battle
