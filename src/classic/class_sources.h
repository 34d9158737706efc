#pragma once

// A classic function's statements as the runtime's class-name walk reads
// them: its #include lines, and its blocks with their own.

#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"

namespace halvren::classic {

// Shaped as the runtime's classic-sources hook. The entries stay valid until
// the next call; out of memory gives none.
script::Span<const script::runtime::ClassicSourceEntry> classicSourceEntries(
    const script::runtime::ClassicFunctionDecl& declaration);

}  // namespace halvren::classic
