#pragma once

// The record of a running battle: its fighters in battle order, the occupant
// grid, the battle variables and the battle log.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/value.h"

namespace halvren::script::runtime {
struct ScriptObject;
}

namespace halvren::battle::state {

enum class BattlePhase : std::uint8_t { setup = 0, player = 1, enemies = 2, over = 3, appear = 4 };

enum FighterSide : std::uint8_t { kHeroSide = 0, kEnemySide = 1, kNeutralSide = 2, kCivilianSide = 3 };

struct SlotLink {
    std::uint16_t slot = 0xFFFF;
    std::uint8_t flags[2] = {0, 0};
};

struct FighterSlot {
    script::runtime::ScriptObject* object = nullptr;
    std::uint8_t side = kHeroSide;
    bool dead = false;
    bool gone = false;
    std::int32_t sleepTurns = 0;
    bool secondTurn = false;
    bool avenging = false;
    std::uint16_t avenges = 0xFFFF;  // battle index of the avenged fighter
    std::int32_t tileX = 0;
    std::int32_t tileY = 0;
    SlotLink lastAttacker;
    SlotLink target;
};

inline constexpr std::uint16_t kFreeTile = 0xFFFF;

struct OccupantGrid {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint16_t> cells;  // one fighter index per tile
};

// Lines of the battle log. Control bytes are written as \xNN, so a name
// taken from a script cannot forge a line.
class BattleLogWriter {
public:
    template <class... Parts>
    void line(const Parts&... parts) {
        (append(parts), ...);
        text_ += '\n';
    }
    const std::string& text() const { return text_; }

private:
    void append(std::string_view part);
    void append(const std::string& part) { append(std::string_view(part)); }
    void append(const char* part) { append(std::string_view(part)); }
    std::string text_;
};

struct BattleVar {
    std::string name;
    script::ScriptValue value;  // a deep copy in the world's allocator
};

struct BattleState {
    bool running = false;
    BattlePhase phase = BattlePhase::setup;
    std::vector<FighterSlot> fighters;
    OccupantGrid grid;
    std::vector<BattleVar> vars;  // in insertion order
    std::optional<BattleLogWriter> log;  // none while the log is closed
    bool endTurnRequest = false;
    // The appear phase's dialog runs; the staging music is asked for.
    std::uint8_t appear_dialog_running = 0;
    std::uint8_t staging = 0;

    BattleVar* findVar(std::string_view name);
};

// Frees every list the record owns: its fighters, the occupant grid and the
// battle variables.
void releaseBattleLists(BattleState& battle);

}  // namespace halvren::battle::state
