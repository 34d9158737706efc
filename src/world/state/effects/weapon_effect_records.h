#pragma once

// What one shot asks of the weapon effect machinery.

#include <cstdint>
#include <string_view>

namespace halvren::script::runtime {
struct ScriptObject;
}

namespace halvren::world::state {

struct WeaponEffectRequest {
    std::string_view sound;  // empty: the WeaponSound row of the hit id
    script::runtime::ScriptObject* override_fighter = nullptr;  // its tunings colour flame jets
    std::int32_t flash = 0, launch = 0, hit = 0;
    std::int32_t fighter = 0;  // classic id
};

}  // namespace halvren::world::state
