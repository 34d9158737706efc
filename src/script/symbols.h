#pragma once

// Interned names: symbol ids for names.

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.h"

namespace halvren::script {

// Index of a lower-case name in the one table of the program; dense, from 0,
// in the order names are first interned, stable for the whole run.
using SymbolId = std::uint32_t;

// Lower-cases ASCII A-Z (other bytes kept) and interns the result.
Result<SymbolId> internName(std::string_view name);
// Interns a name that is already lower case.
Result<SymbolId> internLowered(std::string_view loweredName);
// The id of a name lower-cased, without interning; none when never interned.
std::optional<SymbolId> lookupSymbol(std::string_view name);
// The lower-case text of an id; empty for an id never given out.
std::string_view symbolName(SymbolId id);
std::uint32_t symbolCount();

}  // namespace halvren::script
