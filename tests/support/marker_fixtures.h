#pragma once

#include <string>
#include <vector>

#include "support/sample_level.h"

// The scene's marker assets for tests: the flat marker model "kwadrat" with
// its own texture, and the marker and grid-line textures the rules name.
namespace halvren::testing {

// Which of the marker assets a game carries.
struct MarkerAssets {
    bool model = true;     // "kwadrat" with its own texture "kwadrat.3df" (a grey checker)
    bool markers = true;   // "sel.3df" (a soft dot), "facingArrow.3df" (an arrow), "disturb.3df" (a ring)
    bool gridLine = true;  // "combatGrid.3df" (bright along its middle)
};

// common/other.dat entries of those assets.
std::vector<SampleArchiveEntry> markerEntries(const MarkerAssets& assets);

// The sample game with the marker entries added, written into `folder`.
void writeMarkerGame(const std::string& folder, const MarkerAssets& assets = {});

}  // namespace halvren::testing
