#pragma once

// The developer keys: single keys for the view a developer steps through outside play mode.

#include <cstdint>

#include "base/result.h"

namespace halvren::app {

struct App;
struct LoopContext;

// Whether play mode swallows the key before it reaches handleDevKey.
bool isSwallowedDevKey(std::uint32_t key);

// Acts on a key press no other route took. Only the archive steps "[" and
// "]" can fail, with the error of opening the new archive.
Status handleDevKey(App& app, LoopContext& context, std::uint32_t key);

}  // namespace halvren::app
