#include "data/image/png_writer.h"

#include <libdeflate.h>

#include <cstring>
#include <limits>
#include <new>

#include "base/fs.h"

namespace halvren::data {

namespace {

constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
constexpr std::size_t chunkFrame = 12;  // length, type and CRC
constexpr std::size_t headerBytes = 13;
constexpr std::size_t zlibFrame = 2 + 4;  // header bytes and Adler-32

std::uint8_t* putBigEndian32(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
    return out + 4;
}

// Fills in the frame of a chunk whose data is already at `chunk + 8`.
std::uint8_t* frameChunk(std::uint8_t* chunk, const char* type, std::size_t length) {
    putBigEndian32(chunk, static_cast<std::uint32_t>(length));
    std::memcpy(chunk + 4, type, 4);
    const std::uint32_t crc = libdeflate_crc32(0, chunk + 4, 4 + length);
    return putBigEndian32(chunk + 8 + length, crc);
}

std::string_view bytesOf(const std::uint8_t* begin, const std::uint8_t* end) {
    return {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin)};
}

}  // namespace

Status StringWriter::write(std::string_view data) {
    bytes.append(data);
    return {};
}

Status writePngChunk(ByteWriter& writer, std::string_view type, std::string_view data) {
    if (data.size() > std::numeric_limits<std::uint32_t>::max() / 2) return Error::Overflow;
    std::uint8_t head[8];
    putBigEndian32(head, static_cast<std::uint32_t>(data.size()));
    std::memcpy(head + 4, type.data(), 4);
    std::uint32_t crc = libdeflate_crc32(0, head + 4, 4);
    crc = libdeflate_crc32(crc, data.data(), data.size());
    std::uint8_t tail[4];
    putBigEndian32(tail, crc);
    HV_TRY(writer.write(bytesOf(head, head + 8)));
    HV_TRY(writer.write(data));
    return writer.write(bytesOf(tail, tail + 4));
}

PngEncoder::PngEncoder(PngCompression compression) : compression_(compression) {}

PngEncoder::~PngEncoder() {
    if (compressor_) libdeflate_free_compressor(compressor_);
}

Status PngEncoder::prepare(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return Error::EmptyImage;
    // PNG sizes are at most 2^31 − 1; rows and totals are checked in 64 bits.
    if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return Error::Overflow;
    const std::uint64_t rowBytes = std::uint64_t{width} * 4 + 1;
    if (rowBytes > std::numeric_limits<std::uint64_t>::max() / height) return Error::Overflow;
    const std::uint64_t filteredBytes = rowBytes * height;
    if (filteredBytes > std::numeric_limits<std::uint32_t>::max() / 2) return Error::Overflow;
    if (!compressor_) {
        compressor_ = libdeflate_alloc_compressor(compression_.level);
        if (!compressor_) return compression_.level < 0 || compression_.level > 12 ? Error::BadArgs
                                                                                   : Error::OutOfMemory;
    }
    if (width == width_ && height == height_) return {};
    const std::size_t bound = libdeflate_deflate_compress_bound(compressor_, filteredBytes);
    const std::size_t fileBytes = signature.size() + chunkFrame + headerBytes + chunkFrame + zlibFrame + bound +
                                  chunkFrame;
    width_ = height_ = 0;
    filtered_.reset(new (std::nothrow) std::uint8_t[filteredBytes]);
    file_.reset(new (std::nothrow) std::uint8_t[fileBytes]);
    if (!filtered_ || !file_) {
        filtered_.reset();
        file_.reset();
        return Error::OutOfMemory;
    }
    filteredSize_ = static_cast<std::size_t>(filteredBytes);
    fileSize_ = fileBytes;
    const std::size_t stride = std::size_t{width} * 4 + 1;
    for (std::size_t at = 0; at < filteredSize_; at += stride) filtered_[at] = 0;
    width_ = width;
    height_ = height;
    return {};
}

std::uint8_t* PngEncoder::row(std::uint32_t y) {
    return filtered_.get() + std::size_t{y} * (std::size_t{width_} * 4 + 1) + 1;
}

Result<std::string_view> PngEncoder::finish() {
    if (width_ == 0) return Error::EmptyImage;
    std::uint8_t* out = file_.get();
    std::memcpy(out, signature.data(), signature.size());
    out += signature.size();

    std::uint8_t* header = out;
    std::uint8_t* data = putBigEndian32(putBigEndian32(header + 8, width_), height_);
    const std::uint8_t rest[5] = {8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, no filter, no interlace
    std::memcpy(data, rest, sizeof rest);
    out = frameChunk(header, "IHDR", headerBytes);

    // The zlib stream: fixed header bytes, raw deflate, big-endian Adler-32.
    std::uint8_t* idat = out;
    std::uint8_t* stream = idat + 8;
    stream[0] = 0x78;
    stream[1] = 0x9C;
    std::uint8_t* deflated = stream + 2;
    const std::size_t room = static_cast<std::size_t>(file_.get() + fileSize_ - deflated) - 4 - 4 - chunkFrame;
    const std::size_t size = libdeflate_deflate_compress(compressor_, filtered_.get(), filteredSize_, deflated, room);
    if (size == 0) return Error::Unexpected;  // the bound was sized for it
    putBigEndian32(deflated + size, libdeflate_adler32(1, filtered_.get(), filteredSize_));
    out = frameChunk(idat, "IDAT", 2 + size + 4);

    out = frameChunk(out, "IEND", 0);
    return bytesOf(file_.get(), out);
}

Result<std::string_view> PngEncoder::encode(const PngPixels& image) {
    HV_TRY(prepare(image.width, image.height));
    const std::size_t rowBytes = std::size_t{image.width} * 4;
    if (rowBytes * image.height > image.rgba.size()) return Error::BadData;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        std::memcpy(row(y), image.rgba.data() + y * rowBytes, rowBytes);
    }
    return finish();
}

Status encodePng(ByteWriter& writer, const PngPixels& image, PngCompression compression) {
    PngEncoder encoder(compression);
    HV_TRY_ASSIGN(std::string_view png, encoder.encode(image));
    // Chunk by chunk, as a writer of the file's parts would see them.
    const std::size_t idatLength = png.size() - signature.size() - 2 * chunkFrame - headerBytes - chunkFrame;
    const std::size_t headEnd = signature.size() + chunkFrame + headerBytes;
    HV_TRY(writer.write(png.substr(0, signature.size())));
    HV_TRY(writer.write(png.substr(signature.size(), headEnd - signature.size())));
    HV_TRY(writer.write(png.substr(headEnd, chunkFrame + idatLength)));
    return writer.write(png.substr(headEnd + chunkFrame + idatLength));
}

Status encodePng(ByteWriter& writer, const data::RgbaImage& image) {
    return encodePng(writer, PngPixels{image.width, image.height, image.pixels});
}

Status writePngFile(const std::string& path, const PngPixels& image, PngEncoder& encoder) {
    HV_TRY_ASSIGN(std::string_view png, encoder.encode(image));
    return fs::writeFileAtomic(path, png);
}

Status writePngFile(const std::string& path, const PngPixels& image) {
    PngEncoder encoder;
    return writePngFile(path, image, encoder);
}

}  // namespace halvren::data
