#pragma once

// The record of a running battle: its fighters in battle order, the occupant
// grid, the battle variables and the battle log.

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/result.h"
#include "battle/state/ai_buffers.h"
#include "script/value.h"
#include "world/state/effects/text_effect.h"

namespace halvren::script::runtime {
struct ScriptObject;
}

namespace halvren::battle::state {

enum class BattlePhase : std::uint8_t { appear = 0, player = 1, enemy = 2, counter = 3, won = 4, lost = 5 };

// "appear", "player", "enemy", "counter", "won", "lost"; "?" past lost.
std::string_view phaseWord(BattlePhase phase);
// "hero", "enemy", "neutral", "civilian"; "?" past civilian.
std::string_view sideWord(std::uint8_t side);

enum FighterSide : std::uint8_t { kHeroSide = 0, kEnemySide = 1, kNeutralSide = 2, kCivilianSide = 3 };

struct SlotLink {
    std::uint16_t slot = 0xFFFF;
    std::uint8_t flags[2] = {0, 0};
};

// One kind of fighter this fighter has killed.
struct KillTallyEntry {
    std::string name;
    std::int32_t classic_id = 0;
    std::int32_t count = 0;
};

inline constexpr std::size_t kKillTallyRoom = 10;

struct FighterSlot {
    script::runtime::ScriptObject* weapon = nullptr;
    std::array<KillTallyEntry, kKillTallyRoom> kill_tally{};
    script::runtime::ScriptObject* object = nullptr;
    std::int32_t sleepTurns = 0;
    std::int32_t freezeTurns = 0;
    std::uint8_t footprint = 1;  // 1, 2 or 3 tiles a side
    std::int32_t battle_exp = 0;
    std::int32_t pending_exp = 0;
    std::int32_t turn_walk_range = 0;
    bool turn_walk_range_set = false;
    float walked = 0;
    std::int32_t soakTurns = 0;
    std::int32_t gasTurns = 0;
    std::int32_t rageTurns = 0;
    // The entry tile; appearLater is the entering flag.
    std::int32_t appearFirst = 0, appearSecond = 0;
    std::uint8_t appearLater = 0;
    std::int32_t tileX = 0;
    std::int32_t tileY = 0;
    std::int32_t burnTurns = 0;
    SlotLink lastAttacker;
    bool counter_pending = false;
    bool gone = false;
    bool done = false;
    std::uint8_t pair_counter = 0;
    bool bitten = false;
    bool cannot_walk = false;
    bool extra_action_used = false;
    std::uint8_t defend = 0;
    std::uint8_t movable = 0, explodable = 0;
    std::uint8_t side = kHeroSide;
    std::uint8_t kill_tally_count = 0;

    // Kept beside the record's fields for the runtime's events and the enlistment.
    bool dead = false;
    bool secondTurn = false;
    bool avenging = false;
    std::uint16_t avenges = 0xFFFF;  // battle index of the avenged fighter
    SlotLink target;
    std::uint8_t status = 0;  // bit 0 set: no stand angle at level start
    std::uint8_t joined = 0;  // 1 for an enlisted or spawned fighter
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

inline constexpr std::uint8_t kTileBlocked = 1;

// The battle's tiles row after row: a flags byte and an occupant per tile.
struct BattleGrid {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> flags;     // bit 0: blocked
    std::vector<std::uint16_t> cells;    // one fighter index per tile, kFreeTile when free
};

// Sets the n x n occupants whose top-left tile is (x, y); tiles outside the grid are skipped.
void fillGridCells(BattleGrid& grid, std::int64_t x, std::int64_t y, std::uint32_t n, std::uint16_t value);
// Frees the n x n square at (x, y), clipped to the grid.
void clearGridSquare(BattleGrid& grid, std::int64_t x, std::int64_t y, std::uint32_t n);
// The occupant of a tile; kFreeTile outside the grid.
std::uint16_t occupantAt(const BattleGrid& grid, std::int64_t x, std::int64_t y);


class BattleLogWriter;

// The writer's operation table. Its first entry writes out what the buffer
// holds, then as much of the piece as it can, and answers how many of the
// piece's bytes it took; taking none of a piece is a failed write.
struct BattleLogOps {
    Result<std::uint64_t> (*flushAndWrite)(BattleLogWriter& writer, std::string_view piece);
};

// Appends the buffer and the whole piece to the std::string the writer's
// context points to: the memory sink of tests and drivers.
extern const BattleLogOps kMemoryLogOps;

// Where a writer writes, and how much it buffers before it asks the operation.
struct BattleLogTarget {
    const BattleLogOps* ops = nullptr;  // none: a memory sink of the writer's own
    void* context = nullptr;
    std::uint64_t capacity = 4096;
};

// Lines of the battle log, written piece by piece into a fixed buffer; a
// line is never built first. Control bytes are written as \xNN, so a name
// taken from a script cannot forge a line. A failed write drops the rest of
// its line, unreported.
class BattleLogWriter {
public:
    // Over a memory sink of its own, read back through text().
    BattleLogWriter() : BattleLogWriter(BattleLogTarget{}) {}
    explicit BattleLogWriter(BattleLogTarget target);
    BattleLogWriter(BattleLogWriter&& other) noexcept;
    BattleLogWriter& operator=(BattleLogWriter&& other) noexcept;
    // What is still buffered is written out.
    ~BattleLogWriter();

