#pragma once

// The interaction code's calls of foundation methods: one cache per call
// site, the host's method bit tested first where the site asks for it.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "script/runtime/trait_calls.h"
#include "world/state/world.h"

namespace halvren::world {

// Whether the object's method set holds the short name's bit.
bool hostHasBit(const script::runtime::ScriptObject& object, script::runtime::TraitHookCache& cache,
                std::string_view shortName);

// Calls the method on the one host.
Result<script::runtime::CallResult> callHook(state::World& world, script::runtime::ScriptObject& host,
                                             script::runtime::TraitHookCache& cache, std::string_view fullName,
                                             script::ScriptValue* args, std::uint32_t count);

// A veto refuses only when a handler answered false.
bool refused(const script::runtime::CallResult& answer);
// A handled hook skips the engine's action only when a handler answered true.
bool handled(const script::runtime::CallResult& answer);

// Null: nil.
script::ScriptValue objectValue(script::runtime::ScriptObject* object);

// The mark NoHands on the object.
bool hasNoHands(const script::runtime::ScriptObject& object);

}  // namespace halvren::world
