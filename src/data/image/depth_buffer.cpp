/*
 * Unpacks run-coded 16-bit depth samples and turns them into a grey picture. parseDepthBuffer
 * checks the 12-byte header, then reads control words until width × height samples are covered.
 * depthBufferToRgba relies on the sampleCount set there matching both the sides and the vector.
 */
#include "data/image/depth_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "data/image/background.h"
#include "data/decode_bytes.h"

namespace halvren::data {

Result<DepthBuffer> parseDepthBuffer(std::string_view bytes) {
    using decode::u16le;
    using decode::u32le;
    if (bytes.size() < 12) return Error::Truncated;
    if (std::memcmp(bytes.data(), "zbc1", 4) != 0) return Error::BadMagic;
    DepthBuffer depth;
    depth.width = u32le(bytes, 4);
    depth.height = u32le(bytes, 8);
    if (depth.width > kMaxImageSide || depth.height > kMaxImageSide) return Error::BadData;
    const std::uint64_t total = static_cast<std::uint64_t>(depth.width) * depth.height;
    // A two-byte control word covers at most 16383 samples, so this bounds the allocation by the
    // input: a 14-byte file can claim no more than 16383 samples.
    if ((bytes.size() - 12) / 2 * 16383 < total) return Error::Truncated;
    depth.sampleCount = total;
    if (total == 0) return depth;
    depth.samples.assign(static_cast<std::size_t>(total), 0);

    std::size_t pos = 12;
    std::uint64_t filled = 0;
    while (filled < total) {
        // Every advance of pos is checked first, so this subtraction cannot wrap.
        if (bytes.size() - pos < 2) return Error::Truncated;
        const std::uint16_t c = u16le(bytes, pos);
        pos += 2;
        const unsigned op = c >> 14;
        const std::uint32_t count = c & 0x3FFFu;
        // A zero count would make no progress, and a run past the total would write outside the
        // vector.
        if (count == 0 || op == 1 || filled + count > total) return Error::BadData;
        std::uint16_t* out = depth.samples.data() + filled;
        // 0x8005 then 0x1234 is op 2, count 5: five samples of 0x1234. Op 0 has no branch because
        // the samples already start at zero.
        if (op == 2) {
            if (bytes.size() - pos < 2) return Error::Truncated;
            std::fill(out, out + count, u16le(bytes, pos));
            pos += 2;
        } else if (op == 3) {
            if ((bytes.size() - pos) / 2 < count) return Error::Truncated;
            for (std::uint32_t i = 0; i < count; ++i) out[i] = u16le(bytes, pos + i * 2);
            pos += static_cast<std::size_t>(count) * 2;
        }
        filled += count;
    }
    return depth;
}

Result<RgbaImage> depthBufferToRgba(const DepthBuffer& depth) {
    HV_TRY_ASSIGN(RgbaImage image, makeRgbaImage(depth.width, depth.height));
    std::uint8_t* out = image.pixels.data();
    for (std::uint64_t i = 0; i < depth.sampleCount; ++i, out += 4) {
        const std::uint8_t grey = static_cast<std::uint8_t>(depth.samples[static_cast<std::size_t>(i)] >> 8);
        out[0] = out[1] = out[2] = grey;
        out[3] = 255;
    }
    return image;
}

}  // namespace halvren::data
