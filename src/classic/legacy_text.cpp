/*
 * Converts UTF-8 to a single-byte encoding in two passes: the text is first decoded whole into
 * code points, then each code point is looked up in the table of the upper 128 bytes. Pure ASCII
 * and text that fails to decode both give an empty optional, which tells the caller to use the
 * original bytes.
 */
#include "classic/legacy_text.h"

#include <array>
#include <cstdint>
#include <new>
#include <vector>

namespace halvren::classic {

namespace {

// Code points of the bytes 0x80..0xFF; U+FFFD stands at the unassigned 0x98.
constexpr std::array<std::uint16_t, 128> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Decodes strict UTF-8 (no overlongs, surrogates or code points past U+10FFFF).
bool decodeUtf8(std::string_view text, std::vector<std::uint32_t>& out) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<std::uint8_t>(text[i]);
        std::uint32_t cp = 0;
        std::size_t extra = 0;
        std::uint32_t minimum = 0;
        if (b0 < 0x80) {
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            // The lead byte gives the top bits, the number of continuation bytes and the smallest
            // code point that needs this length. For D0 96 that is 0x10, one more byte and 0x80;
            // the loop below then makes (0x10 << 6) | 0x16 = U+0416.
            cp = b0 & 0x1F, extra = 1, minimum = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            cp = b0 & 0x0F, extra = 2, minimum = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            cp = b0 & 0x07, extra = 3, minimum = 0x10000;
        } else {
            return false;
        }
        // Since i < size, the subtraction cannot wrap; this check keeps the loop below inside the
        // text.
        if (text.size() - i - 1 < extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto b = static_cast<std::uint8_t>(text[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // C0 80 decodes to 0, below its minimum of 0x80, and ED A0 80 to the surrogate U+D800;
        // both make the whole text invalid.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        out.push_back(cp);
        i += extra + 1;
    }
    return true;
}

char legacyByteOf(std::uint32_t cp) {
    if (cp < 0x80) return static_cast<char>(cp);
    // The position in the table is the byte less 0x80: U+0416 stands at index 70, so it becomes
    // 0xC6.
    for (std::size_t k = 0; k < kUpperHalf.size(); ++k) {
        if (kUpperHalf[k] == cp) return static_cast<char>(0x80 + k);
    }
    return '?';
}

}  // namespace

Result<std::optional<std::string>> utf8ToLegacyText(std::string_view text) {
    bool ascii = true;
    for (char c : text) {
        if (static_cast<std::uint8_t>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) return std::optional<std::string>{};
    std::vector<std::uint32_t> codePoints;
    // A code point takes at least one byte, so the byte count is enough room for them all.
    codePoints.reserve(text.size());
    if (!decodeUtf8(text, codePoints)) return std::optional<std::string>{};
    std::string out;
    out.reserve(codePoints.size());
    for (std::uint32_t cp : codePoints) out.push_back(legacyByteOf(cp));
    return std::optional<std::string>(std::move(out));
}

}  // namespace halvren::classic
