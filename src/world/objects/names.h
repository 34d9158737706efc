#pragma once

// Lookups by name and owner, and the number at the start of a text.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "script/runtime/object.h"

namespace halvren::world {

// The first item or weapon of the list, other than `skipped`, that is not
// deleted, has the classic id and is owned by `owner` (ASCII
// case-insensitively). An empty owner asks for an item without an owner
// text. Null when none.
script::runtime::ScriptObject* findItemOfOwner(const std::vector<std::unique_ptr<script::runtime::ScriptObject>>& objects,
                                               std::string_view owner, std::int32_t classicId,
                                               const script::runtime::ScriptObject* skipped);

// The decimal number a text starts with (after spaces and tabs): sign,
// digits, fraction and an exponent with at least one digit; 0 when the
// text starts with none.
float parseNumberPrefix(std::string_view text);

}  // namespace halvren::world
