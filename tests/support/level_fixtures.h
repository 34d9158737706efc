#pragma once

#include "support/byte_writer.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/level/level_lights.h"

// Writers of Vardun's level files, byte for byte, for tests and the sample game.
namespace halvren::testing {

// --- walk maps ----------------------------------------------------------------

struct WalkCellSpec {
    std::uint8_t flags = 0;
    std::uint16_t value = 0;
};
// Width, height, then 3 bytes per cell; cells may be fewer or more than
// width * height to make broken files.
std::string walkMapBytes(std::uint32_t width, std::uint32_t height, const std::vector<WalkCellSpec>& cells);
// A width x height map whose every cell has the given flags.
std::string uniformWalkMap(std::uint32_t width, std::uint32_t height, std::uint8_t flags);
// A map drawn by rows: '.' walkable, '#' a wall, 'S' and 'D' walkable ends of
// a link, 'B' both ends; a digit is a walkable cell ten times that high.
std::string walkMapOfRows(const std::vector<std::string>& rows);

// --- text formats ---------------------------------------------------------------

struct AreaSpec {
    std::string name;
    std::vector<std::array<float, 3>> points;
    bool hasControlPoint = false;
    std::array<float, 2> controlPoint{};
};
std::string areasText(const std::vector<AreaSpec>& areas);

struct GridSpec {
    float centerX = 0, centerY = 0, centerZ = 0, rotation = 0, xSize = 32, ySize = 32;
    std::vector<std::string> rows;  // of '.' and 'O'; width is the first row's length
    std::vector<std::array<float, 3>> heights;
    bool writeHeights = false;
};
std::string gridText(const GridSpec& grid);

struct PathSpec {
    std::string name;
    std::array<float, 4> link{};
    std::vector<std::array<float, 4>> points;
};
std::string pathsText(const std::vector<PathSpec>& paths);

std::string lightsText(const data::LevelLighting& lights);

// "key value" lines of background.cfg.
std::string backgroundConfigText(const std::vector<std::pair<std::string, float>>& lines);

struct DialogueEntrySpec {
    std::string who;
    std::vector<std::string> textLines;
    bool hasCam = false;
    int cam[2] = {0, 0};
};
// One speaker line per change of speaker, a "-" separator between entries of
// the same speaker.
std::string dialogueText(const std::vector<DialogueEntrySpec>& entries);

struct PointSpec {
    std::string name;
    float x = 0, y = 0, angle = 0;
};
std::string pointsText(const std::vector<PointSpec>& points);

std::string variablesText(const std::vector<std::pair<std::string, std::string>>& pairs);

// --- models ---------------------------------------------------------------------

// One .msh chunk: size (with its 8-byte head), type, payload.
std::string mshChunk(std::uint32_t type, std::string_view payload);

struct MeshSpec {
    std::string name;
    std::vector<std::array<float, 5>> vertices;  // x, y, z, u, v
    std::vector<std::array<std::uint32_t, 2>> weightRanges;
    std::vector<std::pair<std::uint32_t, float>> weights;  // bone, percent
    std::vector<std::array<std::uint32_t, 3>> triangles;
    bool wideTriangles = false;  // chunk 15 instead of 6
    std::string textureName;     // a chunk 9 while this mesh is current, when not empty
};
struct ModelPointSpec {
    std::string name;
    std::array<float, 3> offset{};
    std::uint32_t bone = 0;
};
struct ModelSpec {
    std::string name;
    std::vector<std::array<float, 3>> bones;
    std::vector<MeshSpec> meshes;
    std::vector<ModelPointSpec> points;  // a chunk 13 after the meshes, when not empty
};
std::string mshBytes(const ModelSpec& model);

struct ClipSpec {
    std::string name;
    std::uint32_t firstFrame = 0, lastFrame = 0;
    float value = 0;
    std::vector<std::pair<std::string, float>> marks;
};
std::string aniBytes(const std::vector<ClipSpec>& clips);

// Frame count F, F * bones identity-like transforms, F * 6 values.
std::string bfrBytes(std::uint32_t frames, std::uint32_t bones);

std::string effectDescriptorText(const std::vector<std::string>& lines);

}  // namespace halvren::testing
