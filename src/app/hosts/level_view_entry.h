#pragma once

// Entering the current World's level view: the App's parts passed to the world floor.

#include <cstddef>

#include "base/result.h"
#include "world/view/level_view.h"

namespace halvren::app {

struct App;

// The App's parts a level view is loaded from.
world::LevelViewSources levelViewSources(App& app);

// The App's parts a level view is entered with.
world::LevelViewEntry levelViewEntry(App& app);

// Takes the view back from the view cache when `useCache`, else loads it,
// and resets the camera to its starting scroll.
Status enterLevelView(App& app, bool useCache);

// Opens level archive `index` in the viewer: the level view and the World
// are closed first, and a view that was loaded is entered again for the new
// archive's level. An archive that cannot be opened leaves neither.
Status selectLevelView(App& app, std::size_t index);

// The entry a step of -1 or 1 moves to among `count`, wrapping: the archive
// of the keys "[" and "]", the viewer's frame and entry of the arrows.
std::size_t adjacentArchive(std::size_t index, std::size_t count, int step);

}  // namespace halvren::app
