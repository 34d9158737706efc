#include "battle/state/battle_state.h"

namespace halvren::battle::state {

void BattleLogWriter::append(std::string_view part) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (char c : part) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            text_ += "\\x";
            text_ += kHex[byte >> 4];
            text_ += kHex[byte & 15];
        } else {
            text_ += c;
        }
    }
}

BattleVar* BattleState::findVar(std::string_view name) {
    for (BattleVar& var : vars)
        if (var.name == name) return &var;
    return nullptr;
}

std::string_view phaseWord(BattlePhase phase) {
    static constexpr std::string_view kWords[] = {"appear", "player", "enemy", "counter", "won", "lost"};
    const auto i = static_cast<std::size_t>(phase);
    return i < std::size(kWords) ? kWords[i] : std::string_view("?");
}

std::string_view sideWord(std::uint8_t side) {
    static constexpr std::string_view kWords[] = {"hero", "enemy", "neutral", "civilian"};
    return side < std::size(kWords) ? kWords[side] : std::string_view("?");
}

namespace {

template <class T>
void freeList(std::vector<T>& list) {
    std::vector<T>().swap(list);
}

}  // namespace

void fillGridCells(BattleGrid& grid, std::int64_t x, std::int64_t y, std::uint32_t n, std::uint16_t value) {
    for (std::int64_t row = y; row < y + std::int64_t(n); ++row) {
        if (row < 0 || row >= std::int64_t(grid.height)) continue;
        for (std::int64_t column = x; column < x + std::int64_t(n); ++column) {
            if (column < 0 || column >= std::int64_t(grid.width)) continue;
            const std::size_t at = std::size_t(row) * grid.width + std::size_t(column);
            if (at < grid.cells.size()) grid.cells[at] = value;
        }
    }
}

void clearGridSquare(BattleGrid& grid, std::int64_t x, std::int64_t y, std::uint32_t n) {
    fillGridCells(grid, x, y, n, kFreeTile);
}

std::uint16_t occupantAt(const BattleGrid& grid, std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= std::int64_t(grid.width) || y >= std::int64_t(grid.height)) return kFreeTile;
    const std::size_t at = std::size_t(y) * grid.width + std::size_t(x);
    return at < grid.cells.size() ? grid.cells[at] : kFreeTile;
}

void releaseBattleLists(BattleState& battle) {
    freeList(battle.delayed_blasts);
    freeList(battle.grid.flags);
    freeList(battle.grid.cells);
    battle.grid.width = 0;
    battle.grid.height = 0;
    freeList(battle.reachMap);
    freeList(battle.fireTurns);
    freeList(battle.gasTurns);
    freeList(battle.pending_balls);
    freeList(battle.placed_devices);
    freeList(battle.plannerTable);
    freeList(battle.decoys);
    freeList(battle.current_plan_path);
    freeList(battle.runnerReach);
    freeList(battle.fighters);
    freeList(battle.text_effects);
    freeList(battle.runner_aim_tiles);
    freeList(battle.aim_candidates);
    freeList(battle.vars);
    freeList(battle.blockedTiles);
    freeList(battle.appearList);
    freeList(battle.recordedTurnSwitches);
    freeList(battle.recordedWeaponAsks);
}

namespace {
BattleLogWriter::Sink logSink = nullptr;
bool logOpen = false;
}  // namespace

void setBattleLogSink(BattleLogWriter::Sink sink, bool open) {
    logSink = sink;
    logOpen = open;
}
bool battleLogOpen() { return logOpen; }
BattleLogWriter::Sink battleLogSink() { return logSink; }

}  // namespace halvren::battle::state
