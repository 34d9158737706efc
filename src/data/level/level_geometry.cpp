/*
 * Turns a level's walk, grid, area and path files into one LevelGeometry. readLevelGeometry hands
 * buildLevelGeometry a reader over the asset roots; that function asks for the files one by one
 * and passes the bytes of those that exist to their parsers, so the parsers themselves touch no
 * disk. The walk maps are binary and must have an exact size; the other three are key lines read
 * in a fixed order through one LineReader per file. Counts and dimensions are bounded before
 * memory is taken for them.
 */
#include "data/level/level_geometry.h"

#include <cmath>

#include "base/fs.h"
#include "base/log.h"
#include "base/text.h"
#include "data/level/level_text.h"
#include "data/little_endian.h"

namespace halvren::data {

// The bytes are two 32-bit sizes and then 3 bytes per cell, so a 2 by 3 map takes 8 + 18 = 26
// bytes. A width or height of 0 needs an empty payload and gives a present map without cells.
Result<WalkMap> parseWalkMap(std::string_view bytes) {
    if (bytes.size() < 8) return Error::Truncated;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    WalkMap map;
    map.width = readU32(p);
    map.height = readU32(p + 4);
    // Both factors are below 2^32, so the product fits 64 bits; 3n may not.
    std::uint64_t n = static_cast<std::uint64_t>(map.width) * map.height;
    std::uint64_t payload = bytes.size() - 8;
    // The route search keeps two entries per cell; no level needs more.
    if (n > kMaxWalkCells) return Error::FileTooBig;
    // The division guards the product against overflow, and the product then catches leftover
    // bytes. With 19 payload bytes, n = 6 passes 19 / 3 = 6, but 18 is not 19.
    if (n > payload / 3 || n * 3 != payload) return Error::Truncated;
    map.cells.resize(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < map.cells.size(); ++i) {
        const unsigned char* cell = p + 8 + 3 * i;
        // In the file the flags byte comes before the 16-bit value, the reverse of the member
        // order in WalkCell.
        map.cells[i].flags = cell[0];
        map.cells[i].value = readU16(cell + 1);
    }
    map.present = true;
    return map;
}

Result<std::vector<LevelArea>> parseAreasFile(std::string_view text) {
    LineReader reader(text);
    HV_TRY_ASSIGN(std::uint32_t count, readKeyedCount(reader, "areaCnt="));
    std::vector<LevelArea> areas;
    areas.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        LevelArea area;
        HV_TRY_ASSIGN(std::string_view name, readKeyedText(reader, "areaName:"));
        area.name = std::string(name);
        HV_TRY_ASSIGN(std::uint32_t points, readKeyedCount(reader, "pointCnt="));
        // The control point falls back to points[0] below, so an area needs at least one point.
        if (points == 0) return Error::BadSyntax;
        area.points.reserve(points);
        for (std::uint32_t k = 0; k < points; ++k) {
            auto line = reader.nextNonEmptyLine();
            if (!line) return Error::BadSyntax;
            std::array<float, 3> point{};
            HV_TRY(parseNumberList(*line, ",", point.data(), point.size()));
            area.points.push_back(point);
        }
        area.controlPoint = {area.points[0][0], area.points[0][1]};
        // Only a peek, since this may already be the next area's areaName: line, which the next
        // round has to read.
        auto next = reader.peekNonEmptyLine();
        if (next && text::startsWith(*next, "controlPoint:")) {
            HV_TRY_ASSIGN(std::string_view value, readKeyedText(reader, "controlPoint:"));
            std::vector<std::string_view> tokens = splitAtRuns(value, ",");
            if (tokens.size() < 2 || tokens.size() > 3) return Error::BadSyntax;
            for (std::size_t t = 0; t < tokens.size(); ++t) {
                HV_TRY_ASSIGN(float v, parseLevelFloat(text::trim(tokens[t], " \t")));
                // A third number has to parse but is not kept: "10, 20, 5" gives 10 and 20.
                if (t < 2) area.controlPoint[t] = v;
            }
        }
        areas.push_back(std::move(area));
    }
    return areas;
}

namespace {

// The cast drops the fraction, so 3.9 becomes 3 and -3.9 becomes -3. Casting a NaN, an infinity or
// a value too large for the integer is undefined in C++, so those are refused first.
Result<std::int32_t> truncateHeight(float v) {
    if (!std::isfinite(v) || std::fabs(v) >= 2147483648.0f) return Error::BadSyntax;
    return static_cast<std::int32_t>(v);
}

}  // namespace

