/*
 * Reads and writes weapon patterns, and builds the built-in ones. Rays are blank-separated items
 * of the form dx,dy,kind,group,pct; effects are up to patternZoneCount zones split by bars, each a
 * list of dx,dy offsets. The readers collect items in vectors and copy them to the arena, and the
 * writers produce text the readers accept. Built-in rows are made on first use and hold spans into
 * vectors that live in the same static object, so that geometry must stay unchanged once stored.
 */
#include "rules/rows/pattern_row.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <vector>

#include "rules/rows/row_kind.h"

namespace halvren::rules {

namespace {

// The step kinds by their letters, in PatternStepKind order.
constexpr std::string_view kStepKindLetters = "scxy";

using F = FieldReader;
using U = FieldUse;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The items of a text between runs of blanks.
template <class Fn>
bool forEachItem(std::string_view text, Fn&& fn) {
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) ++i;
        std::size_t start = i;
        while (i < text.size() && !isBlank(text[i])) ++i;
        // Blanks at the end leave start equal to i, and this test keeps them from giving an empty
        // item. An empty text makes no call and counts as success.
        if (i > start && !fn(text.substr(start, i - start))) return false;
    }
    return true;
}

// Digits with single or repeated underscores between them; false for
// anything else. The value saturates above `limit` + 1.
bool readDigits(std::string_view text, std::int32_t limit, std::int32_t& value) {
    // Also turns away a lone sign, which reaches this point as empty text.
    if (text.empty() || text.front() == '_' || text.back() == '_') return false;
    value = 0;
    for (char c : text) {
        if (c == '_') continue;
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        // Clamping in every round prevents overflow while the remaining characters are still
        // checked. With a limit of 255, "9999" stays at 256 after the third digit, and "999x"
        // still fails.
        if (value > limit + 1) value = limit + 1;
    }
    return true;
}

