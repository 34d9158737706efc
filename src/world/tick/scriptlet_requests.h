#pragma once

// Asking for a level scriptlet by name, and looking a dialog up.

#include <memory>
#include <string_view>

#include "base/result.h"
#include "world/state/world.h"

namespace halvren::world {

// The last World of the calling-World chain takes the request. While a run
// named exactly "dialog" runs the name is deferred (once, ignoring case); a
// request for the running name is ignored; otherwise the scriptlet (loaded
// once into the cache by exact name) starts at once, replacing the running
// one. NotFound without a loader; a failed load leaves no cache entry.
Status requestScriptlet(state::World& world, std::string_view name);

// The dialog's lines from the World's cache, loaded through the data source
// on a miss. NotFound without a loader, the loader's error, OutOfMemory.
Result<std::shared_ptr<const state::DialogLines>> findDialog(state::World& world, std::string_view file);

}  // namespace halvren::world
