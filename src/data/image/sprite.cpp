/*
 * Splits a sprite into frames and decodes each into RGBA. parseSprite reads the offset table and
 * yields views into the input, which must outlive them; decodeSpriteFrame then picks the raw or
 * the run-length decoder by the frame's flag. Both start from a zeroed image and leave transparent
 * pixels unwritten.
 */
#include "data/image/sprite.h"

#include <cstring>

#include "data/decode_bytes.h"

namespace halvren::data {

namespace {

using decode::u16le;
using decode::u32le;

constexpr std::uint32_t kNoKey = 0xFFFFFFFFu;

// A raw frame is a 4-byte colour key followed by one RGB565 word per pixel, with nothing left
// over: 2 × 2 pixels need exactly 12 bytes.
Result<RgbaImage> decodeRawFrame(const SpriteFrame& frame) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(frame.width) * frame.height;
    if (frame.data.size() < 4 || frame.data.size() - 4 != pixels * 2) return Error::BadFrame;
    HV_TRY_ASSIGN(RgbaImage image, makeRgbaImage(frame.width, frame.height));
    const std::uint32_t key = u32le(frame.data, 0);
    std::uint8_t* out = image.pixels.data();
    for (std::uint64_t i = 0; i < pixels; ++i, out += 4) {
        const std::uint16_t v = u16le(frame.data, 4 + static_cast<std::size_t>(i) * 2);
        // The key is compared as 32 bits, so a value above 0xFFFF matches no pixel. A matching
        // pixel is skipped and stays transparent.
        if (key != kNoKey && v == key) continue;
        rgb565ToRgba(v, out);
    }
    return image;
}

// Walks the run-length rows; with `image` null it only checks them, so a
// broken frame is refused before its image is allocated.
Status walkRunLengthRows(const SpriteFrame& frame, RgbaImage* image) {
    const std::string_view data = frame.data;
    std::size_t pos = 0;
    for (std::uint32_t y = 0; y < frame.height; ++y) {
        if (data.size() - pos < 2) return Error::Truncated;
        const std::uint16_t words = u16le(data, pos);
        // The row's length counts 16-bit words including itself, so 2 is the least: the length and
        // the closing zero word.
        if (words < 2) return Error::BadFrame;
        const std::size_t rowEnd = pos + static_cast<std::size_t>(words) * 2;
        if (rowEnd > data.size()) return Error::Truncated;
        std::size_t p = pos + 2;
        std::uint32_t x = 0;
        for (;;) {
            if (rowEnd - p < 2) return Error::BadFrame;
            const std::uint16_t c = u16le(data, p);
            p += 2;
            // A zero word must close the row exactly at its stated end and full width. For width
            // 5, the words 5, 0x0002, 0x8003, v, 0 skip two pixels, fill three with v and end at
            // byte 10.
            if (c == 0) {
                if (p != rowEnd || x != frame.width) return Error::BadFrame;
                break;
            }
            const unsigned op = c >> 14;
            const std::uint32_t count = c & 0x3FFFu;
            if (static_cast<std::uint64_t>(x) + count > frame.width) return Error::BadFrame;
            switch (op) {
                // A skip moves x without writing, leaving transparent pixels.
                case 0:
                    break;
                case 2: {
                    if (rowEnd - p < 2) return Error::BadFrame;
                    if (image) {
                        const std::uint16_t v = u16le(data, p);
                        for (std::uint32_t i = 0; i < count; ++i) rgb565ToRgba(v, image->at(x + i, y));
                    }
                    p += 2;
                    break;
                }
                case 3: {
                    // Literal pixels must fit inside this row's own words, not merely inside the
                    // frame.
                    if ((rowEnd - p) / 2 < count) return Error::BadFrame;
                    if (image) {
                        for (std::uint32_t i = 0; i < count; ++i) rgb565ToRgba(u16le(data, p + i * 2), image->at(x + i, y));
                    }
                    p += static_cast<std::size_t>(count) * 2;
                    break;
                }
                default:
                    return Error::BadFrame;
            }
            x += count;
        }
        pos = rowEnd;
    }
    // Bytes left after the last row are refused, so a frame of zero height must be empty.
    if (pos != data.size()) return Error::BadFrame;
    return {};
}

Result<RgbaImage> decodeRunLengthFrame(const SpriteFrame& frame) {
    HV_TRY(walkRunLengthRows(frame, nullptr));
    HV_TRY_ASSIGN(RgbaImage image, makeRgbaImage(frame.width, frame.height));
    // The same bytes passed the check above, so this walk follows the same path and now writes
    // pixels.
    HV_TRY(walkRunLengthRows(frame, &image));
    return image;
}

}  // namespace

Result<std::vector<SpriteFrame>> parseSprite(std::string_view bytes) {
    if (bytes.size() < 16) return Error::Truncated;
    if (std::memcmp(bytes.data(), "spr1", 4) != 0) return Error::BadMagic;
    const std::uint32_t count = u32le(bytes, 8);
    if (count == 0) return Error::Truncated;
    // A 12-byte header is followed by 8-byte records of offset, width word and height; two frames
    // put the table's end at 28.
    const std::uint64_t tableEnd = 12 + 8 * static_cast<std::uint64_t>(count);
    const std::uint64_t firstOffset = u32le(bytes, 12);
    // The first frame lying after the table and within the file proves that the whole table is
    // present, before count sizes the reserve and the loop reads the records.
    if (firstOffset < tableEnd || firstOffset > bytes.size()) return Error::Truncated;

    std::vector<SpriteFrame> frames;
    frames.reserve(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::size_t record = 12 + static_cast<std::size_t>(k) * 8;
        const std::uint64_t start = u32le(bytes, record);
        // Records hold no length: a frame runs to the next one's offset, and the last to the end
        // of the file.
        const std::uint64_t end = (k + 1 < count) ? u32le(bytes, record + 8) : bytes.size();
        if (end < start || end > bytes.size()) return Error::Truncated;
        const std::uint16_t widthWord = u16le(bytes, record + 4);
        SpriteFrame frame;
        frame.data = bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
        // The top bit marks a raw frame and the other 15 are the width: 0x8040 is a raw frame 64
        // pixels wide.
        frame.width = widthWord & 0x7FFFu;
        frame.raw = (widthWord & 0x8000u) != 0;
        frame.height = u16le(bytes, record + 6);
        frames.push_back(frame);
    }
    return frames;
}

Result<RgbaImage> decodeSpriteFrame(const SpriteFrame& frame) {
    return frame.raw ? decodeRawFrame(frame) : decodeRunLengthFrame(frame);
}

Result<std::vector<RgbaImage>> decodeSprite(std::string_view bytes) {
    HV_TRY_ASSIGN(std::vector<SpriteFrame> frames, parseSprite(bytes));
    std::vector<RgbaImage> images;
    images.reserve(frames.size());
    for (const SpriteFrame& frame : frames) {
        // One frame that fails to decode fails the whole sprite, so callers get no partial list.
        HV_TRY_ASSIGN(RgbaImage image, decodeSpriteFrame(frame));
        images.push_back(std::move(image));
    }
    return images;
}

}  // namespace halvren::data
