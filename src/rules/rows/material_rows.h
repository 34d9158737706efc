#pragma once

// Materials (animated colour, alpha and strength with a program and blend)
// and the post-processing chains of levels.

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

#include "rules/rows/extra_slots.h"
#include "rules/rows/row_spec.h"
#include "rules/rules.h"

namespace halvren::rules {

// One animated number, evaluated by the renderer for an age in ticks.
struct MaterialChannel {
    float v = 0;
    float rate = 0;
    float min = -std::numeric_limits<float>::infinity();
    float max = std::numeric_limits<float>::infinity();
    float wrap = 0;
    std::int32_t flipAt = 0;
    float killBelow = 0;
    bool hasKillBelow = false;
};

constexpr MaterialChannel materialChannelOf(float v) {
    MaterialChannel c;
    c.v = v;
    return c;
}

enum class MaterialProgram : std::uint8_t { none = 0, dissolve = 1, heat = 2, tint = 3 };
enum class MaterialBlend : std::uint8_t { add = 0, alpha = 1, screen = 2 };
enum class PostProgram : std::uint8_t { grade = 0, vignette = 1, scanlines = 2 };

struct MaterialRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::Material;
    std::string_view name;
    std::array<MaterialChannel, 3> rgb{materialChannelOf(1), materialChannelOf(1), materialChannelOf(1)};
    MaterialChannel alpha = materialChannelOf(1);
    MaterialChannel k{};
    MaterialProgram program = MaterialProgram::none;
    MaterialBlend blend = MaterialBlend::add;
    bool hasBlend = false;
};

struct PostStep {
    float k = 1;
    RowVec3 rgb{1, 1, 1};
    PostProgram program = PostProgram::grade;
};

struct PostChainRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::PostChain;
    std::string_view level;
    script::Span<PostStep> steps;
};

// Tag(v = ..., rate = ..., ...): 17 for no record, bounds open by default.
Result<MaterialChannel> readMaterialChannel(const ExprNode& node, RowError& code);
// A list of exactly three channels (14, 8).
Result<std::array<MaterialChannel, 3>> readMaterialRgb(const ExprNode& node, RowError& code);

// As source, the fields that differ from an empty channel.
void writeMaterialChannel(std::string& out, const MaterialChannel& channel);

// A channel, and a list of three, as field forms.
extern const FieldCodec materialChannelCodec;
extern const FieldCodec materialRgbCodec;

const RowWordTable& materialProgramWords();
const RowWordTable& materialBlendWords();
const RowWordTable& postProgramWords();



}  // namespace halvren::rules