std::optional<std::uint8_t> parsePatternUint8(std::string_view text) {
    bool minus = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        minus = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int32_t value = 0;
    if (!readDigits(text, 255, value) || value > 255) return std::nullopt;
    // A minus is accepted just for zero, so "-0" gives 0 and "-1" fails.
    if (minus && value != 0) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

// Splits at commas: the first `parts` pieces; false when there are fewer.
bool splitItem(std::string_view item, std::size_t parts, std::string_view* out) {
    for (std::size_t i = 0; i < parts; ++i) {
        std::size_t comma = item.find(',');
        if (comma == std::string_view::npos) {
            // Running out of commas is fine for the last piece alone: "1,0" split into five stops
            // at the second piece and fails. Pieces may be empty, as in "1,,s"; the number parsers
            // reject those.
            if (i + 1 != parts) return false;
            out[i] = item;
            return true;
        }
        out[i] = item.substr(0, comma);
        item.remove_prefix(comma + 1);
    }
    return true;  // text after the last wanted comma is ignored
}

// One bad item fails the whole text, while a blank text gives an empty list. As an example,
// "1,0,s,0,100" becomes a step to the right of kind s in group 0 with pct 100.
Result<script::Span<PatternStep>> readRays(script::Arena& arena, const ExprNode& value, RowError& code) {
    HV_TRY_ASSIGN(std::string_view text, readRowString(value, code));
    std::vector<PatternStep> steps;
    const bool read = forEachItem(text, [&](std::string_view item) {
        std::string_view part[5];
        if (!splitItem(item, 5, part)) return false;
        auto dx = parsePatternInt8(part[0]);
        auto dy = parsePatternInt8(part[1]);
        auto group = parsePatternUint8(part[3]);
        auto pct = parsePatternUint8(part[4]);
        // The size test guards the character access below.
        if (!dx || !dy || !group || !pct || part[2].size() != 1) return false;
        // The position of the letter is the enum value, so c, at index 1, is cast to kind 1.
        // Reordering the letters or the enum alone would change the meaning of patterns.
        std::size_t kind = kStepKindLetters.find(part[2][0]);
        if (kind == std::string_view::npos) return false;
        steps.push_back({*dx, *dy, static_cast<PatternStepKind>(kind), *group, *pct});
        return true;
    });
    if (!read) return rowFail(code, RowError::badPattern);
    // The vector dies with this call, so the span has to point to a copy in the arena.
    return arena.copySpan(steps);
}

using Zones = std::array<script::Span<PatternOffset>, patternZoneCount>;

Result<Zones> readZones(script::Arena& arena, const ExprNode& value, RowError& code) {
    HV_TRY_ASSIGN(std::string_view text, readRowString(value, code));
    Zones zones{};
    std::size_t group = 0;
    while (true) {
        // Without a bar the position is npos, and the substring is then the whole rest of the
        // text.
        std::size_t bar = text.find('|');
        std::string_view piece = text.substr(0, bar);
        // Tested before the piece is parsed, so one bar too many fails even when nothing follows
        // it, and the array is never indexed past its end.
        if (group == patternZoneCount) return rowFail(code, RowError::badPattern);
        std::vector<PatternOffset> offsets;
        const bool read = forEachItem(piece, [&](std::string_view item) {
            std::string_view part[2];
            if (item.find(',') == std::string_view::npos || !splitItem(item, 2, part)) return false;
            auto dx = parsePatternInt8(part[0]);
            auto dy = parsePatternInt8(part[1]);
            if (!dx || !dy) return false;
            offsets.push_back({*dx, *dy});
            return true;
        });
        if (!read) return rowFail(code, RowError::badPattern);
        // The place between the bars decides the zone, so an empty piece still uses up a number:
        // "0,0||1,0" fills zones 0 and 2.
        zones[group++] = arena.copySpan(offsets);
        if (bar == std::string_view::npos) break;
        text.remove_prefix(bar + 1);
    }
    return zones;
}

void writeRays(std::string& out, const script::Span<PatternStep>& steps) {
    out += '"';
    for (std::uint32_t i = 0; i < steps.count; ++i) {
        const PatternStep& s = steps[i];
        if (i) out += ' ';
        // The small integers are promoted to int by to_string and so print as numbers, not
        // characters. The mask keeps the index within the four letters.
        out += std::to_string(s.dx) + "," + std::to_string(s.dy) + "," + kStepKindLetters[static_cast<std::size_t>(s.kind) & 3] + "," +
               std::to_string(s.group) + "," + std::to_string(s.pct);
    }
    out += '"';
}

void writeZones(std::string& out, const Zones& zones) {
    // One past the last zone that has offsets. Empty zones after it are dropped, while empty ones
    // before it keep their bar, so the numbering survives reading back. With no offsets at all the
    // result is an empty quoted text.
    std::size_t last = 0;
    for (std::size_t g = 0; g < patternZoneCount; ++g)
        if (!zones[g].empty()) last = g + 1;
    out += '"';
    for (std::size_t g = 0; g < last; ++g) {
        if (g) out += '|';
        for (std::uint32_t i = 0; i < zones[g].count; ++i) {
            if (i) out += ' ';
            out += std::to_string(zones[g][i].dx) + "," + std::to_string(zones[g][i].dy);
        }
    }
    out += '"';
}

constexpr FieldCodec kRaysReader = fieldCodec<script::Span<PatternStep>, readRays, writeRays>();
constexpr FieldCodec kZonesReader = fieldCodec<Zones, readZones, writeZones>();

// Two script names differ from their members: rays fills steps, and effects fills zones.
const FieldSpec kPatternFields[] = {
    {"name", F::exactString, U::defaulted, true, offsetof(PatternRow, name)},
    {"rays", F::custom, U::defaulted, false, offsetof(PatternRow, steps), 0, 4, nullptr, &kRaysReader},
    {"effects", F::custom, U::defaulted, false, offsetof(PatternRow, zones), 0, 4, nullptr, &kZonesReader},
    {"note", F::string, U::note, false, offsetof(PatternRow, note)},
    {"classic_id", F::int32, U::defaulted, false, offsetof(PatternRow, classicId)},
    {"wide", F::boolean, U::defaulted, false, offsetof(PatternRow, wide)},
};

constexpr PatternRow kPatternDefaults{};
constexpr RowKindSpec kPatternSpec{"Pattern", sizeof(PatternRow), alignof(PatternRow), &kPatternDefaults, kPatternFields,
                               std::size(kPatternFields)};

// The built-in geometry, made once.
struct BuiltinPatterns {
    // The spans in rows point into the buffers of the inner vectors. Moving this struct keeps
    // those buffers, but a copy would leave its rows pointing into the original.
    std::vector<std::vector<PatternStep>> steps;
    std::vector<std::vector<PatternOffset>> offsets;
    std::vector<PatternRow> rows;

    script::Span<PatternStep> keepSteps(std::vector<PatternStep> s) {
        // Move first, then take the address: the span must refer to the stored vector and not to
        // the parameter, which ends with the call.
        steps.push_back(std::move(s));
        return {steps.back().data(), static_cast<std::uint32_t>(steps.back().size())};
    }
    script::Span<PatternOffset> keepOffsets(std::vector<PatternOffset> o) {
        offsets.push_back(std::move(o));
        return {offsets.back().data(), static_cast<std::uint32_t>(offsets.back().size())};
    }
};

using PS = PatternStep;
using K = PatternStepKind;

// The brace lists below don't allow narrowing from a computed int, hence these casts. They check
// no range; the offsets and percentages used here fit.
std::int8_t i8(int v) { return static_cast<std::int8_t>(v); }
std::uint8_t u8(int v) { return static_cast<std::uint8_t>(v); }

// A ray in each of the four directions (right, left, down, up), the first
// step of each an `s` step.
std::vector<PS> fourRays(std::initializer_list<int> pcts) {
    const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    std::vector<PS> steps;
    for (const auto& d : dirs) {
        int n = 1;
        for (int pct : pcts) {
            steps.push_back({i8(d[0] * n), i8(d[1] * n), n == 1 ? K::s : K::c, 0, u8(pct)});
            ++n;
        }
    }
    return steps;
}

// Nine offsets, with the centre tile included.
std::vector<PatternOffset> square() {
    std::vector<PatternOffset> o;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) o.push_back({i8(dx), i8(dy)});
    return o;
}