Result<GridMap> parseGridFile(std::string_view text) {
    LineReader reader(text);
    GridMap grid;
    HV_TRY_ASSIGN(grid.centerX, readKeyedFloat(reader, "centerX="));
    HV_TRY_ASSIGN(grid.centerY, readKeyedFloat(reader, "centerY="));
    HV_TRY_ASSIGN(grid.centerZ, readKeyedFloat(reader, "centerZ="));
    HV_TRY_ASSIGN(grid.rotation, readKeyedFloat(reader, "rotation="));
    HV_TRY_ASSIGN(grid.xSize, readKeyedFloat(reader, "xSize="));
    HV_TRY_ASSIGN(grid.ySize, readKeyedFloat(reader, "ySize="));
    HV_TRY_ASSIGN(grid.width, readKeyedUInt(reader, "width="));
    HV_TRY_ASSIGN(grid.height, readKeyedUInt(reader, "height="));
    // With both sides at most 255, the reserve below asks for no more than 65025 cells.
    if (grid.width >= 256 || grid.height >= 256) return Error::BadSyntax;
    grid.cells.reserve(static_cast<std::size_t>(grid.width) * grid.height);
    for (std::uint32_t y = 0; y < grid.height; ++y) {
        auto row = reader.nextNonEmptyLine();
        // nextNonEmptyLine does not return empty lines, so a width of 0 gets through only together
        // with a height of 0.
        if (!row || row->size() != grid.width) return Error::BadSyntax;
        for (char c : *row) {
            if (c == '.') grid.cells.push_back(0);
            else if (c == 'O') grid.cells.push_back(1);
            else return Error::BadSyntax;
        }
    }
    // The height block is optional; without it grid.heights stays empty and the grid still counts
    // as present.
    auto next = reader.peekNonEmptyLine();
    if (next && text::startsWith(*next, "heightCnt=")) {
        HV_TRY_ASSIGN(std::uint32_t count, readKeyedCount(reader, "heightCnt="));
        grid.heights.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            auto line = reader.nextNonEmptyLine();
            if (!line) return Error::BadSyntax;
            float v[3];
            HV_TRY(parseNumberList(*line, " \t", v, 3));
            GridHeight h;
            HV_TRY_ASSIGN(h.a, truncateHeight(v[0]));
            HV_TRY_ASSIGN(h.b, truncateHeight(v[1]));
            HV_TRY_ASSIGN(h.c, truncateHeight(v[2]));
            grid.heights.push_back(h);
        }
    }
    grid.present = true;
    return grid;
}

Result<std::vector<LevelPath>> parsePathsFile(std::string_view text) {
    LineReader reader(text);
    HV_TRY_ASSIGN(std::uint32_t count, readKeyedCount(reader, "pathCnt="));
    std::vector<LevelPath> paths;
    paths.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        LevelPath path;
        HV_TRY_ASSIGN(std::string_view name, readKeyedText(reader, "pathName:"));
        path.name = std::string(name);
        HV_TRY_ASSIGN(std::string_view link, readKeyedText(reader, "link:"));
        // The letters s, x, d and y separate as well as blank and comma, so "sx1,sy2 dx3,dy4" is
        // cut into 1, 2, 3 and 4.
        HV_TRY(parseNumberList(link, " ,sxdy", path.link.data(), path.link.size()));
        HV_TRY_ASSIGN(std::uint32_t points, readKeyedCount(reader, "pointCnt="));
        path.points.reserve(points);
        for (std::uint32_t k = 0; k < points; ++k) {
            auto line = reader.nextNonEmptyLine();
            if (!line) return Error::BadSyntax;
            float v[4];
            HV_TRY(parseNumberList(*line, ",", v, 4));
            // The braces fill LevelPathPoint in member order, so the third number is the angle and
            // the fourth is z. Reordering the members would mix them up without a compile error.
            path.points.push_back({v[0], v[1], v[2], v[3]});
        }
        paths.push_back(std::move(path));
    }
    return paths;
}

Result<LevelGeometry> buildLevelGeometry(std::string_view levelName, const LevelFileReader& readFile) {
    LevelGeometry geometry;

    // An absent file is no error: the optional is empty and that part keeps its defaults. A failed
    // read, or text the parser refuses, ends the whole build.
    HV_TRY_ASSIGN(std::optional<std::string> areas, readFile("areas.ar"));
    if (areas) {
        HV_TRY_ASSIGN(geometry.areas, parseAreasFile(*areas));
    }

    HV_TRY_ASSIGN(std::optional<std::string> grid, readFile("grid.cm"));
    if (grid) {
        HV_TRY_ASSIGN(geometry.grid, parseGridFile(*grid));
    }

    HV_TRY_ASSIGN(std::optional<std::string> walk, readFile("walk.wm"));
    if (walk) {
        HV_TRY_ASSIGN(geometry.walkMap, parseWalkMap(*walk));
    }

    HV_TRY_ASSIGN(std::optional<std::string> walk2, readFile("walk2.wm2"));
    if (walk2) {
        auto map = parseWalkMap(*walk2);
        // Only the parse is forgiven; a read error for this file has already returned above.
        if (map) geometry.walkMap2 = std::move(*map);
        else logWarningf(levelName, ".wm2: ", errorName(map.error()));
    }

    HV_TRY_ASSIGN(std::optional<std::string> paths, readFile("paths.ap"));
    if (paths) {
        auto parsed = parsePathsFile(*paths);
        if (parsed) geometry.paths = std::move(*parsed);
        else logWarningf(levelName, ".ap: ", errorName(parsed.error()));
    }
    return geometry;
}

Result<std::optional<std::string>> readLevelFile(AssetRoots& roots, std::string_view level, std::string_view fileName) {
    std::string path = text::cat("levels/", level, "/", fileName);
    // The fixed parts take 8 bytes, which leaves 248 for the level and file names together.
    if (path.size() > 256) return fs::pathTooLong(path);
    auto bytes = readAsset(roots, path);
    if (!bytes) {
        // A missing file becomes a success without a value, which buildLevelGeometry takes as
        // absent; other errors go on to the caller.
        if (bytes.error() == Error::NotFound) return std::optional<std::string>{};
        return bytes.error();
    }
    return std::optional<std::string>{std::move(bytes).value()};
}

Result<LevelGeometry> readLevelGeometry(AssetRoots& roots, std::string_view level) {
    // The lambda holds roots and level by reference, which works because buildLevelGeometry calls
    // it only while it runs and keeps no copy.
    return buildLevelGeometry(level, [&](std::string_view fileName) { return readLevelFile(roots, level, fileName); });
}

}  // namespace halvren::data
