#pragma once

// A project World of four fighters in a running battle, for the battle natives' tests.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle/state/battle_state.h"
#include "rules/project.h"
#include "script/runtime/runtime.h"
#include "script/value.h"
#include "world/state/world.h"

namespace halvren::test {

// Made from the project's blocks: wolf (hero) at (1, 1), bear (enemy, four
// tiles) at (4, 1), fox (enemy) at (1, 4), owl (neutral) at (2, 2), and the
// item stone; wolf carries the component Nurse, whose Heal sets its hit
// points to 9 and whose Free asks whether tile (-1, 0) is free. The grid is
// 8 by 6 tiles of 32 by 16 units from (100, 200, 3); the battle is on turn 4,
// its log on. Project mode is on for the rig's life.
struct BattleRig {
    explicit BattleRig(bool inBattle = true, bool grid = true, std::string extraSource = {});
    ~BattleRig();
    BattleRig(const BattleRig&) = delete;
    BattleRig& operator=(const BattleRig&) = delete;

    script::runtime::ScriptRuntime& rt() { return *world->runtime; }
    battle::state::BattleState& battle() { return *world->battle; }
    battle::state::FighterSlot& fighter(std::size_t i) { return battle().fighters[i]; }
    script::runtime::ScriptObject& object(std::string_view name);
    void make(std::string_view kind, std::string_view name);
    void slot(std::string_view name, std::uint8_t side, std::int32_t x, std::int32_t y);
    // A call by name, as classic code makes it, with wolf as self.
    script::ScriptValue call(std::string_view name, std::vector<script::ScriptValue> args);
    std::string said(std::string_view name, std::vector<script::ScriptValue> args);
    // The variable as valueString writes it; "missing" without one.
    std::string var(std::string_view object, std::string_view name);
    // Sets the variable, making it when the object has none; a text is copied into the runtime.
    void setVar(std::string_view object, std::string_view name, script::ScriptValue value);
    std::string log() { return battle().log->text(); }

    std::unique_ptr<world::state::World> world = std::make_unique<world::state::World>();
    std::vector<rules::ProjectSourceFile> sources;
};

}  // namespace halvren::test
