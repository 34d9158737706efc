#pragma once

// The start-up step that gives the runtime's hooks the services of every
// floor: core::EngineServices and the runtime's tile hook.

namespace halvren::app {

void installEngineServices();

}  // namespace halvren::app
