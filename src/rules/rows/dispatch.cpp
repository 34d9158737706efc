/*
 * Turns a row call into a row of the matching kind's list: the name gives the slot, the slot gives
 * the spec, and the spec's parser fills a scratch row that either overwrites an earlier row of the
 * same key or is appended. Lists are raw bytes strided by the spec's row size, with a hash index
 * kept in step by appendBuilderRow. They grow on the heap until settleBuilderLists packs them into
 * an arena. Views taken before settling dangle once their list grows, settles or is cleared.
 */
#include "rules/rows/dispatch.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "base/text.h"
#include "rules/rows/extra_kinds.h"
#include "rules/rows/row_kind.h"

namespace halvren::rules {

namespace {

// A name's position is its slot: parseRuleRow uses the index found here for both kRuleSpecs and
// the builder's lists, so all of them must keep the order of RuleSlot.
constexpr std::string_view kRuleKindNames[ruleSlotCount] = {
    "MonsterAttack", "HeroAttack", "WdelayHero",  "Resist",        "KillIcon", "Glow",     "SkillIcon", "WeaponSound",
    "FxAs",          "WeaponClass", "WeaponFlags", "Pattern",      "Medicine", "HealBonus", "Action",   "ExpLevel",
    "IdleChatter",   "HiddenWeapons", "Value",     "AiProfile",    "Campaign", "Character", "Setting",
};

// Same rule for ExtraSlot: the index found here is cast straight to the enum.
constexpr std::string_view kExtraKindNames[extraSlotCount] = {
    "WeaponFx",   "FighterFx", "Abilities",     "FighterStrike", "AiScoring", "PanelPlace", "Windows",
    "MainMenu",   "ExeVideo",  "ExeMusic",      "Material",      "PostChain", "DistrictMusic", "UiSounds",
    "ExeAnims",   "UiEffects", "UiAssets",      "HoldPoints",    "Speaker",   "GridFloor",  "Transform",
    "MidDialog",  "Device",    "StateEffect",   "RepeatTrim",    "Canvas",
};

// putBuiltinRuleRows dereferences these entries without a null check, so each slot needs a spec.
constexpr const RowKindSpec* kRuleSpecs[ruleSlotCount] = {
    &monsterAttackKind, &heroAttackKind, &wdelayHeroKind, &resistKind,      &killIconKind,      &glowKind,
    &skillIconKind,     &weaponSoundKind, &fxAsKind,      &weaponClassKind, &weaponFlagsKind,   &patternKind,
    &medicineKind,      &healBonusKind,  &actionKind,     &expLevelKind,    &idleChatterKind,   &hiddenWeaponsKind,
    &valueKind,         &aiProfileKind,  &campaignKind,   &characterKind,   &settingKind,
};

// Returns N, one past the last slot, when no name matches; callers compare with the slot count
// before indexing.
template <std::size_t N>
std::size_t findKind(const std::string_view (&names)[N], std::string_view kind) {
    for (std::size_t i = 0; i < N; ++i)
        if (text::equalsNoCase(names[i], kind)) return i;
    return N;
}

// A row-sized scratch buffer, on the stack when it fits.
class RowScratch {
public:
    explicit RowScratch(const RowKindSpec& spec) {
        // A row of 512 bytes still fits in small_; one of 513 goes to the heap.
        if (spec.rowSize <= sizeof small_) {
            row_ = small_;
            return;
        }
        // The spare alignment bytes leave std::align room to move the start forward. A failed
        // allocation leaves row_ null, which the dispatchers report as OutOfMemory.
        big_.reset(new (std::nothrow) unsigned char[spec.rowSize + alignof(std::max_align_t)]);
        if (!big_) return;
        void* p = big_.get();
        std::size_t space = spec.rowSize + alignof(std::max_align_t);
        row_ = std::align(alignof(std::max_align_t), spec.rowSize, p, space);
    }
    void* get() const { return row_; }

private:
    alignas(std::max_align_t) unsigned char small_[512];
    std::unique_ptr<unsigned char[]> big_;
    void* row_ = nullptr;
};

// Widens before multiplying, so the byte offset is not cut to 32 bits.
unsigned char* rowAt(const RowKindSpec& spec, const BuilderList& list, std::uint32_t i) {
    return list.data + static_cast<std::size_t>(i) * spec.rowSize;
}

Status growList(const RowKindSpec& spec, BuilderList& list) {
    if (list.count < list.capacity) return {};
    // Capacity runs 8, 16, 32 and so on; a settled list of 5 rows goes to 10.
    std::uint32_t capacity = list.capacity == 0 ? 8 : list.capacity * 2;
    // Doubling 2^31 wraps to 0, which the first test catches. The second keeps the buffer below 2
    // GiB: rows of 1024 bytes stop at 2^20, since 2^21 would need 2^31 bytes. The third refuses
    // rows that max_align_t storage cannot align.
    if (capacity <= list.capacity || static_cast<std::uint64_t>(capacity) * spec.rowSize > 0x7FFFFFFFull ||
        spec.rowAlign > alignof(std::max_align_t))
        return Error::OutOfMemory;
    const std::size_t bytes = static_cast<std::size_t>(capacity) * spec.rowSize;
    // Rounded up to whole units: with 16-byte units, 100 bytes take 7.
    std::unique_ptr<std::max_align_t[]> grown(
        new std::max_align_t[(bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)]);
    auto* data = reinterpret_cast<unsigned char*>(grown.get());
    // Must come before the move below, which frees the old heap buffer that list.data may point
    // into.
    if (list.count) std::memcpy(data, list.data, static_cast<std::size_t>(list.count) * spec.rowSize);
    // A settled array stays where it is: installed views may still read it.
    list.grown = std::move(grown);
    list.data = data;
    list.capacity = capacity;
    // Kept in the list so that settling and installExtraRows can step through rows without the
    // spec.
    list.rowSize = spec.rowSize;
    return {};
}

// All of a builder's unsettled lists in one arena record: a record bigger
// than the arena's blocks gets a block of its own and leaves the rest of the
// current one unused, so one such record costs less than one per list.
template <std::size_t N>
void settleLists(script::Arena& arena, std::array<BuilderList, N>& lists) {
    constexpr std::size_t align = alignof(std::max_align_t);
    // Rounds a list's bytes up so that the next list starts aligned: with an alignment of 16, 3
    // rows of 20 bytes take 64, not 60. Both passes must use the same rounding, or the copies
    // would run past the record.
    const auto padded = [](const BuilderList& list) {
        return (static_cast<std::size_t>(list.count) * list.rowSize + align - 1) / align * align;
    };
    std::size_t total = 0;
    for (const BuilderList& list : lists)
        if (list.grown) total += padded(list);
    auto* out = total ? static_cast<unsigned char*>(arena.allocate(total, align)) : nullptr;
    for (BuilderList& list : lists) {
        // Lists without a heap buffer are empty or already settled, so settling again costs
        // nothing for them.
        if (!list.grown) continue;
        const std::size_t bytes = static_cast<std::size_t>(list.count) * list.rowSize;
        unsigned char* data = bytes ? out : nullptr;
        if (bytes) std::memcpy(data, list.data, bytes);
        out += padded(list);
        list.data = data;
        // No spare room is left, so the next append goes through growList and copies the rows back
        // to the heap instead of writing past this list's share of the record.
        list.capacity = list.count;
        list.grown.reset();
    }
}

// The earliest row of the key, by the index.
std::int64_t findKeyRow(const RowKindSpec& spec, const BuilderList& list, const void* row) {
    // A keyless kind has no index; its first row, if there is one, takes the amendment.
    if (!spec.hasKey()) return list.count ? 0 : -1;
    auto found = list.keyIndex.find(rowKeyHash(spec, row));
    if (found == list.keyIndex.end()) return -1;
    // Different keys can share a hash, so the keys themselves are compared. Indices were pushed in
    // list order, so the first match is the earliest.
    for (std::uint32_t i : found->second)
        if (rowKeyEqual(spec, rowAt(spec, list, i), row)) return i;
    return -1;
}

}  // namespace

// Frees only the heap buffer; settled rows belong to the arena and stay there.
void BuilderList::clear() {
    data = nullptr;
    count = capacity = rowSize = 0;
    keyIndex.clear();
    grown.reset();
}

void settleBuilderLists(script::Arena& arena, RulesBuilder& builder) { settleLists(arena, builder.lists); }
void settleBuilderLists(script::Arena& arena, ExtraRulesBuilder& builder) { settleLists(arena, builder.lists); }

// The record borrows the rows: settle the lists first if it must outlive further appends.
Rules RulesBuilder::record() const {
    Rules rules;
    for (std::size_t i = 0; i < ruleSlotCount; ++i) rules.slots[i] = lists[i].view();
    return rules;
}

void RulesBuilder::clear() {
    for (BuilderList& list : lists) list.clear();
}

void ExtraRulesBuilder::clear() {
    for (BuilderList& list : lists) list.clear();
}

std::string_view ruleKindName(RuleSlot slot) { return kRuleKindNames[static_cast<std::size_t>(slot)]; }
std::string_view extraKindName(ExtraSlot slot) { return kExtraKindNames[static_cast<std::size_t>(slot)]; }
const RowKindSpec* ruleKindSpec(RuleSlot slot) { return kRuleSpecs[static_cast<std::size_t>(slot)]; }
const RowKindSpec* extraKindSpec(ExtraSlot slot) { return extraKindSpecAt(slot); }

bool isRuleRowKind(std::string_view kind) { return findKind(kRuleKindNames, kind) < ruleSlotCount; }

Status appendBuilderRow(script::Arena&, const RowKindSpec& spec, BuilderList& list, const void* row) {
    // Growing comes first, so a refused growth leaves the index and the count as they were.
    HV_TRY(growList(spec, list));
    // The count before the increment is the new row's index.
    if (spec.hasKey()) list.keyIndex[rowKeyHash(spec, row)].push_back(list.count);
    // A byte copy: texts the row refers to are shared, not duplicated.
    std::memcpy(rowAt(spec, list, list.count), row, spec.rowSize);
    list.count += 1;
    return {};
}

Status dispatchRow(script::Arena& arena, const RowKindSpec& spec, BuilderList& list, const ExprNode& call,
                   RowError& code) {
    RowScratch scratch(spec);
    if (!scratch.get()) return Error::OutOfMemory;
    void* row = scratch.get();
    if (list.count > 0) {
        // Success and key do not depend on the base: key fields never come
        // from it, and with a base only key fields can be missing.
        RowError trialCode = RowError::notAValue;
        // Row 0 serves as base only to learn the key. With rows A, B, C and a call for B, this
        // parse yields key B, the index gives 1, and the parse below runs again on B so that
        // omitted fields come from B, not A.
        Status trial = spec.parseRow(arena, call, rowAt(spec, list, 0), row, trialCode);
        if (trial) {
            std::int64_t at = findKeyRow(spec, list, row);
            if (at >= 0) {
                void* target = rowAt(spec, list, static_cast<std::uint32_t>(at));
                // For row 0 the trial already used the right base, so its result is taken as it
                // is.
                if (at != 0) HV_TRY(spec.parseRow(arena, call, target, row, code));
                // The key is equal to the one overwritten, so the index needs no update.
                std::memcpy(target, row, spec.rowSize);
                return {};
            }
        } else if (trial.error() != Error::BadRow) {
            // Errors such as OutOfMemory stop here. BadRow goes on to the parse without a base,
            // which sets the caller's code; the trial's own code is dropped.
            return trial.error();
        }
    }
    // No earlier row has this key, so the row is parsed without a base.
    HV_TRY(spec.parseRow(arena, call, nullptr, row, code));
    return appendBuilderRow(arena, spec, list, row);
}

Status dispatchRowNaive(script::Arena& arena, const RowKindSpec& spec, BuilderList& list, const ExprNode& call,
                        RowError& code) {
    RowScratch scratch(spec);
    if (!scratch.get()) return Error::OutOfMemory;
    void* row = scratch.get();
    const bool keyed = spec.hasKey();
    for (std::uint32_t i = 0; i < list.count; ++i) {
        void* earlier = rowAt(spec, list, i);
        // A failure against one base is not reported; only the final parse writes to the caller's
        // code.
        RowError dropped = RowError::notAValue;
        Status parsed = spec.parseRow(arena, call, earlier, row, dropped);
        if (!parsed) {
            if (parsed.error() != Error::BadRow) return parsed.error();
            continue;
        }
        // The scratch row is compared with the very row it was parsed on, so a match can be copied
        // back at once. A keyless kind stops at the first row that parses.
        if (!keyed || rowKeyEqual(spec, row, earlier)) {
            std::memcpy(earlier, row, spec.rowSize);
            return {};
        }
    }
    HV_TRY(spec.parseRow(arena, call, nullptr, row, code));
    return appendBuilderRow(arena, spec, list, row);
}

namespace {

Status dispatchKind(script::Arena& arena, const RowKindSpec* spec, BuilderList* list, const ExprNode& call,
                    RowError& code) {
    // A known name without a parser gives the same code as an unknown name.
    if (!spec) return rowFail(code, RowError::unknownTable);
    return dispatchRow(arena, *spec, *list, call, code);
}

}  // namespace

Status parseRuleRow(script::Arena& arena, RulesBuilder& builder, const ExprNode& call, RowError& code) {
    // The kind is checked before ops.call is read, since other expressions carry no call.
    if (call.kind != script::ExprKind::call) return rowFail(code, RowError::unknownTable);
    std::size_t slot = findKind(kRuleKindNames, call.ops.call->name);
    if (slot == ruleSlotCount) return rowFail(code, RowError::unknownTable);
    return dispatchKind(arena, kRuleSpecs[slot], &builder.lists[slot], call, code);
}

Status parseExtraRow(script::Arena& arena, ExtraRulesBuilder& builder, const ExprNode& call, RowError& code) {
    if (call.kind != script::ExprKind::call) return rowFail(code, RowError::unknownTable);
    std::size_t slot = findKind(kExtraKindNames, call.ops.call->name);
    if (slot == extraSlotCount) return rowFail(code, RowError::unknownTable);
    return dispatchKind(arena, extraKindSpec(static_cast<ExtraSlot>(slot)), &builder.lists[slot], call, code);
}

}  // namespace halvren::rules
