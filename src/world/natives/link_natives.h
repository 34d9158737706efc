#pragma once

// The natives that dress, carry, pose, walk and place actors.

namespace halvren::world {

// Enters their bodies by name; once at start-up.
void registerLinkNatives();

}  // namespace halvren::world
