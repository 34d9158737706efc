/*
 * Finds effect rows by numeric ids although the rows may name their weapon or fighter by text. The
 * first lookup turns every row's pair of keys into classic ids through the current entity table
 * and keeps them in a cache; later lookups only scan those ids in row order. The cache is rebuilt
 * when the program generation, the extra store's stamp, the row array or the entity table differs
 * from what it was built for.
 */
#include "classic/fx_row_lookup.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "base/program_state.h"
#include "base/text.h"
#include "classic/entity_table.h"
#include "rules/rows/extra_store.h"

namespace halvren::classic {

namespace {

struct ResolvedKey {
    std::int32_t first = 0;   // the weapon of a WeaponFx row, the fighter of a FighterFx row
    std::int32_t second = 0;  // its shooter or weapon; 0 matches any
};

// Row keys resolved once per generation, entity table and installed list.
struct ResolvedRows {
    std::uint64_t generation = ~std::uint64_t{0};
    std::uint64_t stamp = 0;
    const void* rows = nullptr;
    std::uint32_t count = 0;
    const EntityTable* entities = nullptr;
    std::vector<ResolvedKey> keys;
};

std::string folded(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = text::lowerAscii(c);
    return out;
}

class NameIds {
public:
    explicit NameIds(const EntityTable& table) {
        // emplace leaves an existing entry alone, so of two entities whose names differ only in
        // case the earlier one keeps the name.
        for (const Entity& e : table.entities) ids_.emplace(folded(e.name), static_cast<std::int32_t>(e.classicId));
    }
    std::int32_t resolve(const rules::NameOrId& v) const {
        if (v.name.empty()) return v.id;
        auto it = ids_.find(folded(v.name));
        // An unknown name gives -1 and not 0, because 0 as the second key would match any shooter
        // or weapon.
        return it == ids_.end() ? -1 : it->second;
    }

private:
    std::unordered_map<std::string, std::int32_t> ids_;  // the first entity of each name
};

template <class Row, class KeyOf>
const std::vector<ResolvedKey>& resolved(ResolvedRows& cache, rules::RowView<Row> rows, KeyOf keyOf) {
    const EntityTable& table = currentEntityTable();
    const std::uint64_t generation = programGeneration();
    const std::uint64_t stamp = rules::extraStoreStamp();
    if (cache.generation == generation && cache.stamp == stamp && cache.rows == rows.rows &&
        cache.count == rows.size() && cache.entities == &table)
        return cache.keys;
    NameIds names(table);
    cache.keys.clear();
    cache.keys.reserve(rows.size());
    for (const Row& row : rows) {
        auto [first, second] = keyOf(row);
        cache.keys.push_back({names.resolve(first), names.resolve(second)});
    }
    // Written only once the keys are complete: if an allocation throws midway, the old values
    // still differ from the present state and the next call builds again.
    cache.generation = generation;
    cache.stamp = stamp;
    cache.rows = rows.rows;
    cache.count = static_cast<std::uint32_t>(rows.size());
    cache.entities = &table;
    return cache.keys;
}

template <class Row>
const Row* firstMatch(rules::RowView<Row> rows, const std::vector<ResolvedKey>& keys, std::int32_t first,
                      std::int32_t second) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Row order decides, not how specific a row is: with keys (5, 0) then (5, 7), a lookup of
        // 5 and 7 returns the first row.
        if (keys[i].first == first && (keys[i].second == 0 || keys[i].second == second)) return &rows[i];
    }
    return nullptr;
}

}  // namespace

const rules::WeaponFxRow* findWeaponFxRow(std::int32_t weapon, std::int32_t shooter) {
    // Each lookup has a cache of its own, since the keys run parallel to the rows of one row type.
    static ResolvedRows cache;
    auto rows = rules::extraRows<rules::WeaponFxRow>();
    const auto& keys = resolved(cache, rows, [](const rules::WeaponFxRow& r) { return std::pair{r.id, r.who}; });
    return firstMatch(rows, keys, weapon, shooter);
}

const rules::FighterFxRow* findFighterFxRow(std::int32_t fighter, std::int32_t weapon) {
    static ResolvedRows cache;
    auto rows = rules::extraRows<rules::FighterFxRow>();
    const auto& keys =
        resolved(cache, rows, [](const rules::FighterFxRow& r) { return std::pair{r.fighter, r.weapon}; });
    return firstMatch(rows, keys, fighter, weapon);
}

}  // namespace halvren::classic
