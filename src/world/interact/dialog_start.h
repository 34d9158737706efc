#pragma once

// Starting a dialog as the scriptlet run "dialog".

#include <string_view>

#include "base/result.h"
#include "world/state/world.h"

namespace halvren::world {

// In a battle's appear phase whose dialog does not run yet, the dialog
// waits in the World's pending slot (the last one asked for wins). Else the
// file's lines make the run: DIALOG_INIT (name, file) and one DIALOG_DISPLAY
// per line, state word 8. A file that does not load is logged and skipped;
// a request while another run goes is dropped (logged as info). OutOfMemory.
Status startDialog(state::World& world, std::string_view name, std::string_view file);

}  // namespace halvren::world
