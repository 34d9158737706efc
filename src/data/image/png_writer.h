#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "data/image/rgba_image.h"

namespace halvren::data {

// Where encoded bytes go; the caller owns it (nothing is flushed or closed).
class ByteWriter {
public:
    virtual ~ByteWriter() = default;
    virtual Status write(std::string_view bytes) = 0;
};

class StringWriter final : public ByteWriter {
public:
    Status write(std::string_view bytes) override;
    std::string bytes;
};

// 8-bit RGBA pixels, rows top to bottom without padding.
struct PngPixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> rgba;  // width × height × 4 bytes
};

// Compression of the image stream; the defaults were picked by bench/png_encode.
struct PngCompression {
    int level = 1;
    int strategy = 0;  // a zlib strategy (Z_DEFAULT_STRATEGY = 0)
};

// Writes an unfiltered RGBA PNG with one IDAT chunk. A zero width or height
// is refused with EmptyImage (no decoder accepts such a file); pixels shorter
// than width × height × 4 give BadData.
Status encodePng(ByteWriter& writer, const PngPixels& image, PngCompression compression = {});

Status encodePng(ByteWriter& writer, const data::RgbaImage& image);

// Length, type, data and the CRC-32 of type and data.
Status writePngChunk(ByteWriter& writer, std::string_view type, std::string_view data);

// encodePng into a file written atomically (never a half-written PNG).
Status writePngFile(const std::string& path, const PngPixels& image);

}  // namespace halvren::data
