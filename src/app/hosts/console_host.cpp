/*
 * Passes a line to the console code with the App's console state and commands.
 */
#include "app/hosts/console_host.h"

#include "app/app.h"
#include "console/console.h"

namespace halvren::app {

void runConsoleLine(App& app, std::string_view line) {
    console::runConsoleLine(app.console, app.consoleCommands, line);
}

}  // namespace halvren::app
