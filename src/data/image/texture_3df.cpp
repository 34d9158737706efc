/*
 * Decodes a 3DF file in three steps: four text lines give format, size and level count, an
 * optional colour table follows for p8 and yiq, and the texels after it become RGBA bytes. Each
 * step hands the next one a byte offset into the same buffer, so they must run in that order. The
 * single-image decode stops after the first level, while the mip decode walks on through the data,
 * halving the sides as it goes. Offsets and sizes are checked in 64 bits before bytes are read.
 */
#include "data/image/texture_3df.h"

#include <algorithm>

#include "base/memory_boundary.h"
#include "data/image/background.h"
#include "data/decode_bytes.h"

namespace halvren::data {

namespace {

using decode::u16be;
using decode::u8;

// The order must match the enumerators of TexelFormat: a name's index is cast to the enum when a
// header is parsed, and the enum is cast back to an index to get its name.
constexpr std::array<std::string_view, 9> kFormatNames = {"p8",     "i8",       "a8",       "yiq",     "ai88",
                                                           "rgb565", "argb4444", "argb1555", "argb8888"};

std::string_view trimLine(std::string_view line) {
    std::size_t b = 0, e = line.size();
    while (b < e && (line[b] == ' ' || line[b] == '\r')) ++b;
    while (e > b && (line[e - 1] == ' ' || line[e - 1] == '\r')) --e;
    return line.substr(b, e - b);
}

// Accepts decimal digits only, so a sign, a space or an empty string gives nothing. The range
// check runs after each digit, which keeps v small enough that the next multiplication by ten
// cannot overflow 64 bits.
std::optional<std::uint32_t> parseDigits(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<unsigned>(c - '0');
        if (v > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(v);
}

// "<label> a b ...": the two numbers after the label.
Result<std::array<std::uint32_t, 2>> parseNumberPair(std::string_view line, std::string_view label) {
    // A line shorter than the label also fails here, since substr then yields a shorter string.
    if (line.substr(0, label.size()) != label) return Error::BadHeader;
    std::string_view rest = line.substr(label.size());
    std::array<std::uint32_t, 2> out{};
    for (std::uint32_t& n : out) {
        std::size_t b = 0;
        while (b < rest.size() && rest[b] == ' ') ++b;
        rest = rest.substr(b);
        // The last number has no space after it, so find returns npos and min turns that into the
        // end of the line. For "lod range: 1 256" the two passes give 1 and 256. A missing number
        // leaves an empty string, which parseDigits refuses; text after the second number is
        // ignored.
        const std::size_t e = std::min(rest.find(' '), rest.size());
        const auto value = parseDigits(rest.substr(0, e));
        if (!value) return Error::BadHeader;
        n = *value;
        rest = rest.substr(e);
    }
    return out;
}

std::uint8_t clampByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// Repeats the top three bits at the bottom so that the full range is reached: 31 becomes 248 | 7 =
// 255, 16 becomes 128 | 4 = 132 and 0 stays 0. The value must be at most 31.
std::uint8_t widen5(unsigned v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }

}  // namespace

std::string_view texelFormatName(TexelFormat format) { return kFormatNames[static_cast<std::size_t>(format)]; }

std::uint32_t bytesPerTexel(TexelFormat format) {
    switch (format) {
        case TexelFormat::p8:
        case TexelFormat::i8:
        case TexelFormat::a8:
        case TexelFormat::yiq: return 1;
        case TexelFormat::ai88:
        case TexelFormat::rgb565:
        case TexelFormat::argb4444:
        case TexelFormat::argb1555: return 2;
        case TexelFormat::argb8888: return 4;
    }
    return 4;
}

// Takes the header line by line and leaves the position just past the fourth line feed, which is
// where the binary data starts.
Result<Texture3dfHeader> parse3dfHeader(std::string_view bytes) {
    std::array<std::string_view, 4> lines;
    std::size_t pos = 0;
    for (std::string_view& line : lines) {
        const std::size_t lf = bytes.find('\n', pos);
        if (lf == std::string_view::npos) return Error::BadHeader;
        line = trimLine(bytes.substr(pos, lf - pos));
        pos = lf + 1;
    }
    // Only the first three characters count; whatever follows them on the line is not examined.
    if (lines[0].size() < 3 || lines[0].substr(0, 3) != "3df") return Error::BadHeader;
    Texture3dfHeader header;
    // The match is exact and case-sensitive, after spaces and carriage returns have been trimmed
    // from the line's ends.
    const auto name = std::find(kFormatNames.begin(), kFormatNames.end(), lines[1]);
    if (name == kFormatNames.end()) return Error::UnsupportedFormat;
    header.format = static_cast<TexelFormat>(name - kFormatNames.begin());
    HV_TRY_ASSIGN(const auto lod, parseNumberPair(lines[2], "lod range:"));
    HV_TRY_ASSIGN(const auto aspect, parseNumberPair(lines[3], "aspect ratio:"));
    const std::uint64_t smallest = lod[0], largest = lod[1];
    const std::uint64_t wr = aspect[0], hr = aspect[1];
    // A zero on either side of the ratio would make the matching image side zero.
    if (wr == 0 || hr == 0 || largest == 0) return Error::BadHeader;
    if (largest > kMaxImageSide) return Error::BadHeader;
    // The longer side takes the largest level size and the other is scaled by the ratio: 256 with
    // aspect 2 1 gives 256 x 128, with 1 2 it gives 128 x 256. The products are 64-bit, so they do
    // not wrap before the division.
    header.width = static_cast<std::uint32_t>(wr >= hr ? largest : largest * wr / hr);
    header.height = static_cast<std::uint32_t>(hr >= wr ? largest : largest * hr / wr);
    header.levels = 1;
    // Counts the halvings from largest down to smallest: 256 to 1 takes eight, so there are nine
    // levels. A smallest size of 0 is treated as 1, which keeps a step from 1 to 0 from being
    // counted as a level.
    for (std::uint64_t s = largest; std::max<std::uint64_t>(smallest, 1) < s; s /= 2) ++header.levels;
    header.dataOffset = pos;
    return header;
}

Result<Texture3dfTables> read3dfPalette(std::string_view bytes, std::uint64_t dataOffset, TexelFormat format) {
    Texture3dfTables tables;
    tables.texelOffset = dataOffset;
    // Formats without a table have their texels right at the data offset.
    if (format != TexelFormat::p8 && format != TexelFormat::yiq) return tables;
    const std::uint64_t need = format == TexelFormat::p8 ? 1024 : 80;
    // The offset is compared first because the unsigned subtraction would wrap if it lay past the
    // end.
    if (dataOffset > bytes.size() || bytes.size() - dataOffset < need) return Error::Truncated;
    const std::size_t at = static_cast<std::size_t>(dataOffset);
    Texture3dfPalette palette;
    if (format == TexelFormat::p8) {
        for (std::size_t e = 0; e < 256; ++e)
            for (std::size_t c = 0; c < 4; ++c) palette.argb[e][c] = u8(bytes, at + e * 4 + c);
    } else {
        // Each Y value is stored as a 16-bit word, of which the low byte is kept.
        for (std::size_t e = 0; e < 16; ++e) palette.y[e] = static_cast<std::uint8_t>(u16be(bytes, at + e * 2) & 0xFF);
        for (std::size_t e = 0; e < 4; ++e) {
            for (std::size_t c = 0; c < 3; ++c) {
                palette.i[e][c] = static_cast<std::int16_t>(u16be(bytes, at + 32 + (e * 3 + c) * 2));
                palette.q[e][c] = static_cast<std::int16_t>(u16be(bytes, at + 56 + (e * 3 + c) * 2));
            }
        }
    }
    tables.palette = palette;
    tables.texelOffset = dataOffset + need;
    return tables;
}

Result<RgbaImage> convert3dfTexels(TexelFormat format, const Texture3dfPalette* palette, std::string_view bytes,
                                   std::uint64_t offset, std::uint32_t width, std::uint32_t height) {
    const std::uint64_t bpp = bytesPerTexel(format);
    const std::uint64_t count = static_cast<std::uint64_t>(width) * height;
    // Dividing the remaining bytes, rather than multiplying the texel count, keeps huge dimensions
    // from overflowing the check. It also makes short data fail before the output image is made.
    if (offset > bytes.size() || (bytes.size() - offset) / bpp < count) return Error::Truncated;
    if ((format == TexelFormat::p8 || format == TexelFormat::yiq) && !palette) return Error::Truncated;
    HV_TRY_ASSIGN(RgbaImage image, makeRgbaImage(width, height));
    std::size_t at = static_cast<std::size_t>(offset);
    std::uint8_t* out = image.pixels.data();
    for (std::uint64_t t = 0; t < count; ++t, out += 4, at += static_cast<std::size_t>(bpp)) {
        switch (format) {
            case TexelFormat::p8: {
                const auto& e = palette->argb[u8(bytes, at)];
                // The entry's first byte, its alpha, is not used: p8 texels come out opaque.
                out[0] = e[1], out[1] = e[2], out[2] = e[3], out[3] = 255;
                break;
            }
            case TexelFormat::yiq: {
                const unsigned v = u8(bytes, at);
                const int y = palette->y[v >> 4];
                const auto& i = palette->i[(v >> 2) & 3];
                const auto& q = palette->q[v & 3];
                // The signed sum can leave the byte range on both sides; 250 + 20 + 0 is 270 and
                // is stored as 255.
                for (int c = 0; c < 3; ++c) out[c] = clampByte(y + i[c] + q[c]);
                out[3] = 255;
                break;
            }
            case TexelFormat::i8:
                out[0] = out[1] = out[2] = u8(bytes, at), out[3] = 255;
                break;
            case TexelFormat::a8:
                out[0] = out[1] = out[2] = 255, out[3] = u8(bytes, at);
                break;
            case TexelFormat::ai88: {
                const std::uint16_t v = u16be(bytes, at);
                out[0] = out[1] = out[2] = static_cast<std::uint8_t>(v & 0xFF);
                out[3] = static_cast<std::uint8_t>(v >> 8);
                break;
            }
            case TexelFormat::rgb565:
                rgb565ToRgba(u16be(bytes, at), out);
                break;
            case TexelFormat::argb1555: {
                const std::uint16_t v = u16be(bytes, at);
                out[0] = widen5((v >> 10) & 0x1F), out[1] = widen5((v >> 5) & 0x1F), out[2] = widen5(v & 0x1F);
                out[3] = (v & 0x8000) ? 255 : 0;
                break;
            }
            case TexelFormat::argb4444: {
                const std::uint16_t v = u16be(bytes, at);
                // Multiplying by 17 spreads a nibble over the byte range, 15 becoming 255. The
                // texel 0x8F40 gives red 255, green 68, blue 0 and alpha 136.
                out[0] = static_cast<std::uint8_t>(((v >> 8) & 0xF) * 17);
                out[1] = static_cast<std::uint8_t>(((v >> 4) & 0xF) * 17);
                out[2] = static_cast<std::uint8_t>((v & 0xF) * 17);
                out[3] = static_cast<std::uint8_t>(((v >> 12) & 0xF) * 17);
                break;
            }
            case TexelFormat::argb8888:
                out[0] = u8(bytes, at + 1), out[1] = u8(bytes, at + 2), out[2] = u8(bytes, at + 3);
                out[3] = u8(bytes, at);
                break;
        }
    }
    return image;
}

// The largest level is stored first, so its texels begin right where read3dfPalette says the table
// ends.
Result<RgbaImage> decode3dfImage(std::string_view bytes) {
    HV_TRY_ASSIGN(const Texture3dfHeader header, parse3dfHeader(bytes));
    HV_TRY_ASSIGN(const Texture3dfTables tables, read3dfPalette(bytes, header.dataOffset, header.format));
    return convert3dfTexels(header.format, tables.palette ? &*tables.palette : nullptr, bytes, tables.texelOffset,
                            header.width, header.height);
}

Result<std::vector<RgbaImage>> decode3dfMips(std::string_view bytes) {
    HV_TRY_ASSIGN(const Texture3dfHeader header, parse3dfHeader(bytes));
    HV_TRY_ASSIGN(const Texture3dfTables tables, read3dfPalette(bytes, header.dataOffset, header.format));
    const Texture3dfPalette* palette = tables.palette ? &*tables.palette : nullptr;
    const std::uint64_t bpp = bytesPerTexel(header.format);
    // The boundary covers the whole loop because both the level list and the pixels of each level
    // need memory.
    return withMemoryBoundary([&]() -> Result<std::vector<RgbaImage>> {
        std::vector<RgbaImage> levels;
        std::uint64_t offset = tables.texelOffset;
        std::uint32_t width = header.width, height = header.height;
        for (std::uint32_t level = 0; level < header.levels; ++level) {
            const std::uint64_t size = static_cast<std::uint64_t>(width) * height * bpp;
            // A level that is cut short ends the list without an error, so a file missing its
            // small levels still yields the larger ones.
            if (offset > bytes.size() || bytes.size() - offset < size) break;
            HV_TRY_ASSIGN(RgbaImage image, convert3dfTexels(header.format, palette, bytes, offset, width, height));
            levels.push_back(std::move(image));
            offset += size;
            if (width == 1 && height == 1) break;
            // A side that has reached 1 stays there while the other goes on halving: 4 x 1, 2 x 1,
            // 1 x 1.
            width = std::max<std::uint32_t>(1, width / 2);
            height = std::max<std::uint32_t>(1, height / 2);
        }
        if (levels.empty()) return Error::Truncated;
        return levels;
    });
}

}  // namespace halvren::data
