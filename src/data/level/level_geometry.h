#pragma once

// A level's walk maps and battle grid.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/archive/asset_roots.h"

// Where actors can stand and go in a level: walk maps, battle grid, areas, paths.
namespace halvren::data {

struct WalkCell {
    std::uint16_t value = 0;
    std::uint8_t flags = 0;  // bit 0 walkable, bits 1 and 2 the ends of a link
};

struct WalkMap {
    std::vector<WalkCell> cells;  // row-major, (x, y) at y * width + x
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool present = false;
};

struct GridHeight {
    std::int32_t a = 0, b = 0, c = 0;
};

struct GridMap {
    std::vector<std::uint8_t> cells;  // width * height, 0 free, 1 blocked
    std::vector<GridHeight> heights;
    float centerX = 0.0f, centerY = 0.0f, centerZ = 0.0f;
    float rotation = 0.0f;
    float xSize = 0.0f, ySize = 0.0f;
    std::uint32_t width = 0, height = 0;
    bool present = false;
};

struct LevelArea {
    std::string name;
    std::vector<std::array<float, 3>> points;
    std::array<float, 2> controlPoint{};
};

struct LevelPathPoint {
    float x = 0.0f, y = 0.0f, angle = 0.0f, z = 0.0f;
};

struct LevelPath {
    std::string name;
    std::vector<LevelPathPoint> points;
    std::array<float, 4> link{};  // source cell x, y, destination cell x, y
};

struct LevelGeometry {
    WalkMap walkMap;
    WalkMap walkMap2;
    GridMap grid;
    std::vector<LevelArea> areas;
    std::vector<LevelPath> paths;
};

inline constexpr std::uint64_t kMaxWalkCells = std::uint64_t{1} << 24;
// Truncated unless the size is exactly 8 + 3 * width * height; FileTooBig
// past kMaxWalkCells cells.
Result<WalkMap> parseWalkMap(std::string_view bytes);
Result<std::vector<LevelArea>> parseAreasFile(std::string_view text);
Result<GridMap> parseGridFile(std::string_view text);
Result<std::vector<LevelPath>> parsePathsFile(std::string_view text);

// Reads a level file by name: its bytes, none when absent, or a read error.
using LevelFileReader = std::function<Result<std::optional<std::string>>(std::string_view fileName)>;

// Reads areas.ar, grid.cm, walk.wm, walk2.wm2 and paths.ap in that order. A
// broken walk2.wm2 or paths.ap is a warning and leaves that part empty.
Result<LevelGeometry> buildLevelGeometry(std::string_view levelName, const LevelFileReader& readFile);

// "levels/<level>/<file>" through the roots: its bytes, none when no root
// holds it, or the read's error; NoSpaceLeft beyond 256 bytes.
Result<std::optional<std::string>> readLevelFile(AssetRoots& roots, std::string_view level, std::string_view fileName);

// buildLevelGeometry over the level's files in the roots.
Result<LevelGeometry> readLevelGeometry(AssetRoots& roots, std::string_view level);

}  // namespace halvren::data
