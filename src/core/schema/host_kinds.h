#pragma once

// The host kinds a component or data block may be written for, each with
// the schema its data blocks follow.

#include <array>
#include <string_view>

#include "core/schema/schema.h"

namespace halvren::core {

struct HostKindRow {
    std::string_view hostKind;
    std::string_view family;  // empty: no schema
};

inline constexpr std::array<HostKindRow, 19> kHostKinds = {{
    {"fighter", "fighter"}, {"hero", "fighter"}, {"item", "item"}, {"weapon", "weapon"}, {"actor", "actor"},
    {"area", "activearea"}, {"anim", "bitmapanimation"}, {"active_anim", "activebitmapanimation"},
    {"level", "level"}, {"battle", "combatlevel"}, {"obstacle", "obstacle"}, {"path", ""}, {"look", "look"},
    {"scene", ""}, {"dialog", ""}, {"speaker", ""}, {"game", ""}, {"ai_profile", ""}, {"action", ""},
}};

// Exact comparison: host-kind words are lower case.
const ClassicClassSchema* blockFieldSchema(std::string_view hostKind);

}  // namespace halvren::core
