#include "console/spawn_fighter.h"

namespace halvren::console {

Result<script::runtime::ScriptObject*> spawnFighter(world::state::World&, std::string_view, std::int32_t, std::int32_t, std::int32_t,
                                                    bool) {
    return static_cast<script::runtime::ScriptObject*>(nullptr);
}

Result<std::optional<std::string>> compileSpawnClass(world::state::World&, std::string_view) {
    return std::optional<std::string>();
}

}  // namespace halvren::console
