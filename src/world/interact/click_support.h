#pragma once

// What the clicks share: the selected hero, whether a hero may be
// selected, the busy tests, the UI sounds and the queued box opening.

#include <cstdint>
#include <string_view>

#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::world {

// The object the World's selection names when it is an actor; none otherwise.
script::runtime::ScriptObject* selectedActor(state::World& world);

// Always on a combat level; elsewhere Hero.CanSelect (true without an answer).
bool canSelectHero(state::World& world, script::runtime::ScriptObject& hero);

// Queues a sound with no position; a failed append drops it.
void queueUiSound(state::World& world, std::string_view name);

// The UI sound settings' names: the loaded rules' row while current, else the built-in one.
enum class UiSound : std::uint8_t {
    select, loot_check, take, give, walk_ok, walk_bad, safe_key,
    item_choose, item_put, weapons_tab, items_tab, keys_tab, set_points, slide_in, slide_out, menu_open, click, keyboard,
    inventory_open, inventory_close,
};
std::string_view uiSoundName(UiSound sound);
void queueUiSound(state::World& world, UiSound sound);

// Sets the World's pending box opening: the box, its hero, 8 ticks, the flag on.
void queueBoxOpening(state::World& world, script::runtime::ScriptObject& box, script::runtime::ScriptObject& hero);

// Whether a click is refused outright: a disabled GUI, a running scriptlet
// or a shown dialogue line.
bool clicksBlocked(const state::World& world);
// The selected actor when it belongs to the party; none otherwise.
script::runtime::ScriptObject* clickingHero(state::World& world);
// Whether the hero's route stands inside a walk path (its previous and
// current points both tagged).
bool inWalkPath(const script::runtime::ScriptObject& hero);
// The acting hero still busy (not idle, or a loot screen, keypad, box
// opening or queued scriptlet); an idle acting hero is cleared.
bool actingHeroBusy(state::World& world);

}  // namespace halvren::world
