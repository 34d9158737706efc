#pragma once

// Entering the current World's level view: the App's parts passed to the world floor.

#include "base/result.h"

namespace halvren::app {

struct App;

// Takes the view back from the view cache when `useCache`, else loads it,
// and resets the camera to its starting scroll.
Status enterLevelView(App& app, bool useCache);

}  // namespace halvren::app
