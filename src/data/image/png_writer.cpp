/*
 * Encodes RGBA pixels as a PNG in memory and hands it to a ByteWriter piece by piece: signature,
 * IHDR, one IDAT and IEND. Size checks come before the first write, so an image they refuse
 * produces no output, while a later failure leaves the earlier pieces written. The compressed
 * stream is gathered whole because a chunk's length precedes its data.
 */
#include "data/image/png_writer.h"

#include <zlib.h>

#include <array>
#include <limits>

#include "base/fs.h"

namespace halvren::data {

namespace {

// Most significant byte first, as PNG and the Adler-32 trailer need: 0x00000102 becomes 00 00 01
// 02.
void appendBigEndian32(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value >> 24));
    out.push_back(static_cast<char>(value >> 16));
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value));
}

// Feeds `input` to the deflate stream, appending what comes out to `out`.
Status deflateInto(z_stream& stream, std::string& out, const std::uint8_t* input, std::size_t size, int flush) {
    // zlib declares next_in without const by default, but deflate only reads from it.
    stream.next_in = const_cast<Bytef*>(input);
    stream.avail_in = static_cast<uInt>(size);
    std::array<Bytef, 64 * 1024> chunk;
    for (;;) {
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        int rc = deflate(&stream, flush);
        // Other codes are not failures here: Z_BUF_ERROR only says that a call had nothing left to
        // do, which can happen after output exactly filled the chunk.
        if (rc == Z_STREAM_ERROR) return Error::Unexpected;
        out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - stream.avail_out);
        if (flush == Z_FINISH) {
            if (rc == Z_STREAM_END) return {};
        } else if (stream.avail_in == 0 && stream.avail_out != 0) {
            return {};
        }
    }
}

// Releases zlib's state on every way out of encodePng, including errors and exceptions. The flag
// is set only after a successful init, so deflateEnd never sees a stream that was not set up.
class ZStream {
public:
    ~ZStream() {
        if (open) deflateEnd(&stream);
    }
    z_stream stream{};
    bool open = false;
};

}  // namespace

Status StringWriter::write(std::string_view data) {
    bytes.append(data);
    return {};
}

Status writePngChunk(ByteWriter& writer, std::string_view type, std::string_view data) {
    // Half the 32-bit maximum is 2147483647, the longest chunk PNG allows.
    if (data.size() > std::numeric_limits<std::uint32_t>::max() / 2) return Error::Overflow;
    std::string head;
    appendBigEndian32(head, static_cast<std::uint32_t>(data.size()));
    head.append(type);
    // The CRC starts at the type; the length field before it is not covered.
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(type.data()), static_cast<uInt>(type.size()));
    // zlib answers 0 for a null buffer, so empty data must not be fed.
    if (!data.empty()) crc = crc32_z(crc, reinterpret_cast<const Bytef*>(data.data()), data.size());
    std::string tail;
    appendBigEndian32(tail, static_cast<std::uint32_t>(crc));
    HV_TRY(writer.write(head));
    HV_TRY(writer.write(data));
    return writer.write(tail);
}

Status encodePng(ByteWriter& writer, const PngPixels& image, PngCompression compression) {
    if (image.width == 0 || image.height == 0) return Error::EmptyImage;
    // PNG sizes are at most 2^31 − 1; rows and totals are checked in 64 bits.
    if (image.width > 0x7FFFFFFFu || image.height > 0x7FFFFFFFu) return Error::Overflow;
    const std::uint64_t rowBytes = std::uint64_t{image.width} * 4;
    // Dividing instead of multiplying keeps the check itself from overflowing.
    if (rowBytes > std::numeric_limits<std::uint64_t>::max() / image.height) return Error::Overflow;
    const std::uint64_t pixelBytes = rowBytes * image.height;
    if (pixelBytes > image.rgba.size()) return Error::BadData;
    // deflateInto narrows a row's size to uInt, so a longer row would be cut short.
    if (rowBytes > std::numeric_limits<uInt>::max()) return Error::Overflow;

    static constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
    HV_TRY(writer.write(signature));

    std::string header;
    appendBigEndian32(header, image.width);
    appendBigEndian32(header, image.height);
    // Bit depth 8, colour type 6 (RGBA), then the standard compression and filter methods and no
    // interlacing.
    header.append({'\x08', '\x06', '\x00', '\x00', '\x00'});
    HV_TRY(writePngChunk(writer, "IHDR", header));

    std::string idat;
    try {
        idat.reserve(64 * 1024);
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    ZStream z;
    // Raw deflate: the zlib header and the Adler-32 are written here, so the
    // header is always 0x78 0x9C whatever the level.
    if (deflateInit2(&z.stream, compression.level, Z_DEFLATED, -15, 8, compression.strategy) != Z_OK) {
        return Error::OutOfMemory;
    }
    z.open = true;
    try {
        idat.append("\x78\x9c", 2);
        uLong adler = adler32(0L, Z_NULL, 0);
        static constexpr std::uint8_t noFilter = 0;
        for (std::uint32_t y = 0; y < image.height; ++y) {
            const std::uint8_t* row = image.rgba.data() + y * rowBytes;
            // Adler-32 covers the uncompressed stream, so the filter byte ahead of each row must
            // be counted as well, in the same order as it is deflated.
            adler = adler32(adler, &noFilter, 1);
            adler = adler32_z(adler, row, static_cast<std::size_t>(rowBytes));
            HV_TRY(deflateInto(z.stream, idat, &noFilter, 1, Z_NO_FLUSH));
            HV_TRY(deflateInto(z.stream, idat, row, static_cast<std::size_t>(rowBytes), Z_NO_FLUSH));
        }
        // Only this call makes zlib emit its remaining output and the final block; the checksum
        // must follow it.
        HV_TRY(deflateInto(z.stream, idat, nullptr, 0, Z_FINISH));
        appendBigEndian32(idat, static_cast<std::uint32_t>(adler));
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    HV_TRY(writePngChunk(writer, "IDAT", idat));
    return writePngChunk(writer, "IEND", {});
}

Status encodePng(ByteWriter& writer, const data::RgbaImage& image) {
    return encodePng(writer, PngPixels{image.width, image.height, image.pixels});
}

// The whole PNG is built in memory first, so an encoding error returns before the file is touched.
Status writePngFile(const std::string& path, const PngPixels& image) {
    StringWriter buffer;
    HV_TRY(encodePng(buffer, image));
    return fs::writeFileAtomic(path, buffer.bytes);
}

}  // namespace halvren::data