    template <class... Parts>
    void line(const Parts&... parts) {
        if ((put(parts) && ...)) putPiece("\n");
    }
    // Writes out what the buffer holds; false when the operation failed.
    bool flush();
    // Everything written so far, buffered bytes included, for a writer over
    // its own memory sink; empty otherwise.
    std::string text() const;

    void* context() const { return context_; }
    std::string_view buffered() const { return {buffer_.get(), static_cast<std::size_t>(used_)}; }
    std::uint64_t capacity() const { return capacity_; }
    std::uint64_t used() const { return used_; }
    // For the operations, once they have written the buffer out.
    void emptyBuffer() { used_ = 0; }

private:
    // False once a write failed: the rest of the line is dropped.
    bool putPiece(std::string_view piece);
    bool putEscaped(std::string_view part);
    bool put(std::string_view part) { return putEscaped(part); }
    bool put(const std::string& part) { return putEscaped(part); }
    bool put(const char* part) { return putEscaped(part); }
    bool put(char part) { return putEscaped(std::string_view(&part, 1)); }
    bool putNumber(std::int64_t value);
    bool putNumber(std::uint64_t value);
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
    bool put(T value) {
        if constexpr (std::is_signed_v<T>) return putNumber(static_cast<std::int64_t>(value));
        else return putNumber(static_cast<std::uint64_t>(value));
    }

    const BattleLogOps* ops_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::uint64_t capacity_ = 0;
    std::uint64_t used_ = 0;
    std::unique_ptr<std::string> own_;  // the memory sink of a writer without a target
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

// The outcome of one strike roll: the damage it carries and the final chance.
struct StrikeRoll {
    std::int32_t damage = 0;
    std::int32_t chance = 0;
    bool missed = false;
    bool lucky = false;
    bool enraged = false;
};

inline constexpr std::size_t kPlanPathRoom = 32;
inline constexpr std::int32_t kEmptyPlanScore = INT32_MIN;

// One fighter's turn as the AI planned it: the path from its own tile, the
// step it strikes from, the weapon, and the aim. The empty plan has no path
// and the lowest score.
struct AiPlan {
    std::uint64_t path_length = 0;  // the fighter's own tile first; at most kPlanPathRoom
    std::uint64_t strike_step = 0;
    bool has_strike = false;
    script::runtime::ScriptObject* weapon = nullptr;
    double foe_distance = 0.0;
    std::array<std::pair<std::int32_t, std::int32_t>, kPlanPathRoom> path{};
    AimTile aim{0, 0, 0, 0};
    std::int32_t score = kEmptyPlanScore;
};

inline constexpr std::size_t kFlickerSide = 32;
inline constexpr std::size_t kAimTileRoom = 512;

enum class BattleActionKind : std::uint8_t { none = 0, walk = 1, attack = 2, aftermath = 3, push = 4 };

struct AttackLift {
    std::string point;
    float height = -400.0f;
    std::int32_t tick = 0, drop_delay = 0;
    bool active = false;
};

struct AttackAim {
    std::int32_t x = 0, y = 0;
    std::uint8_t direction = 0, percent = 0;
};

// An attack's timeline, tick by tick.
struct AttackPayload {
    script::runtime::ScriptObject* weapon = nullptr;
    AttackLift lift;
    std::string follow_anim;
    AttackAim aim;
    std::int32_t hit_delay = 0;
    std::int32_t projectile_key = 0;
    std::int32_t tick = 0;
    std::int32_t after_delay = 0;
    std::int32_t second_delay = 0;
    std::int32_t second_launch = 0;
    bool second_launch_armed = false;
    std::int32_t second_projectile_key = 0;
    std::int32_t second_strike = 0;
    bool second_strike_armed = false;
    std::int32_t react_delay = 0, react_countdown = 0;
    bool react_armed = false;
    std::int32_t vanish_delay = 0, vanish_countdown = 0;
    bool vanish_armed = false;
    std::int32_t flash_tick = 0;
    bool flash_pending = false;
    StrikeRoll roll;
    std::uint16_t attacker = 0;
    std::uint16_t lift_target = 0;
    bool lift_target_set = false;
    bool launched = false, struck = false, hold = false, opening_pending = false;
};

struct PushPayload {
    std::string pushed_anim;
    std::string sound;
    std::int32_t x = 0, y = 0;
    std::uint32_t sound_delay = 0;
    std::uint16_t pusher = 0, pushed = 0;
    std::uint8_t stage = 0;  // 0 walking starts, 1 walking, 2 ending
    bool started = false;
};

// The action that is playing; the kind stands after the payload, and
// setAction to none or aftermath drops whatever payload was there.
struct BattleAction {
    std::uint16_t walker = 0;
    AttackPayload attack;
    PushPayload push;
    BattleActionKind kind = BattleActionKind::none;

