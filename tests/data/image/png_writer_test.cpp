/*
 * Checks the PNG encoder at two levels: the exact chunks and filtered rows it writes, and whole
 * pictures read back through a separate decoder. The chunk tests encode into a string, split it
 * with chunksOf and unpack the pixel data with zlib, so they do not rely on the project's own
 * reading code. The other tests cover refused sizes, a failing writer and the file written to
 * disk.
 */
#include "data/image/png_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "base/fs.h"
#include "support/png_reference.h"
#include "support/temp_dir.h"

namespace halvren::data {
namespace {

std::uint32_t bigEndian32(const std::string& s, std::size_t at) {
    // Each char goes through uint8_t first, since a signed char such as 0x9C would otherwise fill
    // the upper bits with ones.
    return (std::uint32_t(std::uint8_t(s[at])) << 24) | (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(s[at + 2])) << 8) | std::uint32_t(std::uint8_t(s[at + 3]));
}

struct Chunk {
    std::string type;
    std::string data;
    bool crcOk = false;
};

// Splits a PNG after its signature into chunks, checking each CRC.
std::vector<Chunk> chunksOf(const std::string& png) {
    std::vector<Chunk> chunks;
    std::size_t at = 8;
    // A chunk has 12 bytes around its data: length, type and CRC, four each. The loop starts at 8,
    // past the signature.
    while (at + 12 <= png.size()) {
        const std::uint32_t length = bigEndian32(png, at);
        Chunk chunk;
        chunk.type = png.substr(at + 4, 4);
        chunk.data = png.substr(at + 8, length);
        // The CRC covers the type and the data but not the length field, hence the start at 4 and
        // the 4 extra bytes.
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), 4 + length);
        chunk.crcOk = crc == bigEndian32(png, at + 8 + length);
        chunks.push_back(chunk);
        at += 12 + length;
    }
    return chunks;
}

std::string inflateAll(const std::string& stream, std::size_t expected) {
    // The 16 spare bytes let a stream that is slightly too long unpack, so the caller's comparison
    // shows the surplus.
    std::string out(expected + 16, '\0');
    uLongf size = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(stream.data()),
                         static_cast<uLong>(stream.size())),
              Z_OK);
    out.resize(size);
    return out;
}

TEST(PngWriter, OnePixelImageHasTheFixedLayout) {
    const std::vector<std::uint8_t> pixel{10, 20, 30, 40};
    StringWriter writer;
    ASSERT_TRUE(encodePng(writer, {1, 1, pixel}));
    const std::string& png = writer.bytes;
    ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    std::vector<Chunk> chunks = chunksOf(png);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    // Width 1 and height 1, then 8 bits per channel, colour type 6 for RGBA, and zeros for
    // compression, filter and interlace. The explicit length keeps the zero bytes in the string.
    EXPECT_EQ(chunks[0].data, std::string("\0\0\0\1\0\0\0\1\x08\x06\0\0\0", 13));
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    EXPECT_TRUE(chunks[2].data.empty());
    for (const Chunk& chunk : chunks) EXPECT_TRUE(chunk.crcOk) << chunk.type;

    const std::string& stream = chunks[1].data;
    EXPECT_EQ(std::uint8_t(stream[0]), 0x78);
    EXPECT_EQ(std::uint8_t(stream[1]), 0x9C);
    // One filter byte 0 stands before the row, then 10, 20, 30, 40 in hexadecimal.
    EXPECT_EQ(inflateAll(stream, 5), std::string("\0\x0a\x14\x1e\x28", 5));
}

