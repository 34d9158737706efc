#pragma once

// The record of a running battle: its fighters in battle order, the occupant
// grid, the battle variables and the battle log.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/value.h"
#include "world/state/text_effect.h"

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

    // --- enlistment ---
    std::uint8_t footprint = 1;  // 1, 2 or 3 tiles a side
    std::uint8_t appearLater = 0;
    std::int32_t appearFirst = 0, appearSecond = 0;
    std::uint8_t movable = 0, explodable = 0;
    std::uint8_t status = 0;  // bit 0 set: no stand angle at level start
    std::uint8_t joined = 0;  // 1 for an enlisted or spawned fighter
    script::runtime::ScriptObject* weapon = nullptr;

    // What the battle and fighter natives set; a link's flags[0] is its present byte.
    std::int32_t freezeTurns = 0;
    std::int32_t soakTurns = 0;
    std::int32_t gasTurns = 0;
    std::int32_t rageTurns = 0;
    std::int32_t burnTurns = 0;
    std::uint8_t defend = 0;
};

// A fighter to come onto the grid: its object, tile, running number (from
// 1), slot and two flags.
struct AppearEntry {
    script::runtime::ScriptObject* object = nullptr;
    std::int32_t tileX = 0, tileY = 0;
    std::uint32_t number = 0;
    std::uint16_t slot = 0;
    std::uint8_t flags[2] = {1, 1};
};

inline constexpr std::size_t kFighterRoom = 49;
inline constexpr std::size_t kFighterCap = 32;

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
    // Receives each line as written, line feed included.
    using Sink = void (*)(std::string_view line);
    BattleLogWriter() = default;
    explicit BattleLogWriter(Sink sink) : sink_(sink) {}
    template <class... Parts>
    void line(const Parts&... parts) {
        const std::size_t start = text_.size();
        (append(parts), ...);
        text_ += '\n';
        if (sink_ != nullptr) sink_(std::string_view(text_).substr(start));
    }
    const std::string& text() const { return text_; }

private:
    Sink sink_ = nullptr;
    void append(std::string_view part);
    void append(const std::string& part) { append(std::string_view(part)); }
    void append(const char* part) { append(std::string_view(part)); }
    std::string text_;
};

// A kill asked of the battle's damage handling: the slot, the damage and the flag.
struct RecordedKill {
    std::uint16_t slot = 0;
    std::int32_t amount = 0;
    std::int32_t flag = 0;
    bool operator==(const RecordedKill&) const = default;
};

struct BattleVar {
    std::string name;
    script::ScriptValue value;  // a deep copy in the world's allocator
};

// One queued strike that goes off after a number of ticks; the list stands
// in descending order of `order_key`, the newest first among equal keys.
struct DelayedBlast {
    script::runtime::ScriptObject* source = nullptr;
    std::uint64_t order_key = 0;
    std::int32_t aim_x = 0, aim_y = 0;
    std::int32_t countdown = 0;
    std::uint16_t attacker = 0;
    std::uint16_t owner = 0;
    std::uint8_t credit = 0;  // bit 0: credit the owner
};

// The sound of the last push, played when its countdown runs out.
struct PendingBattleSound {
    std::string name;
    std::uint32_t countdown = 0;
    bool present = false;
};

// The fighter a strike is credited to while a delayed blast goes off.
struct CreditedFighter {
    std::uint16_t fighter = 0;
    std::uint8_t set = 0;
    std::uint8_t extra = 0;
};

// A battle tile a weapon is aimed at, with the zone's variant and the damage share.
struct AimTile {
    std::int32_t x = 0, y = 0;
    std::uint8_t variant = 0;   // 0..3
    std::uint8_t percent = 100; // 0..100
};

// The outcome of one strike roll.
struct StrikeRoll {
    std::int32_t damage = 0;
    std::int32_t chance = 0;
    bool missed = false;
    std::uint8_t flags = 0;
};

inline constexpr std::size_t kFlickerSide = 32;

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

    // --- built at level start ---
    std::vector<std::uint8_t> tileFlags;  // bit 0: blocked
    std::vector<float> reachMap;  // -1 where unreached
    std::vector<float> runnerReach;
    std::vector<std::uint8_t> blockedTiles;  // per tile, 1 blocked
    std::vector<std::uint8_t> gasTurns;
    std::vector<std::uint8_t> plannerTable;  // 1,024 bytes once built
    std::vector<AppearEntry> appearList;
    std::int32_t transformCountdown = 0, dialogCountdown = 0;
    std::uint8_t opening = 0;

    // What the battle and fighter natives read and set.
    std::uint8_t outcome = 0;  // 1 won, 0 lost
    std::uint8_t outcomeDeclared = 0;
    std::int32_t turn = 0;
    std::uint8_t busy = 0;
    std::uint8_t endTurnHold = 0;
    std::uint8_t pendingTurnEnd = 0;
    // Calls of the turn flow not built yet, kept in the order asked.
    std::vector<RecordedKill> recordedKills;
    std::vector<std::string> recordedTurnSwitches;  // the caller's name, empty for none
    std::vector<std::string> recordedWeaponAsks;  // the fighter's name

    // Ticks spent in the current phase; a won battle goes back once it reaches 241.
    std::uint32_t phase_ticks = 0;
    // What the camera reads of the turn flow: slots are battle indices, kNoSlot for none.
    static constexpr std::uint16_t kNoSlot = 0xFFFF;
    std::uint8_t begun = 0;
    std::uint32_t enemyTurnIndex = 0;  // the enemy turn's running index
    std::uint16_t actingEnemy = kNoSlot;
    std::uint16_t lastPlaced = kNoSlot;
    std::uint8_t fighterRemoved = 0;  // with the tile of the fighter taken off the grid
    std::int32_t removedTileX = 0, removedTileY = 0;
    std::uint8_t enemyPlanValid = 0;  // with the planning fighter and its aim tile
    std::uint16_t planFighter = kNoSlot;
    std::int32_t planTileX = 0, planTileY = 0;

    // What the world tick reads and plays of the battle.
    std::vector<DelayedBlast> delayed_blasts;
    PendingBattleSound pending_sound;
    std::vector<std::uint8_t> fireTurns;  // per tile, turns of fire left
    std::array<std::uint8_t, kFlickerSide * kFlickerSide> flicker_seeds{};
    CreditedFighter credited;
    std::vector<world::state::TextEffect> text_effects;

    BattleVar* findVar(std::string_view name);
};

// Where the log of a battle built from now on goes; none: such battles keep no log.
void setBattleLogSink(BattleLogWriter::Sink sink, bool open);
// Whether new battles keep a log, and its sink.
bool battleLogOpen();
BattleLogWriter::Sink battleLogSink();

// Frees every list the record owns: its fighters, the occupant grid and the
// battle variables.
void releaseBattleLists(BattleState& battle);

// Whether a and b are fighters standing on one tile or on side neighbours
// (diagonal neighbours are too far).
bool fightersAdjacent(const FighterSlot* slots, std::size_t count, const script::runtime::ScriptObject* a,
                      const script::runtime::ScriptObject* b);

}  // namespace halvren::battle::state
