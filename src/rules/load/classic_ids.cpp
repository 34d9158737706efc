#include "rules/load/classic_ids.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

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

// The number of the first numbered row of each name, names compared without
// case; a row numbered later joins only where its name has no number yet, so
// the table answers as a scan in list order would. Flat and sized once: the
// names stay in their rows, a slot is the name's hash and an entry's place.
class NumberOfName {
public:
    explicit NumberOfName(std::uint32_t most) {
        while (bits_ < 32 && (std::size_t{1} << bits_) < 2 * std::size_t{most}) ++bits_;
        slots_.assign(std::size_t{1} << bits_, Slot{});
        entries_.reserve(most);
    }

    std::int32_t find(std::string_view name) const {
        const std::uint32_t hash = hashNoCase(name);
        for (std::size_t at = home(hash);; at = (at + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[at];
            if (slot.entry == 0) return 0;
            const Entry& entry = entries_[slot.entry - 1];
            if (slot.hash == hash && text::equalsNoCase(entry.name, name)) return entry.id;
        }
    }

    // Keeps the number already there.
    void add(std::string_view name, std::int32_t id) {
        const std::uint32_t hash = hashNoCase(name);
        for (std::size_t at = home(hash);; at = (at + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[at];
            if (slot.entry == 0) {
                entries_.push_back(Entry{name, id});
                slot = Slot{hash, static_cast<std::uint32_t>(entries_.size())};
                return;
            }
            if (slot.hash == hash && text::equalsNoCase(entries_[slot.entry - 1].name, name)) return;
        }
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t entry = 0;  // place + 1; 0 free
    };
    struct Entry {
        std::string_view name;
        std::int32_t id;
    };

    // The hash's high bits, spread by a multiply: near names land apart.
    std::size_t home(std::uint32_t hash) const { return (hash * 0x9E3779B1u) >> (32 - bits_); }

    static std::uint32_t hashNoCase(std::string_view name) {
        std::uint32_t hash = 2166136261u;
        for (const char c : name) hash = (hash ^ static_cast<unsigned char>(text::lowerAscii(c))) * 16777619u;
        return hash;
    }

    unsigned bits_ = 4;
    std::vector<Slot> slots_;
    std::vector<Entry> entries_;
};

template <class Row>
void noteNumbered(RulesBuilder& builder, NumberOfName& numbers) {
    Row* rows = rowsOf<Row>(builder);
    for (std::uint32_t i = 0; i < countOf<Row>(builder); ++i)
        if (rows[i].classicId != 0) numbers.add(rows[i].name, rows[i].classicId);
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
        std::int32_t id = weaponClasses.find(row.name);
        if (id == 0) id = patterns.find(row.name);
        row.classicId = id != 0 ? id : counter.next(kind);
        if (row.classicId != 0) own.add(row.name, row.classicId);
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
    NumberOfName weaponClasses(countOf<WeaponClassRow>(builder)), patterns(countOf<PatternRow>(builder));
    noteNumbered<WeaponClassRow>(builder, weaponClasses);
    noteNumbered<PatternRow>(builder, patterns);
    numberClasses<WeaponClassRow>(builder, classes, "WeaponClass", weaponClasses, patterns, weaponClasses);
    numberClasses<PatternRow>(builder, classes, "Pattern", weaponClasses, patterns, patterns);
}

}  // namespace halvren::rules
