#pragma once

// Record literals of tunables, Sound(volume_start = 320) and the like: each
// field becomes one Setting row naming the tunable it sets.

#include <string_view>

#include "base/result.h"
#include "rules/load/pending_rows.h"

namespace halvren::rules {

enum class LiteralPlacement : std::uint8_t { gameBlock = 0, topLevel = 1 };

// Whether `type` (exact) is a literal type read as the value of a game
// block field, as a top-level row, or as the value of a weapon block field
// (Ball, Grenade, Flame, Shock, RocketTrail).
bool isGameBlockLiteralType(std::string_view type);
bool isTopLevelLiteralType(std::string_view type);
bool isWeaponLiteralType(std::string_view type);

// Appends one Setting row per named argument of `literal` that names a
// field of its type; `weaponKey` is empty except in weapon blocks, where the
// rows carry it. A field without an entry is a warning. OutOfMemory only.
Status applyRecordLiteral(script::Arena& arena, const script::ExprNode& literal, PendingRows& rows,
                          std::string_view weaponKey);

}  // namespace halvren::rules
