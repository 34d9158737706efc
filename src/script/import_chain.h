#pragma once

// The one depth limit of a block's import chain.

namespace halvren::script {

// How many imports (`import` / same_as) a block's chain may follow, for
// making an object and for finding a field alike; a longer chain fails as a
// cycle of imports does.
inline constexpr unsigned kImportChainLimit = 16;

}  // namespace halvren::script
