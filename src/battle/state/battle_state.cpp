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

void releaseBattleLists(BattleState& battle) {
    std::vector<FighterSlot>().swap(battle.fighters);
    std::vector<std::uint16_t>().swap(battle.grid.cells);
    battle.grid.width = 0;
    battle.grid.height = 0;
    std::vector<BattleVar>().swap(battle.vars);
    std::vector<std::uint8_t>().swap(battle.tileFlags);
    std::vector<float>().swap(battle.reachMap);
    std::vector<float>().swap(battle.runnerReach);
    std::vector<std::uint8_t>().swap(battle.blockedTiles);
    std::vector<std::uint8_t>().swap(battle.gasTurns);
    std::vector<std::uint8_t>().swap(battle.plannerTable);
    std::vector<AppearEntry>().swap(battle.appearList);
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

bool fightersAdjacent(const FighterSlot* slots, std::size_t count, const script::runtime::ScriptObject* a,
                      const script::runtime::ScriptObject* b) {
    const FighterSlot* first = nullptr;
    const FighterSlot* second = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        if (first == nullptr && slots[i].object == a) first = &slots[i];
        if (second == nullptr && slots[i].object == b) second = &slots[i];
    }
    if (first == nullptr || second == nullptr || a == nullptr || b == nullptr) return false;
    const std::int64_t dx = std::int64_t{first->tileX} - second->tileX;
    const std::int64_t dy = std::int64_t{first->tileY} - second->tileY;
    // Whole tiles: within 1 means at most one step along one axis.
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1) return false;
    return dx * dx + dy * dy <= 1;
}

}  // namespace halvren::battle::state
