#pragma once

// The enemy planner's buffers: kept in the battle record so that they live
// across its plans; only a new grid size makes them anew, and the battle's
// release frees them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace halvren::script::runtime {
struct ScriptObject;
}

namespace halvren::battle::state {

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

struct AiBuffers {
    std::uint64_t tiles = 0;  // the W x H they were made for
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

// Frees every buffer that holds memory; all are empty afterwards.
void freeAiBuffers(AiBuffers& buffers);

}  // namespace halvren::battle::state
