#pragma once

// The installed extra rows, stamped with the rules generation, and the
// built-in rows every reader falls back to while the store is not current.

#include <array>
#include <cstdint>
#include <string_view>

#include "rules/rows/extra_slots.h"
#include "rules/rows/material_rows.h"
#include "rules/rules.h"

namespace halvren::rules {

struct ExtraRulesBuilder;

// The logical frame a project draws in.
struct CanvasRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::Canvas;
    std::int32_t width = 640;
    std::int32_t height = 480;
};


// The installed-list and current-row kinds: a list, or one row (null when
// the kind has no row), per slot; slots of other kinds stay empty.
struct ExtraRecord {
    std::array<RowList, extraSlotCount> lists{};
    std::array<const void*, extraSlotCount> rows{};
};
using ExtraInstalled = ExtraRecord;
// The record the store falls back to, with every kind's built-in list.
struct ExtraBuiltIns : ExtraRecord {
    std::array<RowList, extraSlotCount> allLists{};
};

// Vardun's rows of each extra kind, and the built-in record made of them.
const std::array<RowList, extraSlotCount>& extraBuiltInLists();
const ExtraBuiltIns& extraBuiltIns();

// Installs the builder's lists as they stand (after the rules record is
// installed), stamped with the current generation. Keeps the builder's
// rows, which live as long as the loaded rules. Cannot fail.
void installExtraRows(const ExtraRulesBuilder& builder);

// Current: installed, and stamped with the current generation.
bool extraStoreCurrent();
std::uint64_t extraStoreStamp();

// The rows a reader takes for a kind: the installed ones while the store
// is current, else the built-in ones (counted as a fallback in project
// mode). For a current-row kind `extraRowList` is empty; use `extraRow`.
RowList extraRowList(ExtraSlot slot);
const void* extraRow(ExtraSlot slot);

template <class Row>
RowView<Row> extraRows() {
    RowList list = extraRowList(Row::extraSlot);
    return {static_cast<const Row*>(list.rows), list.count};
}
template <class Row>
const Row* currentExtraRow() {
    return static_cast<const Row*>(extraRow(Row::extraSlot));
}

// The last installed Material row of exactly this name, or null.
const MaterialRow* findMaterialRow(std::string_view name);

// Forgets the installed rows: the store is not current until the next
// install. Run by the rules reset before the arena goes.
void clearExtraStore();

}  // namespace halvren::rules
