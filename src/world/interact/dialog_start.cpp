/*
 * Turns a dialog file into a scriptlet run that the world then holds as its current one. A request
 * either waits in the pending slot, replaces an idle scriptlet_run, or ends with a log line and a
 * success status. The wait test comes first, then the load, and the busy test last, so a file that
 * fails to load is reported even while another run goes.
 */
#include "world/interact/dialog_start.h"

#include <memory>
#include <string>

#include "base/log.h"
#include "base/memory_boundary.h"
#include "battle/state/battle_state.h"
#include "world/interact/dialog_box.h"
#include "world/tick/scriptlet_requests.h"

namespace halvren::world {

namespace {

constexpr std::uint64_t kDialogRunState = 8;

// The inBattle flag gates the pointer, so a battle object still held after the flag goes off does
// not count.
bool inAppearPhase(const state::World& world) {
    const battle::state::BattleState* battle = world.inBattle ? world.battle.get() : nullptr;
    return battle != nullptr && battle->phase == battle::state::BattlePhase::appear && battle->appear_dialog_running == 0;
}

data::ScriptletArgument textArgument(std::string_view text) {
    data::ScriptletArgument arg;
    arg.text = std::string(text);
    return arg;
}

}  // namespace

Status startDialog(state::World& world, std::string_view name, std::string_view file) {
    return withMemoryBoundary([&]() -> Status {
        if (inAppearPhase(world)) {
            world.pending_dialog = {std::string(name), std::string(file), 1};
            return {};
        }
        Result<std::shared_ptr<const state::DialogLines>> lines = findDialog(world, file);
        if (!lines) {
            // Only OutOfMemory goes up to the caller; other load errors end as a warning and a
            // success status.
            if (lines.error() == Error::OutOfMemory) return Error::OutOfMemory;
            logDialogWarning(file, lines.error());
            return {};
        }
        auto scriptlet = std::make_shared<data::Scriptlet>();
        const std::size_t count = (*lines)->size();
        // Three lines give four commands: DIALOG_INIT, then DIALOG_DISPLAY with 0, 1 and 2. A file
        // without lines still makes a run of DIALOG_INIT alone.
        scriptlet->commands.reserve(count + 1);
        data::ScriptletCommand init;
        init.word = "DIALOG_INIT";
        init.args = {textArgument(name), textArgument(file)};
        scriptlet->commands.push_back(std::move(init));
        for (std::size_t k = 0; k < count; ++k) {
            data::ScriptletCommand display;
            display.word = "DIALOG_DISPLAY";
            data::ScriptletArgument index;
            index.number = static_cast<float>(k);
            index.isNumber = true;
            display.args.push_back(std::move(index));
            scriptlet->commands.push_back(std::move(display));
        }
        if (world.scriptlet_run.running != 0) {
            logInfof("dialog ", name, ": dropped while scriptlet ", world.scriptlet_run.name, " runs");
            return {};
        }
        // The run is built aside and moved in last, so a failed allocation on the way leaves the
        // world's run as it was.
        state::ScriptletRun run;
        run.name = "dialog";
        run.scriptlet = std::move(scriptlet);
        run.running = 1;
        run.state_word = kDialogRunState;
        world.scriptlet_run = std::move(run);
        return {};
    });
}

}  // namespace halvren::world
