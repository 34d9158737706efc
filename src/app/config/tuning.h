#pragma once

// The tuning table: typed tunables read by name, from adjust.kdt and a project's rows.

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace halvren::config {

enum class TunableKind : std::uint8_t { intValue = 0, floatValue = 1, color = 2 };

struct TunableColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const TunableColor&) const = default;
};

// A 32-bit payload read by the kind: a signed integer, the bits of a float,
// or a colour with red in bits 0-7, green in 8-15 and blue in 16-23.
struct TunableValue {
    std::uint32_t payload = 0;
    TunableKind kind = TunableKind::intValue;

    static TunableValue ofInt(std::int32_t v) { return {static_cast<std::uint32_t>(v), TunableKind::intValue}; }
    static TunableValue ofFloat(float v) { return {std::bit_cast<std::uint32_t>(v), TunableKind::floatValue}; }
    static TunableValue ofColor(TunableColor c) {
        return {static_cast<std::uint32_t>(c.red) | static_cast<std::uint32_t>(c.green) << 8 |
                    static_cast<std::uint32_t>(c.blue) << 16,
                TunableKind::color};
    }
    std::int32_t asInt() const { return static_cast<std::int32_t>(payload); }
    float asFloat() const { return std::bit_cast<float>(payload); }
    TunableColor asColor() const {
        return {static_cast<std::uint8_t>(payload), static_cast<std::uint8_t>(payload >> 8),
                static_cast<std::uint8_t>(payload >> 16)};
    }
    bool operator==(const TunableValue&) const = default;
};

// One entry of a parsed tuning text.
struct TuningEntry {
    std::string name;
    TunableValue value;
};

// The hash every tunable name is stored and looked up by: eight bytes at a
// time (the byte assembly compiles to one load), usable at compile time.
constexpr std::uint32_t tunableNameHash(std::string_view name) {
    auto word = [&](std::size_t at, std::size_t count) {
        std::uint64_t w = 0;
        for (std::size_t k = 0; k < count; ++k) w |= static_cast<std::uint64_t>(static_cast<unsigned char>(name[at + k])) << (8 * k);
        return w;
    };
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
    std::size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
        h = (h ^ word(i, 8)) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    h = (h ^ word(i, name.size() - i)) * 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 29;
    return static_cast<std::uint32_t>(h);
}

// A fixed name with its hash worked out once, for the readers in hot paths:
// constexpr TunableKey kZoom{"zoom_speed"};
struct TunableKey {
    std::string_view name;
    std::uint32_t hash;
    constexpr TunableKey(std::string_view n) : name(n), hash(tunableNameHash(n)) {}
    constexpr TunableKey(const char* n) : TunableKey(std::string_view(n)) {}
    TunableKey(const std::string& n) : TunableKey(std::string_view(n)) {}
};

// Named engine tunables in insertion order, found by exact (case-sensitive)
// name through an open-addressing index of the stored hashes. Emptying keeps
// every buffer, so a refill of no more names allocates nothing.
class TuningTable {
public:
    // A present name keeps its position and first name text. Fails only with
    // OutOfMemory (a name past the table's sizes, or a std::bad_alloc thrown),
    // and then leaves the entries as they were.
    Status put(std::string_view name, const TunableValue& value);
    std::optional<std::size_t> lookup(TunableKey key) const;
    std::optional<std::size_t> lookup(std::string_view name) const { return lookup(TunableKey(name)); }
    const TunableValue* find(TunableKey key) const;

    std::size_t size() const { return entries_.size(); }
    std::string_view nameAt(std::size_t i) const { return {names_.data() + entries_[i].nameStart, entries_[i].nameSize}; }
    const TunableValue& valueAt(std::size_t i) const { return entries_[i].value; }
    void clear();

    // What the buffers hold room for, for the keep-storage promise.
    std::size_t entryCapacity() const { return entries_.capacity(); }
    std::size_t nameCapacity() const { return names_.capacity(); }

private:
    struct Entry {
        std::uint32_t nameStart;
        std::uint32_t nameSize;
        std::uint32_t hash;
        TunableValue value;
    };
    std::optional<std::size_t> probe(std::string_view name, std::uint32_t hash, std::size_t& slot) const;
    void rehash(std::size_t slotCount);

    std::vector<Entry> entries_;
    std::string names_;                // the name arena: every stored name, back to back
    std::vector<std::uint32_t> slots_;  // entry index + 1, 0 empty; a power of two long
};

// The one program-wide table.
TuningTable& tuningTable();

Status setTunable(std::string_view name, const TunableValue& value);
std::optional<std::size_t> lookupTunable(TunableKey key);
// Empties the table, keeping its storage.
void clearTunables();

// Readers with the default of the point of use. A float read as an int is
// truncated toward zero; a colour read as a number, or a missing name, gives
// the default.
std::int32_t tunableInt(TunableKey key, std::int32_t fallback);
float tunableFloat(TunableKey key, float fallback);
TunableColor tunableColor(TunableKey key, TunableColor fallback);

// The constants of Vardun's scrambled tuning container.
struct TuningFileFormat {
    std::uint8_t keyMultiplier;
    std::uint8_t keyStep;
    std::size_t sizeLimit;  // a file of this size or more is not read
};
extern const TuningFileFormat tuningFileFormat;

// The text of an adjust.kdt container, or nothing when a record runs past
// the end of the bytes.
std::optional<std::string> descrambleTuningFile(std::string_view bytes);

// The entries of a tuning text in order of first appearance; a repeated name
// takes the later value at its first position.
std::vector<TuningEntry> parseTuningText(std::string_view text);

// Fills the program-wide table from "<gameFolder>/adjust.kdt". Silent: a
// missing or oversized file leaves the table as it was; a broken container
// leaves it empty.
void readTuningFile(const std::string& gameFolder);

}  // namespace halvren::config