TEST(PngWriter, EveryCompressionSettingInflatesToTheFilteredRows) {
    const std::vector<std::uint8_t> pixels{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 3 × 1
    for (int level : {0, 1, 6, 9}) {
        for (int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_RLE, Z_HUFFMAN_ONLY}) {
            StringWriter writer;
            ASSERT_TRUE(encodePng(writer, {1, 3, pixels}, {level, strategy}));
            std::vector<Chunk> chunks = chunksOf(writer.bytes);
            ASSERT_EQ(chunks.size(), 3u);
            // Three rows of one filter byte and four pixel bytes make 15. The packed bytes differ
            // with the settings, so only the unpacked rows are compared.
            std::string expected("\0\1\2\3\4\0\5\6\7\x08\0\x09\x0a\x0b\x0c", 15);
            EXPECT_EQ(inflateAll(chunks[1].data, expected.size()), expected) << level << " " << strategy;
        }
    }
}

TEST(PngWriter, RefusesImagesNoDecoderAccepts) {
    const std::vector<std::uint8_t> pixels(16, 0);
    struct Case {
        std::uint32_t width, height;
        std::size_t bytes;
        Error error;
    };
    // 3 by 2 needs 24 bytes and gets 16. 0x80000000 is one above the largest width PNG allows, and
    // it must report Overflow although its byte count is wrong too.
    for (const Case& c : {Case{0, 4, 16, Error::EmptyImage}, Case{4, 0, 16, Error::EmptyImage},
                          Case{0, 0, 0, Error::EmptyImage}, Case{3, 2, 16, Error::BadData},
                          Case{0x80000000u, 1, 16, Error::Overflow}}) {
        StringWriter writer;
        Status status = encodePng(writer, {c.width, c.height, std::span(pixels.data(), c.bytes)});
        ASSERT_FALSE(status) << c.width << "x" << c.height;
        EXPECT_EQ(status.error(), c.error);
        // The checks come before the first write, so a refused image leaves not even a signature
        // behind.
        EXPECT_TRUE(writer.bytes.empty());
    }
}

TEST(PngWriter, WriterErrorIsReturned) {
    struct FailingWriter final : ByteWriter {
        int calls = 0;
        // Two writes succeed and every later one fails, so the error arises in the middle of the
        // file and has to be passed on unchanged.
        Status write(std::string_view) override { return ++calls > 2 ? Status{Error::DiskQuota} : Status{}; }
    } writer;
    const std::vector<std::uint8_t> pixels(4, 0);
    Status status = encodePng(writer, {1, 1, pixels});
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), Error::DiskQuota);
}

TEST(PngWriter, FullFrameDecodesBackExactlyWithAnIndependentDecoder) {
    testing::TempDir dir;
    struct Case {
        std::uint32_t width, height;
    };
    // The fixed seed gives the same noise in every run.
    std::mt19937 random(7);
    for (const Case& c : {Case{640, 480}, Case{1, 1}, Case{3, 517}}) {
        std::vector<std::uint8_t> pixels(std::size_t{c.width} * c.height * 4);
        // Noise in one half, flat runs in the other, and alpha left as given.
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // The flat half changes value every 4000 bytes, which is 1000 equal pixels; i % 4
            // makes the four channels differ, so swapped channels would show.
            pixels[i] = i < pixels.size() / 2 ? std::uint8_t(random()) : std::uint8_t((i / 4000) * 3 + i % 4);
        }
        const std::string path = dir.file("frame.png");
        ASSERT_TRUE(writePngFile(path, {c.width, c.height, pixels}));
        // The temporary file beside the target must be gone after a successful write.
        EXPECT_FALSE(fs::exists(path + ".tmp"));
        auto decoded = testing::decodePngWithReference(path);
        ASSERT_TRUE(decoded.has_value()) << c.width << "x" << c.height;
        EXPECT_EQ(decoded->width, c.width);
        EXPECT_EQ(decoded->height, c.height);
        // Compared inside EXPECT_TRUE so that a mismatch does not print both pictures, 1,228,800
        // bytes each at 640 by 480.
        EXPECT_TRUE(decoded->rgba == std::string(pixels.begin(), pixels.end()));
    }
}

}  // namespace
}  // namespace halvren::data
