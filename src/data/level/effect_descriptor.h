#pragma once

// Effect descriptors: blend, texture and lifetime of an effect.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace halvren::data {

// The blend kind of an effect, the index into the scene's blend modes.
enum class EffectBlend : std::uint8_t { additive = 1, alpha = 2, none = 4 };

struct EffectDescriptor {
    std::vector<std::string> frames;  // in file order
    EffectBlend blend = EffectBlend::none;
};

// The frame lines up to the first empty line, and the last blend tag.
EffectDescriptor parseEffectDescriptor(std::string_view text);

// "effects/<name>/<name>.dsc", NoSpaceLeft beyond 256 bytes.
Result<std::string> effectDescriptorPath(std::string_view name);

}  // namespace halvren::data
