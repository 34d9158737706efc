#pragma once

// Enters the natives of the interface (gui::) in the native bodies, once at start-up.

namespace halvren::ui {

void registerUiNatives();

}  // namespace halvren::ui
