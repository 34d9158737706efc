/*
 * Builds and probes an open-addressing hash table over names compared without regard to ASCII
 * case. Hashing and comparing both work on eight-byte words, and the pool holds folded copies, so
 * a probe folds only the name asked. A find before build or after clear returns nothing.
 */
#include "data/archive/name_index.h"

#include <cstring>

#include "base/text.h"

namespace halvren::data {

namespace {

using wide::lowerWord;

// The multiplier is odd, so the product loses no information. The shift then brings high bits down
// to the low ones, which are those the slot mask keeps.
std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 32);
}

}  // namespace

bool foldLowerAscii(std::string_view text, char* out) {
    std::uint64_t zero = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        const std::uint64_t word = wide::load(text.data() + i);
        // Nonzero exactly when some byte of the word is zero. A borrow can also mark a byte above
        // a real zero, so this tells whether there is a NUL, not where.
        zero |= (word - wide::ones) & ~word & wide::highBits;
        const std::uint64_t lowered = lowerWord(word);
        std::memcpy(out + i, &lowered, 8);
    }
    bool clean = zero == 0;
    for (; i < text.size(); ++i) {
        clean = clean && text[i] != '\0';
        out[i] = text::lowerAscii(text[i]);
    }
    return clean;
}

namespace {

template <bool fold>
std::uint64_t hashWords(std::string_view name) {
    // The size is part of the seed because the tail is zero-extended: without it "a" and "a"
    // followed by a NUL would hash alike.
    std::uint64_t h = 0x243F6A8885A308D3ull ^ name.size();
    const char* p = name.data();
    std::size_t left = name.size();
    for (; left >= 8; p += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        h = mix(h, fold ? lowerWord(word) : word);
    }
    if (left > 0) {
        // An 11-byte name leaves a tail of 3: tailOf loads bytes 3 to 10 and shifts out the 5
        // already hashed.
        const std::uint64_t word = wide::tailOf(name.data(), name.size(), left);
        h = mix(h, fold ? lowerWord(word) : word);
    }
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
}

}  // namespace

std::uint64_t hashNoCase(std::string_view name) { return hashWords<true>(name); }

std::uint64_t hashLowered(std::string_view name) { return hashWords<false>(name); }

namespace {

std::string_view pooledName(const std::vector<char>& pool, std::uint32_t at) {
    std::uint32_t size;
    std::memcpy(&size, pool.data() + at, 4);
    return {pool.data() + at + 4, size};
}

// `asked` equal to the pooled name (folded already) ASCII case-insensitively.
bool equalsPooled(std::string_view pooled, std::string_view asked) {
    if (pooled.size() != asked.size()) return false;
    std::size_t i = 0;
    for (; i + 8 <= asked.size(); i += 8) {
        if (lowerWord(wide::load(asked.data() + i)) != wide::load(pooled.data() + i)) return false;
    }
    if (i == asked.size()) return true;
    const std::size_t left = asked.size() - i;
    return lowerWord(wide::tailOf(asked.data(), asked.size(), left)) ==
           wide::tailOf(pooled.data(), pooled.size(), left);
}

}  // namespace

void NoCaseIndex::build(const std::vector<std::string_view>& names) {
    // A power of two lets the mask stand in for a modulo. At least half the slots stay empty, so a
    // probe always ends. Nine names need 18 slots, so the capacity goes from 16 to 32.
    std::size_t capacity = 16;
    while (capacity < names.size() * 2) capacity *= 2;
    slots_.assign(capacity, Slot{0, empty, 0});
    mask_ = capacity - 1;
    std::size_t poolSize = 0;
    for (std::string_view name : names) poolSize += 4 + name.size();
    pool_.clear();
    pool_.reserve(poolSize);
    for (std::uint32_t i = 0; i < names.size(); ++i) {
        const std::uint64_t hash = hashNoCase(names[i]);
        std::uint64_t slot = hash & mask_;
        for (;;) {
            const Slot& held = slots_[slot];
            if (held.position == empty) {
                // An offset stays valid when the pool's buffer moves, which a pointer would not.
                const auto at = static_cast<std::uint32_t>(pool_.size());
                const auto size = static_cast<std::uint32_t>(names[i].size());
                char sizeBytes[4];
                std::memcpy(sizeBytes, &size, 4);
                pool_.insert(pool_.end(), sizeBytes, sizeBytes + 4);
                pool_.resize(pool_.size() + names[i].size());
                foldLowerAscii(names[i], pool_.data() + at + 4);
                slots_[slot] = Slot{hash, i, at};
                break;
            }
            // The first one stays.
            if (held.hash == hash && equalsPooled(pooledName(pool_, held.nameAt), names[i])) break;
            // find takes the same steps, so it reaches a stored name before any empty slot.
            slot = (slot + 1) & mask_;
        }
    }
}

std::optional<std::uint32_t> NoCaseIndex::find(std::string_view name, std::uint64_t hash) const {
    if (slots_.empty()) return std::nullopt;
    std::uint64_t slot = hash & mask_;
    for (;;) {
        const Slot& held = slots_[slot];
        if (held.position == empty) return std::nullopt;
        if (held.hash == hash && equalsPooled(pooledName(pool_, held.nameAt), name)) return held.position;
        slot = (slot + 1) & mask_;
    }
}

void NoCaseIndex::clear() {
    slots_.clear();
    pool_.clear();
    mask_ = 0;
}

}  // namespace halvren::data
