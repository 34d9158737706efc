#pragma once

// Models: meshes with bone weights, animation clips, named points and textures.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

// Vardun's skinned models: <name>.msh, <name>.ani and <name>.bfr.
namespace halvren::data {

struct ModelVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f, u = 0.0f, v = 0.0f;
};

struct ModelWeightRange {
    std::uint32_t first = 0, last = 0;
};

struct ModelWeight {
    std::uint32_t bone = 0;
    float weight = 0.0f;  // a fraction: the file's percent * 0.01
};

struct ModelMesh {
    std::string name;
    std::vector<ModelVertex> vertices;
    std::vector<ModelWeightRange> weightRanges;
    std::vector<ModelWeight> weights;
    std::vector<std::array<std::uint32_t, 3>> triangles;
    std::string textureName;
};

struct ModelPoint {
    std::string name;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    std::array<float, 3> extra{};
    std::uint32_t bone = 0;
};

struct ModelClipMark {
    std::string name;
    float value = 0.0f;
    std::uint8_t flag = 0;
};

struct ModelClip {
    std::string name;
    std::uint32_t firstFrame = 0, lastFrame = 0;
    float value = 0.0f;
    std::vector<ModelClipMark> marks;
};

struct Model {
    std::string name;
    std::vector<std::array<float, 3>> bones;
    std::string textureName;
    std::string secondName;
    std::vector<ModelPoint> points;
    std::vector<ModelMesh> meshes;
    std::array<float, 3> offset{};      // added after the base rotation
    std::array<float, 3> baseAngles{};  // radians: the base rotation's three angles
    float size = 0.0f;                  // world units per model unit; not above 0 means 24
    std::vector<ModelClip> clips;
    std::vector<std::array<float, 12>> boneTransforms;  // frame by frame, bone by bone
    std::vector<std::array<float, 6>> frameValues;
    std::uint32_t frameCount = 0;
    std::uint32_t boneCount = 0;
    bool has2sFile = false;  // the model's double-sided byte
    // Derived once after loading, by the scene's model cache:
    std::vector<std::vector<std::uint32_t>> weldMaps;  // per mesh and vertex: the first vertex at its position
    float lowestY = std::numeric_limits<float>::infinity();
    float highestY = -std::numeric_limits<float>::infinity();
    std::array<float, 9> baseRotation{1, 0, 0, 0, 1, 0, 0, 0, 1};  // row by row
};

// The mesh chunks: BadChunk or Truncated for a damaged file.
Status parseModelMesh(std::string_view bytes, Model& model);
// The clips: Truncated when a clip or mark runs past the end.
Status parseModelClips(std::string_view bytes, Model& model);
// The bone transforms for the model's bone count: Truncated or AnimOutOfRange.
Status parseModelFrames(std::string_view bytes, Model& model);

// AnimOutOfRange unless every clip lies within the frames.
Status checkModelClips(const Model& model);

// All three files, checked against each other.
Result<Model> buildModel(std::string_view msh, std::string_view ani, std::string_view bfr, bool has2sFile);

// The named point (ASCII case-insensitive) at the frame, in model space:
// base + its offset + its bone's rest position, through the bone's 3 x 4
// transform of that frame (column-major, translation last; the frame held
// below the frame count). None without such a point, bone or transform.
std::optional<std::array<float, 3>> modelPointNamed(const Model& model, std::uint32_t frame, std::string_view name,
                                                    std::array<float, 3> base = {});

// "models/<name><extension>", NoSpaceLeft beyond 256 bytes.
Result<std::string> modelAssetPath(std::string_view name, std::string_view extension);

}  // namespace halvren::data
