/*
 * Gives fixed answers whatever the arguments: exits and actions succeed without touching the
 * World, no target opens the examine screen, and the mask of usable items is zero.
 */
#include "world/area_actions.h"

namespace halvren::world {

Status callAreaOnExit(state::World& world, script::runtime::ScriptObject* area) {
    (void)world, (void)area;
    return {};
}

bool opensExamineScreen(const script::runtime::ScriptObject* target) {
    (void)target;
    return false;
}

Result<std::uint16_t> acceptedUseItems(state::World& world, script::runtime::ScriptObject* target,
                                       script::runtime::ScriptObject* hero) {
    (void)world, (void)target, (void)hero;
    // No bit is set, so no use_item number is accepted for the target.
    return std::uint16_t{0};
}

Status runAreaAction(state::World& world, script::runtime::ScriptObject* target, script::runtime::ScriptObject* hero,
                     std::uint8_t action) {
    (void)world, (void)target, (void)hero, (void)action;
    return {};
}

}  // namespace halvren::world
