#include "battle/controls/walk_search.h"

#include <array>

namespace halvren::battle {

namespace {

constexpr float kStraightCost = 1.0f;
constexpr float kDiagonalCost = 1.51f;
constexpr std::array<std::array<std::int32_t, 2>, 8> kSteps{{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};

// A budget and depth a tile was searched with; a later visit with no more
// budget at no less depth can find nothing better and is skipped.
struct Searched {
    float budget;
    std::uint32_t depth;
};
// A few of them per tile; one that finds no room is not kept, which only
// searches again what a kept one would have skipped.
inline constexpr std::size_t kKeptPerTile = 4;
struct TileMemo {
    std::array<Searched, kKeptPerTile> kept;
    std::uint8_t count = 0;
};

class Search {
public:
    Search(const state::BattleGrid& grid, PathTile to, bool pruned, WalkSearchResult& out)
        : grid_(grid), to_(to), pruned_(pruned), out_(out), visited_(std::size_t{grid.width} * grid.height, 0) {
        if (pruned_) memo_.resize(visited_.size());
    }

    void visit(std::int32_t x, std::int32_t y, std::uint32_t depth, float budget) {
        if (budget < 0.0f || budget <= out_.budgetLeft || depth >= kWalkPathRoom) return;
        const std::size_t at = std::size_t(y) * grid_.width + std::size_t(x);
        if (pruned_ && !remember(at, budget, depth)) return;
        ++out_.nodes;
        visited_[at] = 1;
        path_[depth] = {x, y};
        if (x == to_.x && y == to_.y) {
            out_.path.assign(path_.begin(), path_.begin() + depth + 1);
            out_.budgetLeft = budget;
        } else {
            for (const auto& step : kSteps) {
                const std::int32_t nx = x + step[0], ny = y + step[1];
                if (nx < 0 || ny < 0 || std::uint32_t(nx) >= grid_.width || std::uint32_t(ny) >= grid_.height) continue;
                const std::size_t next = std::size_t(ny) * grid_.width + std::size_t(nx);
                if ((grid_.flags[next] & state::kTileBlocked) != 0 || visited_[next] != 0 ||
                    grid_.cells[next] != state::kFreeTile)
                    continue;
                const bool diagonal = step[0] != 0 && step[1] != 0;
                visit(nx, ny, depth + 1, budget - (diagonal ? kDiagonalCost : kStraightCost));
            }
        }
        visited_[at] = 0;
    }

private:
    // False when an earlier search of the tile dominates this one; else it
    // is kept, and the entries it dominates go.
    bool remember(std::size_t at, float budget, std::uint32_t depth) {
        TileMemo& memo = memo_[at];
        for (std::uint8_t i = 0; i < memo.count; ++i)
            if (memo.kept[i].budget >= budget && memo.kept[i].depth <= depth) return false;
        std::uint8_t left = 0;
        for (std::uint8_t i = 0; i < memo.count; ++i)
            if (!(memo.kept[i].budget <= budget && memo.kept[i].depth >= depth)) memo.kept[left++] = memo.kept[i];
        memo.count = left;
        if (memo.count < kKeptPerTile) memo.kept[memo.count++] = {budget, depth};
        return true;
    }

    const state::BattleGrid& grid_;
    PathTile to_;
    bool pruned_;
    WalkSearchResult& out_;
    std::vector<std::uint8_t> visited_;
    std::vector<TileMemo> memo_;
    std::array<PathTile, kWalkPathRoom> path_{};
};

}  // namespace

WalkSearchResult searchWalkPath(const state::BattleGrid& grid, PathTile from, PathTile to, float budget, bool pruned) {
    WalkSearchResult result;
    const std::size_t tiles = std::size_t{grid.width} * grid.height;
    if (grid.flags.size() < tiles || grid.cells.size() < tiles) return result;
    if (from.x < 0 || from.y < 0 || std::uint32_t(from.x) >= grid.width || std::uint32_t(from.y) >= grid.height) return result;
    Search search(grid, to, pruned, result);
    search.visit(from.x, from.y, 0, budget);
    return result;
}

}  // namespace halvren::battle
