#pragma once

// The enemy planner's buffers, sized for the battle's grid and kept across
// its plans; only a new grid size or another battle makes them anew.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace halvren::script::runtime {
struct ScriptObject;
}

namespace halvren::combat::ai {

// One entry of the breadth-first path search's queue.
struct PathQueueEntry {
    std::int32_t x = 0, y = 0;
    float distance = 0.0f;
};

// A strike from one tile: a cell of the option cache, or the best strike
// along the move search's current path (with the path step it is made from).
struct StrikeOption {
    std::uint64_t strike_step = 0;
    script::runtime::ScriptObject* weapon = nullptr;  // none: no strike
    std::int32_t score = 0;
    std::int32_t aim_x = 0, aim_y = 0;
    std::uint8_t hit = 0, pct = 0;
    bool computed = false;  // cache cells only
};

// A state the pruned move search entered at a tile.
struct SearchMark {
    float budget = 0.0f;
    std::int32_t score = 0;
    std::uint8_t depth = 0;
    bool armed = false;  // its path option holds a weapon
};

// Distance caches: 0-31 one per opponent, then the guard point, four decoys
// and the `near` fighter.
inline constexpr std::size_t kOpponentRoom = 32;
inline constexpr std::size_t kGuardCache = 32;
inline constexpr std::size_t kDecoyCache = 33;
inline constexpr std::size_t kDecoyRoom = 4;
inline constexpr std::size_t kNearCache = 37;
inline constexpr std::size_t kDistanceCaches = 38;
inline constexpr std::size_t kSearchMarksPerTile = 8;

inline constexpr std::size_t kPlanPathRoom = 32;

struct AiBuffers {
    const void* battle = nullptr;  // the battle they serve
    std::uint64_t tiles = 0;       // the W x H they were made for
    bool warned_opponent_room = false;  // beyond 32 opponents, said once a battle
    std::vector<std::uint16_t> threat_map;
    std::vector<float> distances;  // kDistanceCaches x tiles
    std::vector<std::uint8_t> done;
    std::vector<PathQueueEntry> queue;  // tiles x 8 + 1
    std::vector<std::uint16_t> scratch;
    std::vector<float> reach;
    std::vector<StrikeOption> options;
    std::vector<SearchMark> marks;  // kSearchMarksPerTile per tile
    std::vector<std::uint8_t> mark_counts;
};

// Frees every buffer; all are empty afterwards.
void freeAiBuffers(AiBuffers& buffers);
// The planner's buffers, for one battle at a time: another battle's frees them first.
AiBuffers& aiBuffersFor(const void* battle);

}  // namespace halvren::combat::ai