    void set(BattleActionKind next) {
        if (next == BattleActionKind::none || next == BattleActionKind::aftermath) *this = BattleAction{};
        kind = next;
    }
};

struct SideChangePause {
    std::uint64_t next_fighter = 0;
    std::int32_t wait = 0;
    std::int32_t start_delay = 0;
    std::uint8_t side = 0;  // 0 the heroes' turn begins, 1 the enemies'
    bool devices_pass = false;
    bool active = false;
};

struct RunnerPause {
    std::int32_t countdown = 0;
    std::uint16_t fighter = 0;
    std::uint8_t stage = 0;
    bool active = false;
};

struct PendingBall {
    script::runtime::ScriptObject* weapon = nullptr;
    std::int32_t key = 0;
    std::int32_t x = 0, y = 0;
    std::uint8_t variant = 0, percent = 0;
    StrikeRoll roll;
    std::int32_t countdown = 0;
    std::uint32_t sequence = 0;
    std::uint16_t thrower = 0;
    bool handled = false;
};

struct PlacedDevice {
    script::runtime::ScriptObject* device = nullptr;
    std::int32_t x = 0, y = 0;
    std::uint32_t order_key = 0;
    std::uint16_t fighter = 0;
    bool bound = true;
    bool handled = false;
};

struct TileMarker {
    std::int32_t x = 0, y = 0;
    bool shown = false;
};

struct EnemyAttackMarker {
    std::int32_t x = 0, y = 0;
    std::uint16_t attacker = 0;
    bool shown = false;
};

struct FighterRef {
    std::uint16_t fighter = 0;
    bool set = false;
};

// The current fighter, with the per-selection control value that starts
// over at 0 whenever another fighter becomes current.
struct BattleSelection {
    std::uint16_t fighter = 0;
    bool set = false;
    std::int32_t control = 0;
};

// Makes the fighter current; the control value stays only when it already was.
inline void selectFighter(BattleSelection& selection, std::uint16_t fighter) {
    if (!selection.set || selection.fighter != fighter) selection.control = 0;
    selection.fighter = fighter;
    selection.set = true;
}

// A number not given to any battle record before in this run.
std::uint64_t nextBattleSerial();

// The fields stand in the record's order; the ones kept beside it for the
// natives and the runtime's hooks follow at the end.
struct BattleState {
    std::vector<DelayedBlast> delayed_blasts;
    std::optional<BattleLogWriter> log;  // none while the log is closed
    BattleGrid grid;
    std::vector<float> reachMap;  // -1 where unreached
    std::vector<std::uint8_t> fireTurns;  // per tile, turns of fire left
    std::vector<std::uint8_t> gasTurns;
    BattleAction action;
    std::uint64_t runner_position = 0;
    std::vector<PendingBall> pending_balls;
    std::vector<PlacedDevice> placed_devices;
    std::vector<std::uint8_t> plannerTable;  // 1,024 bytes once built
    PendingBattleSound pending_sound;
    script::runtime::ScriptObject* second_weapon = nullptr;
    SideChangePause side_pause;
    std::vector<PlacedDevice> decoys;
    std::vector<AimTile> current_plan_path;  // the copied plan's aim and path tiles
    AiPlan current_plan;  // the side runner's plan of its current fighter
    std::uint64_t aim_candidate_count = 0;
    std::vector<float> runnerReach;
    std::vector<FighterSlot> fighters;
    std::vector<world::state::TextEffect> text_effects;
    std::uint64_t runner_aim_count = 0;
    std::int32_t turn = 0;
    std::vector<AimTile> runner_aim_tiles;  // at most kAimTileRoom
    std::int32_t dialogCountdown = 0;
    TileMarker blast_marker;
    std::int32_t outcome_ticks = 0;
    std::vector<AimTile> aim_candidates;  // at most kAimTileRoom
    RunnerPause runner_pause;
    std::int32_t transformCountdown = 0;
    EnemyAttackMarker enemy_attack;
    std::int32_t device_counter = 0;
    FighterRef first_struck;
    CreditedFighter credited;
    BattleSelection selection;
    FighterRef appearing;
    BattlePhase phase = BattlePhase::appear;
    std::uint8_t staging = 0;  // the select mode
    std::uint8_t outcome = 0;  // the declared outcome: 1 won, 0 lost
    std::uint8_t outcomeDeclared = 0;
    std::uint8_t appear_dialog_running = 0;
    bool state_extension = false;
    std::uint8_t begun = 0;  // the enemies appeared
    bool exploding = false;
    bool endTurnRequest = false;
    bool switch_requested = false;
    bool automatic = false;
    bool leaves_pending = false;
    bool runner_aim_shown = false;
    bool aim_armed = false;
    std::uint8_t runner_stage = 0;

