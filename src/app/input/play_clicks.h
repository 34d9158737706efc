#pragma once

// What the router does with the screens' answers that reach the App.

#include <cstdint>

namespace halvren::app {

struct App;

// The inventory screen's answer: 1 (closed) hides the skills panel, 2 (the
// hero-info button) hides it when shown, else starts it for the screen's hero.
void applyInventoryClick(App& app, std::int32_t result);

}  // namespace halvren::app
