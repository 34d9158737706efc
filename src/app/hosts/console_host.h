#pragma once

// Runs a console line with the command table the App built once.

#include <string_view>

namespace halvren::app {

struct App;

// A console line against the run's records, as if typed into the console.
void runConsoleLine(App& app, std::string_view line);

}  // namespace halvren::app
