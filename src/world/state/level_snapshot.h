#pragma once

// What the game keeps of levels whose World no longer runs: the unit a save
// game writes and reads and the level switch restores from. Texts point into
// the snapshot's arena, freed with it at once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "script/arena.h"
#include "script/runtime/restore.h"
#include "world/state/world.h"

namespace halvren::world::state {

using script::runtime::SavedVar;

struct SavedComponent {
    std::string_view name;
    std::vector<SavedVar> vars;
};

struct SavedSkill {
    std::int32_t a = 0, b = 0, c = 0;  // a skill entry's three words, as they are
};

struct SavedObject {
    std::string_view name;
    std::string_view class_name;  // the cached class name, else the class's source path
    std::string_view idle;        // empty when it has none
    std::string_view anim;        // items and weapons only
    std::vector<SavedVar> vars;   // in the object's map order
    std::vector<SavedSkill> skills;
    std::vector<SavedComponent> components;  // in attach order
    std::int32_t points = 0;
    ObjectKind kind = ObjectKind::level;
    std::uint8_t live = 0;
    std::uint8_t disabled = 0;
    std::uint8_t placed = 0;
    std::uint8_t in_party = 0;
    std::uint8_t reserved = 0;  // written and restored, read by nothing else
    std::uint8_t floor = 0;     // 1: the level's second walk grid
    std::uint8_t stance = 0;    // 0 to 9
    std::uint8_t anim_flag = 0;
};

struct SavedSubscription {
    std::string_view listener;  // "<host>#<component>"
    std::string_view event;
    std::string_view handler;
};

struct SavedLevel {
    std::string_view name;
    std::vector<SavedObject> objects;  // in the World's object order
    std::vector<AreaWalkRule> walk_rules;
    std::vector<SavedSubscription> subscriptions;
};

struct LevelSnapshot {
    std::unique_ptr<script::Arena> arena = std::make_unique<script::Arena>();
    std::string_view current;  // the level the party is in
    std::string_view hero;     // the selected hero
    std::string_view name;     // as the player typed it; empty unless read from a save
    std::vector<SavedLevel> levels;  // in the order added
    // One per monster classic id, in the order of the save file's immunity class table.
    std::array<std::uint16_t, kImmunityClasses> immunities{};
};

}  // namespace halvren::world::state
