#pragma once

// Attack effects asked for, kept as records until the scene plays them.

#include <cstdint>
#include <string>

namespace halvren::world::state {

// An attack effect spawned from an actor by an attack description's name.
// Names are copies: they outlive the objects.
struct RecordedAttackEffect {
    std::string actor;
    std::string attack;
    std::int32_t kind = 0;
    float x = 0, y = 0, z = 0;
    bool operator==(const RecordedAttackEffect&) const = default;
};

}  // namespace halvren::world::state
