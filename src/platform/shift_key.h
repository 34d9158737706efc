#pragma once

// Whether the Shift key is held at start.

namespace halvren::platform {

// Whether a Shift key is held at this moment. Linux has no asynchronous key
// state without a display: this asks the X server when one can be opened, and
// is false in a headless run.
bool isShiftHeld();

}  // namespace halvren::platform
