#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace halvren::rules {

// The 23 row lists of a rules record, in dispatch order.
enum class RuleSlot : std::uint8_t {
    MonsterAttack, HeroAttack, WdelayHero, Resist, KillIcon, Glow, SkillIcon, WeaponSound, FxAs,
    WeaponClass, WeaponFlags, Pattern, Medicine, HealBonus, Action, ExpLevel, IdleChatter,
    HiddenWeapons, Value, AiProfile, Campaign, Character, Setting,
};
constexpr std::size_t ruleSlotCount = 23;

// A read-only view of one slot's rows. The typed rows arrive with the rule
// row parsers; until then a view only carries its place and count.
struct RowList {
    const void* rows = nullptr;
    std::size_t count = 0;
};

// All rule rows the engine consults.
struct Rules {
    std::array<RowList, ruleSlotCount> slots{};
    const RowList& slot(RuleSlot s) const { return slots[static_cast<std::size_t>(s)]; }
};

// The record for Vardun's own data.
const Rules& builtinRules();

// The loaded record while it is installed, else the built-in one; never null.
const Rules& activeRules();

// Changes whenever a rules record is installed or reset; caches compare it.
std::uint32_t rulesGeneration();

// 1 while a project is loaded.
bool projectMode();
void setProjectMode(bool on);

// Back to the built-in record: generation + 1, built-in active, project mode
// off, the loaded copy overwritten with the built-in record. Cannot fail.
void resetRules();

}  // namespace halvren::rules
