/*
 * Skips at two depths: skipDialogLine turns one page or ends the line's text, while
 * skipRunningScene raises the run's skip flag, which several scriptlet commands read to leave out
 * animations and dialogue.
 */
#include "world/tick/scene_skip.h"

namespace halvren::world {

bool skipDialogLine(state::World& world) {
    if (world.dialog_line.shown == 0 || world.dialog_text_shown == 0) return false;
    state::DialogBox& box = world.dialog_box;
    box.elapsed_time = 0;
    // With 3 pages, pages 0 and 1 step on and page 2 ends the text.
    if (box.current_page + 1 < box.page_count) ++box.current_page;
    else world.dialog_text_shown = 0;
    return true;
}

bool skipRunningScene(state::World& world) {
    state::ScriptletRun& run = world.scriptlet_run;
    if (run.running == 0 || run.skip != 0 || run.no_skip != 0) return false;
    run.skip = 1;
    world.dialog_line = {};
    world.dialog_text_shown = 0;
    using Kind = state::ScriptletWaitKind;
    const Kind kind = run.wait.kind;
    // Other waits stay, among them the forever wait set by a level change, so the run cannot go on
    // past it.
    if (kind == Kind::ticks || kind == Kind::actor || kind == Kind::dialog_line || kind == Kind::animation) run.wait = {};
    return true;
}

}  // namespace halvren::world
