#pragma once

// Taking items, handing them between heroes, ammunition stacks, and using
// one item on another object.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "world/state/medicine_use.h"
#include "world/state/view/play_view.h"
#include "world/state/world.h"

namespace halvren::world {

// The hero takes the item or weapon, by the Action row of its `action`.
Status takeItem(state::World& world, script::runtime::ScriptObject* item, script::runtime::ScriptObject* hero);

// A carried ammunition item joins the older stack of its owner.
void mergeAmmo(state::World& world, script::runtime::ScriptObject& item);
// The giver's hand empties: a hand stance becomes the unarmed one (7 on a
// combat level, else 0) and an idle giver restarts its idle.
void releaseHand(state::World& world, script::runtime::ScriptObject& giver);
// Writes an existing `owner` variable; a text the store cannot hold leaves it.
void setOwnerName(state::World& world, script::runtime::ScriptObject& item, std::string_view owner);
void giveItem(state::World& world, script::runtime::ScriptObject& giver, script::runtime::ScriptObject& receiver,
              script::runtime::ScriptObject& item);
bool canGiveItem(state::World& world, script::runtime::ScriptObject& item, script::runtime::ScriptObject& giver,
                 script::runtime::ScriptObject& receiver);
// The pieces of the item the hero can hand over.
std::int32_t stackCountFor(state::World& world, script::runtime::ScriptObject& hero, script::runtime::ScriptObject& item);
// Whether a give of the item asks how many.
bool isStackable(state::World& world, script::runtime::ScriptObject& item);
// The item to give (else the one on the cursor) dropped onto the receiver.
Status giveItemToHero(state::PlayView& view, state::World& world, script::runtime::ScriptObject& receiver);
// "Out of range" over a fighter of the running battle.
Status showOutOfRange(state::World& world, script::runtime::ScriptObject& fighter);
// One piece used: the last one leaves play.
void useUpItem(script::runtime::ScriptObject& item);
// Out of play for good; the object stays in the list.
void removeFromPlay(script::runtime::ScriptObject& object);

// The item-use hooks of a hero using `item` on `target` (none: nil); true
// when one handled it.
Result<bool> runItemUseHooks(state::World& world, script::runtime::ScriptObject* hero,
                             script::runtime::ScriptObject* item, script::runtime::ScriptObject* target);

using state::MedicineUse;
// The built-in effect of a medicine item; `user` may be none.
MedicineUse useMedicineBuiltIn(state::World& world, script::runtime::ScriptObject* user, script::runtime::ScriptObject& target,
                               script::runtime::ScriptObject& item);
enum class ItemUseOutcome : std::uint8_t { nothing = 0, done = 1 };
// Medicine used straight on an actor.
Result<ItemUseOutcome> useItemOnFighter(state::World& world, script::runtime::ScriptObject* user,
                                        script::runtime::ScriptObject& target, script::runtime::ScriptObject& item);
// Area.OnUseItem (item, user) on the target.
Status callAreaOnUseItem(state::World& world, script::runtime::ScriptObject& target, script::runtime::ScriptObject& item,
                         script::runtime::ScriptObject* user);

}  // namespace halvren::world
