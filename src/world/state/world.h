#pragma once

#include <cstdint>
#include <string>

namespace halvren::world {

// The world of the current level or battle. Only the fields the shell reads
// exist so far; the level, its objects and the battle come with their work.
struct World {
    std::uint64_t tickCounter = 0;  // one per world tick
    std::string levelName;
};

}  // namespace halvren::world
