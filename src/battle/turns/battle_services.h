#pragma once

// The battle operations the runtime's hooks call.

#include <cstdint>
#include <optional>
#include <string_view>

#include "battle/state/battle_state.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime_types.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::battle {

// The arm byte of the weapon class of that number: its WeaponClass kind.
std::optional<std::uint8_t> weaponClassArm(std::int32_t classNumber);
// A rule component's failed call: the script runtime's last error, then what failed where.
struct ComponentCallWarning {
    std::string_view source;
    std::uint32_t line = 0;
    std::string_view message;
    std::string_view component;
    std::string_view object;
};
// "warning: <source>:<line>: <message> (<component> on <object>)", whole under the log lock.
void logComponentCallWarning(const ComponentCallWarning& warning);

}  // namespace halvren::battle
