#pragma once

// The natives that make, read and set items and weapons, and ask what heroes carry.

namespace halvren::world {

// Enters their bodies by name; once at start-up.
void registerItemNatives();

}  // namespace halvren::world
