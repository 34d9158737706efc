#include "rules/load/classic_ids.h"

#include <algorithm>
#include <cstdint>
#include <limits>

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

template <class Row>
std::int32_t numberOfName(RulesBuilder& builder, std::string_view name) {
    Row* rows = rowsOf<Row>(builder);
    for (std::uint32_t i = 0; i < countOf<Row>(builder); ++i)
        if (rows[i].classicId != 0 && text::equalsNoCase(rows[i].name, name)) return rows[i].classicId;
    return 0;
}

template <class Row>
void numberClasses(RulesBuilder& builder, Counter& counter, std::string_view kind) {
    Row* rows = rowsOf<Row>(builder);
    for (std::uint32_t i = 0; i < countOf<Row>(builder); ++i) {
        Row& row = rows[i];
        if (row.classicId != 0) continue;
        std::int32_t id = numberOfName<WeaponClassRow>(builder, row.name);
        if (id == 0) id = numberOfName<PatternRow>(builder, row.name);
        row.classicId = id != 0 ? id : counter.next(kind);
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
    numberClasses<WeaponClassRow>(builder, classes, "WeaponClass");
    numberClasses<PatternRow>(builder, classes, "Pattern");
}

}  // namespace halvren::rules