// Serves both as the source of the built-in rows, in this order, and as the lookup from number to
// name. The numbers have gaps, so they can't be used as an index.
struct PatternName {
    std::string_view name;
    std::int32_t id;
};
constexpr PatternName kPatternNames[] = {
    {"pistol", 1}, {"rifle", 2}, {"dartgun", 3}, {"flame_thrower", 4}, {"rocket_launcher", 5}, {"ion_rifle", 6},
    {"blaster", 7}, {"satellite", 8}, {"time_bomb", 9}, {"melee", 10}, {"grenade", 11}, {"throwing_knife", 12},
    {"chaingun", 13}, {"shotgun", 14}, {"molotov", 15}, {"napalm_launcher", 16}, {"barrel_blast", 17},
    {"decoy", 18}, {"nitrogen_thrower", 19}, {"bottle", 20}, {"matches", 21}, {"stun_bomb", 22},
    {"gas_grenade", 23}, {"shocker", 24}, {"garcia_short", 101}, {"garcia_long", 102}, {"hound", 103},
    {"invisible", 104}, {"jetelmer_short", 105}, {"jetelmer_long", 106}, {"needle", 107}, {"rc28", 108},
    {"sphinx", 109}, {"siner", 110}, {"squeaker", 111}, {"cutter", 112}, {"fang", 113}, {"harvester", 114},
    {"headnail", 115}, {"hornet", 116}, {"lilith", 117}, {"lucy_short", 118}, {"lucy_long", 119},
    {"paingod", 120}, {"reverend_insect", 121}, {"sister_of_mercy", 122}, {"medusa_short", 123},
    {"medusa_long", 124}, {"invisible_bite", 125}, {"ally_pistol", 126}, {"ally_rifle", 127},
    {"smoke_rider", 1001}, {"grandma_mad", 1002}, {"grandma_child", 1003}, {"stinger_short", 1004},
    {"stinger_long", 1005}, {"fatman_short", 1006}, {"fatman_long", 1007}, {"incubus", 1008}, {"cripple", 1009},
    {"puppet", 1010}, {"guard_short_right", 1011}, {"guard_short_left", 1012}, {"guard_long", 1013},
    {"judge", 1014}, {"judge_child", 1015}, {"schizo_first", 1016}, {"schizo_second", 1017},
    {"schizo_third", 1018}, {"messiah_left", 1019}, {"messiah_right", 1020},
};
// Matched by name against the table above, so an entry that is renamed there and not here quietly
// loses its wide flag.
constexpr std::string_view kWide[] = {"garcia_short", "garcia_long",  "jetelmer_long", "squeaker", "harvester",
                                      "reverend_insect", "fatman_short", "fatman_long", "judge"};

