/*
 * Holds one shared store of installed extra rows and hands them to readers while its gate equals
 * the rules generation; otherwise readers get the built-in rows. installExtraRows borrows the
 * builder's rows instead of copying them, so they must stay in place until the next install or
 * clearExtraStore. A change of generation alone turns readers to the built-in rows, with no write
 * to the store.
 */
#include "rules/rows/extra_store.h"

#include <limits>
#include <new>
#include <unordered_map>

#include "rules/rows/dispatch.h"
#include "rules/rows/extra_kinds.h"

namespace halvren::rules {

namespace {

// In ExtraSlot order: index 5, PanelPlace, is an installed list and index 6, Windows, a current
// row.
constexpr ExtraKeep kKeep[extraSlotCount] = {
    ExtraKeep::list,          ExtraKeep::list,          ExtraKeep::list,          ExtraKeep::list,
    ExtraKeep::list,          ExtraKeep::installedList, ExtraKeep::currentRow,    ExtraKeep::currentRow,
    ExtraKeep::installedList, ExtraKeep::currentRow,    ExtraKeep::list,          ExtraKeep::list,
    ExtraKeep::installedList, ExtraKeep::currentRow,    ExtraKeep::currentRow,    ExtraKeep::currentRow,
    ExtraKeep::currentRow,    ExtraKeep::currentRow,    ExtraKeep::installedList, ExtraKeep::installedList,
    ExtraKeep::list,          ExtraKeep::list,          ExtraKeep::list,          ExtraKeep::list,
    ExtraKeep::list,          ExtraKeep::currentRow,
};

// Runs while extraBuiltIns initialises its static, so nothing called here may ask for that record.
ExtraBuiltIns makeBuiltIns() {
    ExtraBuiltIns record;
    for (std::size_t i = 0; i < extraSlotCount; ++i) {
        const auto slot = static_cast<ExtraSlot>(i);
        record.allLists[i] = extraKindBuiltInList(slot);
        if (kKeep[i] == ExtraKeep::installedList) record.lists[i] = record.allLists[i];
        record.rows[i] = extraKindBuiltInRow(slot);
    }
    return record;
}

const std::array<RowList, extraSlotCount>& builtInLists() { return extraBuiltIns().allLists; }

constexpr std::uint64_t kNeverCurrent = std::numeric_limits<std::uint64_t>::max();

struct ExtraRowStore {
    std::array<RowList, extraSlotCount> installedLists{};
    // Copies only the ExtraRecord part; allLists stays behind in the built-in record.
    ExtraInstalled installed = extraBuiltIns();
    // The stamp while installed, else a value no generation takes: the gate
    // is one compare.
    std::uint64_t gate = kNeverCurrent;
    std::uint64_t stamp = 0;
    bool installedFlag = false;
    // Material names to their last row; made at install.
    std::unordered_map<std::string_view, const MaterialRow*> materials;
};

ExtraRowStore& store() {
    static ExtraRowStore s;
    return s;
}

// Returns false so that readers can write "current or fallBack()", which counts a fallback only
// when the store is not current.
bool fallBack() {
    if (projectMode()) countClassicFallback();
    return false;
}

}  // namespace

ExtraKeep extraKeep(ExtraSlot slot) { return kKeep[static_cast<std::size_t>(slot)]; }

const std::array<RowList, extraSlotCount>& extraBuiltInLists() { return builtInLists(); }

// Built once from the kinds' constant rows; never changed after.
const ExtraBuiltIns& extraBuiltIns() {
    static const ExtraBuiltIns builtIns = makeBuiltIns();
    return builtIns;
}

void installExtraRows(const ExtraRulesBuilder& builder) {
    ExtraRowStore& s = store();
    const ExtraBuiltIns& builtIns = extraBuiltIns();
    for (std::size_t i = 0; i < extraSlotCount; ++i) {
        const BuilderList& list = builder.lists[i];
        // An empty list leaves a current-row kind on its built-in row.
        if (kKeep[i] == ExtraKeep::currentRow) {
            // At most one row of such a kind is ever built.
            s.installed.rows[i] = list.count ? list.data + static_cast<std::size_t>(list.count - 1) * list.rowSize : builtIns.rows[i];
        } else if (kKeep[i] == ExtraKeep::installedList) {
            // Here an empty list does replace the built-in one, so readers then see no rows.
            s.installed.lists[i] = list.view();
        }
        s.installedLists[i] = list.view();
    }
    // The index: a later row of a name replaces the earlier one.
    s.materials.clear();
    const BuilderList& materials = builder.lists[static_cast<std::size_t>(ExtraSlot::Material)];
    const auto* rows = reinterpret_cast<const MaterialRow*>(materials.data);
    try {
        // Keys and values both point into the builder's rows; nothing is copied.
        for (std::uint32_t i = 0; i < materials.count; ++i) s.materials[rows[i].name] = &rows[i];
    } catch (const std::bad_alloc&) {
        s.materials.clear();  // lookups then walk the list
    }
    // If this is generation 7, the gate stops matching as soon as the generation becomes 8, and
    // readers fall back until the next install.
    s.stamp = rulesGeneration();
    s.installedFlag = true;
    s.gate = s.stamp;
}

bool extraStoreCurrent() { return store().gate == rulesGeneration(); }
// Still gives the last install's generation after clearExtraStore; 0 before the first install.
std::uint64_t extraStoreStamp() { return store().stamp; }

RowList extraRowList(ExtraSlot slot) {
    const auto i = static_cast<std::size_t>(slot);
    const ExtraRowStore& s = store();
    const bool current = extraStoreCurrent() || fallBack();
    switch (kKeep[i]) {
        // List kinds fall back to allLists, because the record's own lists are filled only for
        // installed-list kinds.
        case ExtraKeep::list: return current ? s.installedLists[i] : builtInLists()[i];
        case ExtraKeep::installedList: return current ? s.installed.lists[i] : extraBuiltIns().lists[i];
        case ExtraKeep::currentRow: return {};
    }
    return {};
}

const void* extraRow(ExtraSlot slot) {
    const auto i = static_cast<std::size_t>(slot);
    if (kKeep[i] != ExtraKeep::currentRow) return nullptr;
    const bool current = extraStoreCurrent() || fallBack();
    return current ? store().installed.rows[i] : extraBuiltIns().rows[i];
}

const MaterialRow* findMaterialRow(std::string_view name) {
    const ExtraRowStore& s = store();
    RowList list;
    if (extraStoreCurrent()) {
        list = s.installedLists[static_cast<std::size_t>(ExtraSlot::Material)];
        // An empty index beside a non-empty list means the index could not be built, so the search
        // goes on to the walk below.
        if (!s.materials.empty() || list.count == 0) {
            auto found = s.materials.find(name);
            return found == s.materials.end() ? nullptr : found->second;
        }
    } else {
        fallBack();
        list = builtInLists()[static_cast<std::size_t>(ExtraSlot::Material)];
    }
    const auto* rows = static_cast<const MaterialRow*>(list.rows);
    // Walks backwards so that the last row of a repeated name wins, as in the index. With 3 rows
    // it visits 2, 1, 0; with none it ends at once.
    for (std::size_t i = list.count; i-- > 0;)
        if (rows[i].name == name) return &rows[i];
    return nullptr;
}

void clearExtraStore() {
    ExtraRowStore& s = store();
    // No generation equals this value, so readers fall back from here on.
    s.gate = kNeverCurrent;
    s.installedFlag = false;
    s.installedLists = {};
    // Replaces pointers to installed rows with the built-in ones, so none are left when the arena
    // goes.
    s.installed = extraBuiltIns();
    s.materials.clear();
}

}  // namespace halvren::rules
