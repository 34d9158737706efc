#include "rules/load/classic_ids.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>

#include "base/log.h"
#include "base/text.h"
#include "rules/rows/game_rows.h"
#include "rules/rows/pattern_row.h"
#include "rules/rows/weapon_rows.h"

namespace halvren::rules {

namespace {

template <class Row>
Row* rowsOf(RulesBuilder& builder) {
    return reinterpret_cast<Row*>(builder.list(Row::ruleSlot).data);
}

template <class Row>
std::uint32_t countOf(RulesBuilder& builder) {
    return builder.list(Row::ruleSlot).count;
}

// Counts in 64 bits so that no number wraps into a negative or a taken one.
struct Counter {
    std::int64_t top = 0;
    std::int32_t next(std::string_view kind) {
        if (top >= std::numeric_limits<std::int32_t>::max()) {
            logWarningf("rules: ", kind, ": no classic id left above ", top);
            return 0;
        }
        return static_cast<std::int32_t>(++top);
    }
};

// The number of the first numbered row of each name, names lowered; a row
// numbered later joins only where its name has no number yet, so the map
// answers as a scan in list order would.
using NumberOfName = std::unordered_map<std::string, std::int32_t>;

template <class Row>
void noteNumbered(RulesBuilder& builder, NumberOfName& numbers) {
    Row* rows = rowsOf<Row>(builder);
    for (std::uint32_t i = 0; i < countOf<Row>(builder); ++i)
        if (rows[i].classicId != 0) numbers.try_emplace(text::toLowerAscii(rows[i].name), rows[i].classicId);
}

std::int32_t numberIn(const NumberOfName& numbers, const std::string& key) {
    auto found = numbers.find(key);
    return found == numbers.end() ? 0 : found->second;
}

// `own` holds the numbers of Row's kind and takes each new one; `weaponClasses`
// is asked first.
template <class Row>
void numberClasses(RulesBuilder& builder, Counter& counter, std::string_view kind, const NumberOfName& weaponClasses,
                   const NumberOfName& patterns, NumberOfName& own) {
    Row* rows = rowsOf<Row>(builder);
    for (std::uint32_t i = 0; i < countOf<Row>(builder); ++i) {
        Row& row = rows[i];
        if (row.classicId != 0) continue;
        const std::string key = text::toLowerAscii(row.name);
        std::int32_t id = numberIn(weaponClasses, key);
        if (id == 0) id = numberIn(patterns, key);
        row.classicId = id != 0 ? id : counter.next(kind);
        if (row.classicId != 0) own.try_emplace(key, row.classicId);
    }
}

template <class Row>
void raiseTop(RulesBuilder& builder, Counter& counter) {
    Row* rows = rowsOf<Row>(builder);
    for (std::uint32_t i = 0; i < countOf<Row>(builder); ++i) counter.top = std::max<std::int64_t>(counter.top, rows[i].classicId);
}

}  // namespace

void assignClassicIds(RulesBuilder& builder) {
    Counter actions;
    raiseTop<ActionRow>(builder, actions);
    ActionRow* actionRows = rowsOf<ActionRow>(builder);
    for (std::uint32_t i = 0; i < countOf<ActionRow>(builder); ++i)
        if (actionRows[i].classicId == 0) actionRows[i].classicId = actions.next("Action");

    Counter classes;
    raiseTop<WeaponClassRow>(builder, classes);
    raiseTop<PatternRow>(builder, classes);
    NumberOfName weaponClasses, patterns;
    noteNumbered<WeaponClassRow>(builder, weaponClasses);
    noteNumbered<PatternRow>(builder, patterns);
    numberClasses<WeaponClassRow>(builder, classes, "WeaponClass", weaponClasses, patterns, weaponClasses);
    numberClasses<PatternRow>(builder, classes, "Pattern", weaponClasses, patterns, patterns);
}

}  // namespace halvren::rules
