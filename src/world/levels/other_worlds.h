#pragma once

// The other-World lookup: the World of another level, kept by the game view
// or started on demand from a loaded game, for calls into that level.

#include <string_view>

#include "base/result.h"
#include "world/levels/game_view.h"
#include "world/state/world.h"

namespace halvren::world {

// Level names longer than this find nothing.
inline constexpr std::size_t kOtherWorldNameLimit = 64;

// The World of the named level (ASCII case ignored): a kept one, one made on
// demand, else, when a level of the view's loaded game has the name, that
// level started fresh, restored from it and kept on demand; none otherwise.
// A saved level is used once: its name is blanked before its start, so that
// a start hook asking for it meanwhile finds none. A failed start or restore
// leaves no World, gives the saved level its name back and gives the error.
Result<state::World*> findNameInMaps(GameView& view, std::string_view name);

// findNameInMaps as the World's other-World lookup over the game view it was given.
Result<state::World*> lookupOtherWorld(void* gameView, std::string_view name, std::uint32_t flag);

}  // namespace halvren::world
