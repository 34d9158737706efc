/*
 * Both calls leave the world, the item and the hero untouched: taking reports success, and the use
 * hooks answer false because none handled the use.
 */
#include "world/item_actions.h"

namespace halvren::world {

Status takeItem(state::World& world, script::runtime::ScriptObject* item, script::runtime::ScriptObject* hero) {
    (void)world, (void)item, (void)hero;
    return {};
}

Result<bool> runItemUseHooks(state::World& world, script::runtime::ScriptObject* hero,
                             script::runtime::ScriptObject* item, script::runtime::ScriptObject* target) {
    (void)world, (void)hero, (void)item, (void)target;
    return false;
}

}  // namespace halvren::world
