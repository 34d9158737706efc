/*
 * Supplies the rules used to prepare fighters: which resistances a class has, who belongs to the
 * party, which way a fighter faces and where a named point lies. Resistances are merged from a
 * start row, a word list and an armor class into one table entry per class. The party is gathered
 * through one filter, first from the campaign's names and then from the world's objects. The
 * remaining functions compute from their arguments alone and report a miss in the result.
 */
#include "core/abilities/fighter_setup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/text.h"
#include "rules/rows/game_rows.h"
#include "script/runtime/runtime.h"

namespace halvren::core {
namespace {

using text::lowerAscii;

bool equalsIgnoreCase(std::string_view a, std::string_view b) { return text::equalsNoCase(a, b); }

// Classic ids whose classes the built-in rows cover.
bool coveredByBuiltinRows(std::uint32_t id) {
    // The range is inclusive with five gaps: 110 is covered, 111 is not.
    if (id < 100 || id > 139) return false;
    return id != 103 && id != 104 && id != 111 && id != 112 && id != 134;
}

// `flag` indexes the array of eight flags, so it must stay below 8.
struct ResistWord {
    std::string_view word;
    std::size_t flag;
};
// Several words may share a flag, as "freeze" and "cold" both set 4. Whole words are compared,
// which is why a short form such as "elect" has its own entry.
constexpr ResistWord kResistWords[] = {
    {"fire", 0},   {"electricity", 1}, {"elect", 1}, {"shock", 1}, {"decoy", 2},  {"attract", 2},
    {"energy", 3}, {"freeze", 4},      {"cold", 4},  {"tranq", 5}, {"sleep", 5},  {"gas", 6},
    {"poison", 6}, {"flammable", 7},   {"flame", 7},
};

}  // namespace

std::array<bool, 8> resistFlagsFromWords(std::string_view words) {
    std::array<bool, 8> flags{};
    std::size_t at = 0;
    while (at < words.size()) {
        // Without the clamp, a last word with no separator after it would leave npos here, and end
        // + 1 would wrap to 0 and start again. In "Fire, cold" the words are [0, 4), an empty one
        // at 5 and [6, 10).
        const std::size_t end = std::min(words.find_first_of("\t ,;", at), words.size());
        const std::string_view word = words.substr(at, end - at);
        for (const ResistWord& known : kResistWords)
            if (!word.empty() && equalsIgnoreCase(word, known.word)) flags[known.flag] = true;
        at = end + 1;
    }
    return flags;
}

void registerClassResist(std::vector<world::state::ClassResist>& table, const ClassIdentity& identity,
                         const rules::ResistRow* start, std::optional<std::string_view> resistWords,
                         std::int32_t armorClass, bool armorGiven, bool noDirectSlot) {
    // Classes the built-in rows answer for get no entry unless noDirectSlot is set.
    if (!noDirectSlot && coveredByBuiltinRows(identity.classicId)) return;
    world::state::ClassResist entry;
    entry.classicId = identity.classicId;
    if (start != nullptr) {
        entry.armor = start->armor;
        entry.resist = start->resist;
    }
    try {
        entry.key = text::toLowerAscii(identity.className);
    } catch (const std::bad_alloc&) {
        entry.key.clear();  // Never fails: the entry then matches by id alone.
    }
    // The words replace the start row's flags as a whole; they are not added to them.
    if (resistWords) entry.resist = resistFlagsFromWords(*resistWords);
    // Armor is stored as zero or a negative number: class 2 gives -2, 5 gives -3 and -1 gives 0.
    if (armorGiven) entry.armor = -std::clamp(armorClass, 0, 3);
    // Id and key must both match. This runs before the capacity test, so a known class can still
    // be updated in a full table.
    for (world::state::ClassResist& existing : table) {
        if (existing.classicId == entry.classicId && equalsIgnoreCase(existing.key, entry.key)) {
            existing = std::move(entry);
            return;
        }
    }
    if (table.size() >= world::state::kClassResistCapacity) return;
    try {
        table.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        // Never fails: a class without an entry keeps the built-in answer.
    }
}

std::size_t partySize(rules::RowView<rules::ValueRow> values) {
    for (const rules::ValueRow& row : values) {
        if (row.key != rules::ValueKey::party_max) continue;
        return static_cast<std::size_t>(std::clamp(row.value, 3, 12));
    }
    return 6;
}

std::vector<script::runtime::ScriptObject*> partyHeroes(const world::state::World& world) {
    std::vector<script::runtime::ScriptObject*> party;
    partyHeroes(world, party);
    return party;
}

void partyHeroes(const world::state::World& world, std::vector<script::runtime::ScriptObject*>& party) {
    const rules::Rules& active = rules::activeRules();
    const std::size_t size = partySize(active.view<rules::ValueRow>());
    party.clear();
    // Both passes go through this filter, so they may offer null, unfit or repeated objects; a
    // hero named by the campaign is not added again by the object pass.
    auto add = [&](script::runtime::ScriptObject* object) {
        if (object == nullptr || party.size() >= size) return;
        const world::state::WorldObject* record = object->engine;
        if (record == nullptr || record->kind != world::state::ObjectKind::actor || !record->hero || record->disabled) return;
        if (std::find(party.begin(), party.end(), object) == party.end()) party.push_back(object);
    };
    const auto campaigns = active.view<rules::CampaignRow>();
    // The party order is panel_first, as the script stage reads it.
    const std::string_view names = campaigns.empty() ? std::string_view() : campaigns[0].panelFirst;
    std::size_t at = 0;
    while (at < names.size()) {
        // Both comma and space separate names, so a name that contains a space is looked up in
        // pieces. The empty piece between ", " is skipped.
        const std::size_t end = std::min(names.find_first_of(", ", at), names.size());
        if (end > at) add(script::runtime::objectByName(*world.runtime, names.substr(at, end - at)));
        at = end + 1;
    }
    for (const auto& object : world.runtime->objects) add(object.get());
}

// Works in the grid's frame: the rotation is taken off, the angle rounded to the nearest quarter
// and the rotation put back. For dx = 1, dy = 2 and rotation 0.2, v is about 7.19 and rest 0.91,
// above π/4, so v goes up to 7.85, wraps to 1.57 and returns as 1.77.
float standAngleToward(float dx, float dy, float gridRotation) {
    constexpr double kPi = std::numbers::pi;
    constexpr double kQuarter = kPi / 2;
    // A rotation that is not finite counts as 0, since it would spoil every later step.
    const double r = std::isfinite(gridRotation) ? gridRotation : 0.0;
    double v = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) + 2 * kPi - r;
    double rest = std::fmod(v, kQuarter);
    // fmod keeps the sign of v, which is negative for a large rotation; the rounding below needs a
    // remainder in [0, π/2).
    if (rest < 0) rest += kQuarter;
    if (rest <= kPi / 4) v -= rest;
    else v += kQuarter - rest;
    v = std::fmod(v, 2 * kPi);
    if (v < 0) v += 2 * kPi;
    return static_cast<float>(v + r);
}

// The first match wins, ignoring case. The copy's name still views the caller's text.
FoundPoint findNamedPoint(const std::vector<NamedPoint>& points, std::string_view name) {
    for (const NamedPoint& point : points)
        if (equalsIgnoreCase(point.name, name)) return {point, true};
    return {};
}

}  // namespace halvren::core
