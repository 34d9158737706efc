#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace halvren::testing {

// A run of build/halvren cut off from the machine it runs on: APPDATA is a
// fresh temporary folder (no settings file or saves of the machine count),
// HALVREN_GAME, HALVREN_SAVES and HALVREN_MODS are removed, video and audio
// are headless. A test adds its own variables to `options`.
struct IsolatedRun {
    IsolatedRun();

    TempDir appData;
    ProgramOptions options;

    ProgramRun run(const std::vector<std::string>& args) const { return runHalvren(args, options); }
};

// The same for engine code run inside the test, for the object's life:
// APPDATA a fresh temporary folder and the HALVREN_ variables unset (both
// restored after), SDL's video and audio drivers offscreen and dummy unless
// a driver is already chosen.
class IsolatedProcess {
public:
    IsolatedProcess();

    const TempDir& appData() const { return appData_; }

private:
    TempDir appData_;
    ScopedEnv appDataEnv_;
    ScopedEnv game_;
    ScopedEnv saves_;
    ScopedEnv mods_;
};

}  // namespace halvren::testing
