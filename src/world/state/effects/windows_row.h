#pragma once

// Where the sliding windows stand and slide in from.

namespace halvren::rules {
struct WindowsRow;
}

namespace halvren::world::state {

// The loaded Windows row while it is current, else the built-in one. The
// panel text starts its timer at the skills window's closed x; a timed popup
// takes the stats window's closed place as its timing values.
const rules::WindowsRow& windowsRow();

}  // namespace halvren::world::state
