#pragma once

// Enters the natives of actors, paths, items, heroes, levels, scenes, sounds and plain
// objects in the native bodies, once at start-up.

namespace halvren::world {

void registerWorldNatives();

// The battle natives that make or transform objects.
void addBattleSpawnNatives();

}  // namespace halvren::world
