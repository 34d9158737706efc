#pragma once

// How the variable names of Vardun's class scripts translate to the engine's,
// by the host group of the class.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace halvren::classic {

enum class ClassicHostGroup : std::uint8_t {
    object = 0,
    level = 1,
    battle = 2,
    actor = 3,
    fighter = 4,
    item = 5,
    weapon = 6,
    area = 7,
    anim = 8,
    active_anim = 9,
};

std::optional<ClassicHostGroup> parentGroup(ClassicHostGroup group);
// The number of ancestors: the more specific of two groups is the deeper.
int groupDepth(ClassicHostGroup group);
std::string_view groupWord(ClassicHostGroup group);

struct ClassicNameRow {
    std::string_view classicName;
    std::string_view engineName;
    ClassicHostGroup group;
};
extern const std::array<ClassicNameRow, 96> ClassicNameTable;

// The engine's name for `name` in a class of `group` (none: not known, so
// object), searched in the group and then its ancestors; else `name`.
std::string_view translateClassicName(std::optional<ClassicHostGroup> group, std::string_view name);

}  // namespace halvren::classic
