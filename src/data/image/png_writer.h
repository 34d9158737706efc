#pragma once

// Writes RGBA pixels as a PNG file.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "data/image/rgba_image.h"

struct libdeflate_compressor;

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

// Compression of the image stream: a deflate level from 0 (stored) to 12;
// the default was picked by bench/png_encode.
struct PngCompression {
    int level = 1;
};

// Encodes one frame after another into buffers kept from frame to frame: the
// filtered rows (their filter bytes written once per frame size) and the
// whole file. Not for use from two threads at once.
class PngEncoder {
public:
    explicit PngEncoder(PngCompression compression = {});
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // Sizes the buffers for a frame. A zero width or height is refused with
    // EmptyImage (no decoder accepts such a file); Overflow past PNG's limits.
    Status prepare(std::uint32_t width, std::uint32_t height);
    // Where row y's width × 4 pixel bytes go after prepare().
    std::uint8_t* row(std::uint32_t y);
    // The PNG of the prepared rows; valid until the next prepare().
    Result<std::string_view> finish();

    // prepare(), the rows copied in, finish(); pixels shorter than
    // width × height × 4 give BadData.
    Result<std::string_view> encode(const PngPixels& image);

private:
    PngCompression compression_;
    libdeflate_compressor* compressor_ = nullptr;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    // Left uninitialised: every byte is written before it is read.
    std::unique_ptr<std::uint8_t[]> filtered_;  // per row: filter byte 0, then the pixels
    std::size_t filteredSize_ = 0;
    std::unique_ptr<std::uint8_t[]> file_;  // the whole PNG, at most its bound
    std::size_t fileSize_ = 0;
};

// Writes an unfiltered RGBA PNG with one IDAT chunk, with the errors of
// PngEncoder::encode and those of the writer.
Status encodePng(ByteWriter& writer, const PngPixels& image, PngCompression compression = {});

Status encodePng(ByteWriter& writer, const data::RgbaImage& image);

// Length, type, data and the CRC-32 of type and data.
Status writePngChunk(ByteWriter& writer, std::string_view type, std::string_view data);

// The encoder's PNG into a file written atomically (never a half-written PNG).
Status writePngFile(const std::string& path, const PngPixels& image, PngEncoder& encoder);
Status writePngFile(const std::string& path, const PngPixels& image);

}  // namespace halvren::data