const BuiltinPatterns& builtinPatterns() {
    // A local static is built once, on the first call, even when several threads arrive together.
    // The returned reference stays valid from then on.
    static const BuiltinPatterns built = [] {
        BuiltinPatterns b;
        // Reserve so the spans stay put while the geometry is kept.
        b.steps.reserve(16);
        // The code below stores 6 step lists and 9 offset lists, well inside both reserves; raise
        // them if many more shapes are added.
        b.offsets.reserve(32);
        const auto aimed = b.keepOffsets({{0, 0}});
        const auto neighbours = b.keepSteps({{1, 0, K::s, 0, 100}, {-1, 0, K::s, 0, 100},
                                             {0, 1, K::s, 0, 100}, {0, -1, K::s, 0, 100}});
        const auto squareZone = b.keepOffsets(square());
        for (const PatternName& n : kPatternNames) {
            PatternRow row;
            row.name = n.name;
            row.classicId = n.id;
            for (std::string_view w : kWide) row.wide = row.wide || w == n.name;
            // The starting shape for every name: the four adjacent tiles, with an effect on the
            // aimed tile. Names without a branch below keep it, and their rows share the same
            // stored geometry.
            row.steps = neighbours;
            row.zones[0] = aimed;
            if (n.name == "pistol") {
                row.steps = b.keepSteps(fourRays({100, 100, 100, 75, 50, 25}));
            } else if (n.name == "flame_thrower") {
                // Each direction has its own group, and the zone with that number spreads further
                // the same way: the step right is group 0, and zone 0 adds the three tiles at dx
                // 1.
                row.steps = b.keepSteps({{1, 0, K::s, 0, 100}, {-1, 0, K::s, 1, 100},
                                         {0, 1, K::s, 2, 100}, {0, -1, K::s, 3, 100}});
                row.zones[0] = b.keepOffsets({{0, 0}, {1, 0}, {1, -1}, {1, 1}});
                row.zones[1] = b.keepOffsets({{0, 0}, {-1, 0}, {-1, -1}, {-1, 1}});
                row.zones[2] = b.keepOffsets({{0, 0}, {0, 1}, {-1, 1}, {1, 1}});
                row.zones[3] = b.keepOffsets({{0, 0}, {0, -1}, {-1, -1}, {1, -1}});
            } else if (n.name == "rocket_launcher") {
                row.steps = b.keepSteps(fourRays({100, 100, 100, 100, 100}));
                row.zones[0] = squareZone;
            } else if (n.name == "grenade") {
                // All 49 tiles of a 7 by 7 block are targets, the centre included, as separate s
                // steps and not as rays.
                std::vector<PS> steps;
                for (int dx = -3; dx <= 3; ++dx)
                    for (int dy = -3; dy <= 3; ++dy) steps.push_back({i8(dx), i8(dy), K::s, 0, 100});
                row.steps = b.keepSteps(std::move(steps));
                row.zones[0] = squareZone;
            } else if (n.name == "satellite") {
                // 37 tiles: the disc dx² + dy² <= 10, by dx then dy.
                std::vector<PatternOffset> disc;
                // For example, (3, 1) gives 10 and is in, while (3, 2) gives 13 and is out.
                for (int dx = -3; dx <= 3; ++dx)
                    for (int dy = -3; dy <= 3; ++dy)
                        if (dx * dx + dy * dy <= 10) disc.push_back({i8(dx), i8(dy)});
                // Replaces the adjacent tiles set above, so this row has a zone but no steps.
                row.steps = {};
                row.zones[0] = b.keepOffsets(std::move(disc));
            } else if (n.name == "harvester") {
                // The s steps up and down use group 0, whose zone is a row from dx -1 to 2; those
                // to the sides use group 1, a column from dy -1 to 2. An all-zero x or y entry
                // comes before each s step, so keep the pairs in order.
                row.steps = b.keepSteps({{0, 0, K::x, 0, 0}, {0, -1, K::s, 0, 100}, {0, 0, K::y, 0, 0},
                                         {2, 0, K::s, 1, 100}, {0, 0, K::x, 0, 0}, {0, 2, K::s, 0, 100},
                                         {0, 0, K::y, 0, 0}, {-1, 0, K::s, 1, 100}});
                row.zones[0] = b.keepOffsets({{-1, 0}, {0, 0}, {1, 0}, {2, 0}});
                row.zones[1] = b.keepOffsets({{0, -1}, {0, 0}, {0, 1}, {0, 2}});
            }
            b.rows.push_back(row);
        }
        return b;
    }();
    return built;
}

}  // namespace

// A linear search over the table. A number that isn't listed, such as 25, gives an empty name.
std::string_view builtinWeaponClassName(std::int32_t number) {
    for (const PatternName& n : kPatternNames)
        if (n.id == number) return n.name;
    return {};
}

std::optional<std::int8_t> parsePatternInt8(std::string_view text) {
    bool minus = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        minus = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int32_t value = 0;
    // The limit is 128 and not 127 so that "-128" can be read. A plain "128" is turned away by the
    // range test below, and anything larger is held at 129, which fails with either sign.
    if (!readDigits(text, 128, value)) return std::nullopt;
    if (minus) value = -value;
    if (value < -128 || value > 127) return std::nullopt;
    return static_cast<std::int8_t>(value);
}

// The rows live in vectors and can't be constants, so the spec holds a function that fetches them.
// Their address is taken after the build is complete, when the list no longer grows.
constexpr RowKindSpec patternKind = withBuiltins(kPatternSpec, [] {
    const BuiltinPatterns& b = builtinPatterns();
    return RowList{b.rows.data(), b.rows.size()};
});

}  // namespace halvren::rules
