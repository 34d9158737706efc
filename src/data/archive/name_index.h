#pragma once

// Case-insensitive name hashing for the archives' name indexes.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace halvren::data {

// The hash of a name folded to ASCII lower case: names that are equal ASCII
// case-insensitively hash alike. Computed once per lookup, it can probe
// several indexes.
std::uint64_t hashNoCase(std::string_view name);

// hashNoCase of a name that holds no 'A'..'Z' (already folded), skipping the fold.
std::uint64_t hashLowered(std::string_view name);

namespace wide {

constexpr std::uint64_t ones = 0x0101010101010101ull;
constexpr std::uint64_t highBits = 0x8080808080808080ull;

// The eight bytes with 'A'..'Z' made lower case; other bytes unchanged.
inline std::uint64_t lowerWord(std::uint64_t w) {
    const std::uint64_t low7 = w & ~highBits;
    const std::uint64_t atLeastA = low7 + (0x80 - 'A') * ones;
    const std::uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * ones;
    const std::uint64_t upper = atLeastA & ~aboveZ & ~w & highBits;
    return w | (upper >> 2);
}

inline std::uint64_t load(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

inline std::uint64_t loadTail(const char* p, std::size_t size) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, size);
    return word;
}

// The last `left` (1..7) bytes of a text of `size` bytes, zero-extended as
// loadTail reads them: a text of eight bytes or more gives them with one
// load that ends at its last byte, sparing a variable-sized copy.
inline std::uint64_t tailOf(const char* text, std::size_t size, std::size_t left) {
    if (size < 8) return loadTail(text + size - left, left);
    return load(text + size - 8) >> (8 * (8 - left));
}

// Bytes equal to `byte` marked by their high bit. Exact: no false marks.
inline std::uint64_t bytesEqual(std::uint64_t w, unsigned char byte) {
    const std::uint64_t x = w ^ (byte * ones);
    return ~(((x & ~highBits) + ~highBits) | x) & highBits;
}

}  // namespace wide

// Equal ASCII case-insensitively, compared eight bytes at a time.
inline bool equalsNoCaseWide(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    std::size_t i = 0;
    for (; i + 8 <= a.size(); i += 8) {
        const std::uint64_t x = wide::load(a.data() + i), y = wide::load(b.data() + i);
        if (x != y && wide::lowerWord(x) != wide::lowerWord(y)) return false;
    }
    if (i == a.size()) return true;
    const std::uint64_t x = wide::tailOf(a.data(), a.size(), a.size() - i);
    const std::uint64_t y = wide::tailOf(b.data(), b.size(), b.size() - i);
    return x == y || wide::lowerWord(x) == wide::lowerWord(y);
}


// Writes `text` folded to ASCII lower case into `out` (text.size() bytes);
// false when the text holds a NUL byte.
bool foldLowerAscii(std::string_view text, char* out);

// An ASCII case-insensitive hash index over a list of names. A name that
// occurs more than once maps to its first position, so lookups agree with a
// scan in directory order.
class NoCaseIndex {
public:
    void build(const std::vector<std::string_view>& names);
    std::optional<std::uint32_t> find(std::string_view name) const { return find(name, hashNoCase(name)); }
    // `hash` must be hashNoCase(name).
    std::optional<std::uint32_t> find(std::string_view name, std::uint64_t hash) const;
    void clear();

private:
    // The whole hash sits in the slot, so a probe compares hashes first; the
    // names are copied into one pool (each after its 4-byte size), folded to
    // lower case so that a hit folds only the name asked, and read from one
    // place rather than from wherever each name's owner put it.
    struct Slot {
        std::uint64_t hash;
        std::uint32_t position;
        std::uint32_t nameAt;  // offset of the size in `pool_`
    };
    static constexpr std::uint32_t empty = 0xFFFFFFFFu;
    std::vector<Slot> slots_;
    std::vector<char> pool_;
    std::uint64_t mask_ = 0;
};

}  // namespace halvren::data
