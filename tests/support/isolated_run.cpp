/*
 * Shields tests from the settings of the machine, either by preparing the environment of a child
 * process or by changing that of the test process itself.
 */
#include "support/isolated_run.h"

#include <SDL3/SDL_stdinc.h>

namespace halvren::testing {

namespace {

constexpr const char* engineVariables[] = {"HALVREN_GAME", "HALVREN_SAVES", "HALVREN_MODS"};

}  // namespace

IsolatedRun::IsolatedRun() {
    options.env["APPDATA"] = appData.path();
    for (const char* name : engineVariables) options.env[name] = std::nullopt;
    options.env["SDL_VIDEODRIVER"] = "offscreen";
    options.env["SDL_AUDIODRIVER"] = "dummy";
}

// Members are initialised in declaration order, so the folder exists before APPDATA names it. They
// are destroyed in reverse, so the variable is restored before the folder object goes.
IsolatedProcess::IsolatedProcess()
    : appDataEnv_("APPDATA", appData_.path().c_str()),
      game_("HALVREN_GAME", nullptr),
      saves_("HALVREN_SAVES", nullptr),
      mods_("HALVREN_MODS", nullptr) {
    // SDL reads its drivers through its own copy of the environment.
    if (!SDL_getenv("SDL_VIDEODRIVER")) SDL_setenv_unsafe("SDL_VIDEODRIVER", "offscreen", 1);
    if (!SDL_getenv("SDL_AUDIODRIVER")) SDL_setenv_unsafe("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace halvren::testing
