#pragma once

// The menu screen's assets for the sample game: the menu and glow fonts (a
// legible 5 × 7 pixel face doubled, lower case, digits and a few signs),
// the title logo, light, backdrop, flare, lenses, slider arrow and caret
// textures, the save page's picture frame and placeholder, the credits
// background and the credits bitmap font.

#include <vector>

#include "support/sample_level.h"

namespace halvren::testing {

std::vector<SampleArchiveEntry> menuArchiveEntries();

}  // namespace halvren::testing
