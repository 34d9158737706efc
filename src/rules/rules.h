#pragma once

// The rules record: rows by slot, installed per generation.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "script/arena.h"

namespace halvren::rules {

// The 23 row lists of a rules record, in dispatch order.
enum class RuleSlot : std::uint8_t {
    MonsterAttack, HeroAttack, WdelayHero, Resist, KillIcon, Glow, SkillIcon, WeaponSound, FxAs,
    WeaponClass, WeaponFlags, Pattern, Medicine, HealBonus, Action, ExpLevel, IdleChatter,
    HiddenWeapons, Value, AiProfile, Campaign, Character, Setting,
};
constexpr std::size_t ruleSlotCount = 23;

// A read-only view of one slot's rows, of the slot's row type.
struct RowList {
    const void* rows = nullptr;
    std::size_t count = 0;
};

template <class Row>
struct RowView {
    const Row* rows = nullptr;
    std::size_t count = 0;
    const Row* begin() const { return rows; }
    const Row* end() const { return rows + count; }
    const Row& operator[](std::size_t i) const { return rows[i]; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
};

// All rule rows the engine consults. Each row type names its slot
// (`static constexpr RuleSlot ruleSlot`), so `view<ValueRow>()` is typed.
struct Rules {
    std::array<RowList, ruleSlotCount> slots{};
    const RowList& slot(RuleSlot s) const { return slots[static_cast<std::size_t>(s)]; }
    template <class Row>
    RowView<Row> view() const {
        const RowList& list = slot(Row::ruleSlot);
        return {static_cast<const Row*>(list.rows), list.count};
    }
};

// The record for Vardun's own data: constant, part of the program.
const Rules& builtinRules();

// The record in force: the built-in one or the loaded copy; never null.
const Rules& activeRules();

// The program generation (base/program_state.h) at which the active record
// was set: raised by every reset and every installation, not by the other
// tables sharing that counter. Caches of the rules compare it.
std::uint64_t rulesGeneration();

// 1 while a project is loaded.
bool projectMode();
void setProjectMode(bool on);

// Counts the reads that took a path meant for Vardun's own data while
// project mode was on.
std::uint32_t classicFallbackCount();
void countClassicFallback();

// Back to the built-in record: generation + 1, built-in active, project mode
// off, the extra row store emptied, the rules arena and the kept sources
// freed, the builders emptied, the loaded copy overwritten with the built-in
// record. Cannot fail.
void resetRules();

// Makes a built record the loaded copy and active, generation + 1; in
// project mode with Setting rows the global ones refill the tuning table.
// Fails only with OutOfMemory from the refill (the rules are active then).
Status installRules(const Rules& built);

// Owns every list, text and node of a load until the next reset.
script::Arena& rulesArena();
// Keeps a parsed source's text alive with the rules; the view stays valid
// until the next reset. OutOfMemory when it cannot be kept.
Result<std::string_view> keepRulesSource(std::string text);

struct RulesBuilder;
struct ExtraRulesBuilder;
// The builders of the current load, emptied by every reset.
RulesBuilder& rulesBuilder();
ExtraRulesBuilder& extraRulesBuilder();

}  // namespace halvren::rules
