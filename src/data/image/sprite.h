#pragma once

// spr1 sprites: frames and their pictures.

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/image/rgba_image.h"

namespace halvren::data {

// One frame of an `spr1` sprite: a view into the sprite's bytes.
struct SpriteFrame {
    std::string_view data;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool raw = false;
};

// Splits a sprite into its frames without decoding them.
Result<std::vector<SpriteFrame>> parseSprite(std::string_view bytes);

// Decodes one frame into RGBA; transparent pixels stay (0, 0, 0, 0).
Result<RgbaImage> decodeSpriteFrame(const SpriteFrame& frame);

// Every frame of a sprite, in frame order.
Result<std::vector<RgbaImage>> decodeSprite(std::string_view bytes);

}  // namespace halvren::data