    // --- kept beside the record ---
    bool running = false;
    std::vector<BattleVar> vars;  // in insertion order
    std::vector<std::uint8_t> blockedTiles;  // per tile, 1 blocked
    std::vector<AppearEntry> appearList;
    std::uint8_t opening = 0;
    std::uint8_t endTurnHold = 0;
    std::uint8_t pendingTurnEnd = 0;
    // Ticks an aftermath or settle wait has stood; it lets go past 900.
    std::uint32_t wait_ticks = 0;
    // Ticks spent in the current phase; a won battle goes back once it reaches 241.
    std::uint32_t phase_ticks = 0;
    // What the camera reads of the turn flow: slots are battle indices, kNoSlot for none.
    static constexpr std::uint16_t kNoSlot = 0xFFFF;
    std::uint32_t enemyTurnIndex = 0;  // the enemy turn's running index
    std::uint16_t actingEnemy = kNoSlot;
    std::uint16_t lastPlaced = kNoSlot;
    std::uint8_t fighterRemoved = 0;  // with the tile of the fighter taken off the grid
    std::int32_t removedTileX = 0, removedTileY = 0;
    std::uint8_t enemyPlanValid = 0;  // with the planning fighter and its aim tile
    std::uint16_t planFighter = kNoSlot;
    std::int32_t planTileX = 0, planTileY = 0;
    std::array<std::uint8_t, kFlickerSide * kFlickerSide> flicker_seeds{};
    // The scripts' [x, y] list of every tile, made on the first ask from the
    // World's allocator (two values a tile, row after row); none before.
    const script::ScriptValue* tile_lists = nullptr;
    // The enemy planner's, sized for the grid on its first plan.
    AiBuffers ai_buffers;
    bool ai_opponent_room_warned = false;  // beyond 32 opponents, said once a battle
    // Different for every battle record made in the run (see nextBattleSerial).
    std::uint64_t serial = nextBattleSerial();

    BattleVar* findVar(std::string_view name);
    // The battle is busy while an action (a walk, an attack, a push) plays.
    bool busy() const { return action.kind != BattleActionKind::none; }
};

// Where the log of a battle built from now on goes; closed: such battles keep no log.
void setBattleLogSink(BattleLogTarget target, bool open);
// Whether new battles keep a log, and where it goes.
bool battleLogOpen();
BattleLogTarget battleLogSink();

// Frees every list the record owns.
void releaseBattleLists(BattleState& battle);

// Whether a and b are fighters standing on one tile or on side neighbours
// (diagonal neighbours are too far).
bool fightersAdjacent(const FighterSlot* slots, std::size_t count, const script::runtime::ScriptObject* a,
                      const script::runtime::ScriptObject* b);

}  // namespace halvren::battle::state
