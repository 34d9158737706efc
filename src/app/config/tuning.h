#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"

namespace halvren::app {

enum class TunableKind : std::uint8_t { intValue = 0, floatValue = 1, color = 2 };

struct TunableColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const TunableColor&) const = default;
};

struct TunableValue {
    TunableKind kind = TunableKind::intValue;
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    TunableColor color;

    static TunableValue ofInt(std::int32_t v) { return {TunableKind::intValue, v, 0.0f, {}}; }
    static TunableValue ofFloat(float v) { return {TunableKind::floatValue, 0, v, {}}; }
    static TunableValue ofColor(TunableColor c) { return {TunableKind::color, 0, 0.0f, c}; }
};

struct TuningEntry {
    std::string name;
    TunableValue value;
};

// Named engine tunables in insertion order, found by exact (case-sensitive)
// name through a hash index.
class TuningTable {
public:
    // A present name keeps its position and first name text.
    Status put(std::string_view name, const TunableValue& value);
    std::optional<std::size_t> lookup(std::string_view name) const;
    const std::vector<TuningEntry>& entries() const { return entries_; }
    void clear();

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<TuningEntry> entries_;
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> index_;
};

// The one program-wide table.
TuningTable& tuningTable();

Status setTunable(std::string_view name, const TunableValue& value);
std::optional<std::size_t> lookupTunable(std::string_view name);
void clearTunables();

// Readers with the default of the point of use.
std::int32_t tunableInt(std::string_view name, std::int32_t fallback);
float tunableFloat(std::string_view name, float fallback);
TunableColor tunableColor(std::string_view name, TunableColor fallback);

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

}  // namespace halvren::app
