// "console LINE" runs LINE (the step's text after the word, as it stands)
// through the console's line runner on the tool's records, any World
// counting as a loaded level view, and prints each scrollback line the run
// added as "console <line>", then the lines of the World it changed.
#include <optional>
#include <string>
#include <string_view>

#include "console/builtin_words.h"
#include "console/console.h"
#include "world_tool/tool.h"

namespace halvren::world_tool {

namespace {

// The settings the console's words change, the tool's own.
struct ConsoleRecords {
    console::Console console;
    std::uint8_t walkOverlay = 0;
    bool cellsLayer = false, showAreas = false, showObjects = true, hud = false, perf = false;
    render::SceneOptions scene;
    bool audioOn = false;
    std::optional<world::state::ScreenState> screenState;  // outside play mode
    bool transitionActive = false;
    std::uint32_t transitionStep = 0;
    bool gameUi = false;
    world::state::PlayView playView;
    bool batch = false, inputScript = false;  // logged under --info only
    std::optional<console::CommandTable> table;
};

std::optional<Status> runConsoleFamily(Tool& tool, std::string_view word, std::string_view rest) {
    if (word != "console") return std::nullopt;
    static ConsoleRecords records;
    ConsoleRecords& r = records;
    if (!r.table) {
        console::WordTargets targets{tool.view.clock,
                                     tool.view,
                                     r.walkOverlay,
                                     r.cellsLayer,
                                     r.showAreas,
                                     r.showObjects,
                                     r.hud,
                                     r.perf,
                                     r.scene,
                                     tool.host.mixer,
                                     r.audioOn,
                                     r.screenState,
                                     r.transitionActive,
                                     r.transitionStep,
                                     r.gameUi,
                                     r.playView,
                                     console::PrintPolicy{&r.batch, &r.inputScript},
                                     true};
        r.table.emplace(console::buildCommandTable(targets));
    }
    // Only what this run adds is printed, then what it changed in the World.
    r.console.scrollback.clear();
    const std::optional<Lines> before = tool.view.world ? std::optional<Lines>(dump(*tool.view.world)) : std::nullopt;
    console::runConsoleLine(r.console, *r.table, rest);
    for (std::size_t i = 0; i < r.console.scrollback.size(); ++i) tool.out += "console " + r.console.scrollback[i] + "\n";
    if (before && tool.view.world) printChanges(tool.out, *before, dump(*tool.view.world));
    return Status{};
}

const StepFamily kConsole{"console", "\"console LINE\" (a console line; each line it adds as \"console <line>\")",
                          runConsoleFamily};
[[maybe_unused]] const bool registered = addStepFamily(kConsole);

}  // namespace

}  // namespace halvren::world_tool
