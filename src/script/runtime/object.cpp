/*
 * Stores the variables of script objects and converts values from one kind to another. A VarTable
 * keeps keys, slots and owned texts in three parallel lists, scanned from the start while short
 * and searched through a hash index once long. It has no removal, so a variable's index stays good
 * as others are added. The accessors of named variables go through static cells shared by all
 * objects, which remember the name's symbol id and the place it was last found. The typed readers
 * and setters build on those accessors and meet a missing variable with a default or by writing
 * nothing.
 */
#include "script/runtime/object.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
#include <string>

#include "rules/rules.h"
#include "script/symbols.h"

namespace halvren::script::runtime {

namespace {

// Callers keep only the low bits of the product. The multiplier is odd, so two ids that differ in
// those low bits start at different cells.
std::uint32_t hashId(SymbolId id) { return id * 2654435761u; }

constexpr std::uint32_t kIndexFrom = 8;

}  // namespace

// The probe loop has no end test of its own: it stops because add keeps at least half of the index
// cells free. Cells hold the variable's index plus one, so that zero can mean free.
std::optional<std::uint32_t> VarTable::indexOf(SymbolId id) const {
    if (index_.empty()) {
        for (std::uint32_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == id) return i;
        return std::nullopt;
    }
    // The index size is a power of two, so the mask does the work of a modulo, both for the first
    // cell and for the wrap at the end.
    const auto mask = static_cast<std::uint32_t>(index_.size() - 1);
    for (std::uint32_t at = hashId(id) & mask;; at = (at + 1) & mask) {
        std::uint32_t entry = index_[at];
        if (entry == 0) return std::nullopt;
        if (keys_[entry - 1] == id) return entry - 1;
    }
}

// The slow half of slotOf, for when the hint was wrong. An absent id leaves the hint as it was.
VarSlot* VarTable::slotOfMissed(SymbolId id, std::uint32_t& hint) {
    const std::optional<std::uint32_t> at = indexOf(id);
    if (!at) return nullptr;
    hint = *at;
    return &slots_[*at];
}

// Takes a zero-filled list whose size is a power of two above the number of keys; a stale cell or
// a full list would break the probing. The new key must already be in keys_, since add does not
// insert it separately after a rebuild.
void VarTable::rebuildIndex(std::vector<std::uint32_t> fresh) {
    index_ = std::move(fresh);
    const auto mask = static_cast<std::uint32_t>(index_.size() - 1);
    for (std::uint32_t i = 0; i < keys_.size(); ++i) {
        std::uint32_t at = hashId(keys_[i]) & mask;
        while (index_[at] != 0) at = (at + 1) & mask;
        index_[at] = i + 1;
    }
}

namespace {

template <class T>
void reserveFor(std::vector<T>& list, std::size_t count) {
    // Growing at least twofold keeps repeated adds from reallocating each time: at capacity 8, a
    // request for 9 reserves 16.
    if (list.capacity() < count) list.reserve(std::max(count, list.capacity() * 2));
}

}  // namespace

// The id must be new, as a duplicate key would never be found behind the first. Growing the lists
// may move the slots, so a VarSlot pointer taken earlier must not be used after an add.
void VarTable::add(SymbolId id, const VarSlot& slot) {
    // Every allocation comes before the table changes: an add that runs out
    // of memory leaves the three lists the same length and the index whole.
    const std::size_t count = keys_.size() + 1;
    std::vector<std::uint32_t> fresh;
    // The eighth variable makes the first index, of 16 cells. The ninth needs 18, so the size
    // doubles to 32, which lasts until the seventeenth.
    if (count >= kIndexFrom && count * 2 > index_.size()) {
        std::size_t size = 16;
        while (size < count * 2) size *= 2;
        fresh.assign(size, 0);
    }
    reserveFor(keys_, count);
    reserveFor(slots_, count);
    reserveFor(texts_, count);
    keys_.push_back(id);
    slots_.push_back(slot);
    texts_.emplace_back();
    if (!fresh.empty()) {
        rebuildIndex(std::move(fresh));
    } else if (!index_.empty()) {
        const auto mask = static_cast<std::uint32_t>(index_.size() - 1);
        std::uint32_t at = hashId(id) & mask;
        while (index_[at] != 0) at = (at + 1) & mask;
        // The key is already appended, so the new size is its index plus one, the form indexOf
        // expects.
        index_[at] = static_cast<std::uint32_t>(keys_.size());
    }
}

// The new bytes are filled before the old ones are retired, so the text may be a view of the
// variable's own current string. When memory runs out here, the variable keeps its old value. The
// slot's declared kind is neither checked nor changed.
Status VarTable::storeText(std::uint32_t i, std::string_view text, std::vector<std::unique_ptr<char[]>>& retired) {
    std::unique_ptr<char[]> bytes;
    if (!text.empty()) {
        bytes.reset(new (std::nothrow) char[text.size()]);
        if (!bytes) return Error::OutOfMemory;
        std::memcpy(bytes.get(), text.data(), text.size());
    }
    if (texts_[i].bytes) retired.push_back(std::move(texts_[i].bytes));
    // This has to come before the move below empties the pointer. The move hands over ownership
    // without shifting the bytes, so their address stays right.
    slots_[i].value = ScriptValue::ofString(std::string_view(bytes.get(), text.size()));
    texts_[i] = {std::move(bytes), text.size()};
    return {};
}

ScriptValue zeroOfKind(VarKind kind) {
    switch (kind) {
        case VarKind::int_: return ScriptValue::ofInt(0);
        case VarKind::float_: return ScriptValue::ofFloat(0.0f);
        case VarKind::string:
        // An object variable starts as empty text, not as a null reference.
        case VarKind::object: return ScriptValue::ofString({});
        case VarKind::bool_: return ScriptValue::ofBool(false);
        case VarKind::any: return ScriptValue::nil();
    }
    return ScriptValue::ofString({});
}

VarKind varKindOfByte(std::uint8_t byte) {
    // The mask makes every byte usable: 9 becomes 1 and is cast to a kind, 14 becomes 6 and falls
    // to string.
    byte &= 7;
    return byte >= 6 ? VarKind::string : static_cast<VarKind>(byte);
}

// The name is interned before the object is searched, so it gets a symbol even when the variable
// exists already. The search also meets add's demand for a new id.
Status setObjectVar(ScriptObject& object, std::string_view loweredName, const VarSlot& slot) {
    HV_TRY_ASSIGN(SymbolId id, internLowered(loweredName));
    if (object.vars.indexOf(id)) return {};
    object.vars.add(id, slot);
    return {};
}

VarSlot* findObjectVariable(ScriptObject& object, SymbolId id) {
    auto at = object.vars.indexOf(id);
    return at ? &object.vars.slotAt(*at) : nullptr;
}

// The cache depends on the name alone, so one serves many objects. Once it is resolved the name
// argument is no longer read, so a cache must stay with one name.
VarSlot* cachedObjectVariable(ScriptObject& object, VarNameCache& cache, std::string_view name) {
    if (!cache.resolved) {
        const std::optional<SymbolId> id = lookupSymbol(name);
        // A failed lookup is not remembered, so a name interned later is still found by the next
        // call.
        if (!id) return nullptr;
        cache.id = *id;
        cache.resolved = true;
    }
    return findObjectVariable(object, cache.id);
}

float valueAsFloat(const ScriptValue& value) {
    switch (value.kind) {
        case ValueKind::int_: return static_cast<float>(value.payload.i);
        case ValueKind::float_: return value.payload.f;
        case ValueKind::bool_: return value.payload.b ? 1.0f : 0.0f;
        // Text counts only if all of it is a number once outer spaces and one leading plus are
        // gone: " +1.5 " gives 1.5, while "1.5x", empty text and a number out of range give 0. The
        // plus is cut by hand because from_chars does not accept one.
        case ValueKind::string: {
            std::string_view text = value.payload.s;
            while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
            while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
            if (!text.empty() && text.front() == '+') text.remove_prefix(1);
            float out = 0.0f;
            auto result = std::from_chars(text.data(), text.data() + text.size(), out);
            if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return 0.0f;
            return out;
        }
        default: return 0.0f;
    }
}

// Text comes back as it is, without touching the arena. Numbers are built in a local string and so
// must be copied into the arena before it goes.
Result<ScriptValue> valueToText(const ScriptValue& value, Arena& arena) {
    switch (value.kind) {
        case ValueKind::string: return value;
        case ValueKind::nil: return ScriptValue::ofString({});
        case ValueKind::bool_: return ScriptValue::ofString(value.payload.b ? "true" : "false");
        case ValueKind::object:
            // The name is read from the reference header, which referenceTo fills in when a
            // reference is made.
            return ScriptValue::ofString(value.payload.object != nullptr ? value.payload.object->name : std::string_view());
        case ValueKind::float_: {
            std::string out;
            writeFloatValue(out, value.payload.f);
            if (out.empty()) out = "(float)";
            return ScriptValue::ofString(arena.copyText(out));
        }
        default: {
            std::string out;
            writeValue(out, value);
            return ScriptValue::ofString(arena.copyText(out));
        }
    }
}

// The kind passes through varKindOfByte first, so an odd value acts as string. The string and
// object kinds share the last case: a reference stored in an object variable becomes its name.
Result<ScriptValue> coerceValue(const ScriptValue& value, VarKind kind, Arena& arena) {
    switch (varKindOfByte(static_cast<std::uint8_t>(kind))) {
        case VarKind::int_:
            switch (value.kind) {
                case ValueKind::int_: return value;
                case ValueKind::float_: return ScriptValue::ofInt(floatAsInt(value.payload.f));
                case ValueKind::bool_: return ScriptValue::ofInt(value.payload.b ? 1 : 0);
                // Text is not parsed for an int variable: "12" becomes 0 here, though a float
                // variable would get 12.
                default: return ScriptValue::ofInt(0);
            }
        case VarKind::float_: return ScriptValue::ofFloat(valueAsFloat(value));
        case VarKind::bool_: return ScriptValue::ofBool(truthOfValue(value));
        case VarKind::any: return value;
        default: return valueToText(value, arena);
    }
}

namespace {

// The static cell of one accessor: the name's id once interned, and where
// it was last found.
struct AccessorCell {
    bool resolved = false;
    SymbolId id = 0;
    // Only a guess, since the next object may order its variables differently. accessSlot checks
    // the key there before trusting it.
    std::uint32_t lastIndex = 0;
};

// Objects that hold the variable at the same index are served without a search. Otherwise indexOf
// finds it and the cell moves to the new place; a miss leaves the cell alone.
VarSlot* accessSlot(ScriptObject& object, AccessorCell& cell, std::string_view name) {
    if (!cell.resolved) {
        auto id = lookupSymbol(name);
        if (!id) return nullptr;
        cell.id = *id;
        cell.resolved = true;
    }
    VarTable& vars = object.vars;
    if (cell.lastIndex < vars.count() && vars.keyAt(cell.lastIndex) == cell.id) return &vars.slotAt(cell.lastIndex);
    auto at = vars.indexOf(cell.id);
    if (!at) return nullptr;
    cell.lastIndex = *at;
    return &vars.slotAt(*at);
}

std::int32_t intOfSlot(const VarSlot* slot) { return slot != nullptr ? valueAsInt(slot->value) : 0; }

}  // namespace

// Each expansion has its own static cell, as a resolved cell answers for its first name whatever
// text is passed.
#define HV_SLOT_ACCESSOR(function, text)                  \
    VarSlot* function(ScriptObject& object) {             \
        static AccessorCell cell;                         \
        return accessSlot(object, cell, text);            \
    }
HV_SLOT_ACCESSOR(xSlot, "x")
HV_SLOT_ACCESSOR(ySlot, "y")
HV_SLOT_ACCESSOR(zSlot, "z")
HV_SLOT_ACCESSOR(explodableSlot, "explodable")
HV_SLOT_ACCESSOR(ownerSlot, "owner")
HV_SLOT_ACCESSOR(framesPerSecondSlot, "frames_per_second")
HV_SLOT_ACCESSOR(classicIdSlot, "classic_id")
HV_SLOT_ACCESSOR(meshmorphSlot, "meshmorph")
HV_SLOT_ACCESSOR(outsidePartySlot, "outside_party")
HV_SLOT_ACCESSOR(angleSlot, "angle")
HV_SLOT_ACCESSOR(placeSlot, "place")
HV_SLOT_ACCESSOR(countSlot, "count")
HV_SLOT_ACCESSOR(cntItmSlot, "cnt_itm")
HV_SLOT_ACCESSOR(explosiveSlot, "explosive")
HV_SLOT_ACCESSOR(speedScaleSlot, "speed_scale")
HV_SLOT_ACCESSOR(footprintTilesSlot, "footprint_tiles")
#undef HV_SLOT_ACCESSOR

std::int32_t explosiveValue(ScriptObject& object) { return intOfSlot(explosiveSlot(object)); }
std::int32_t outsidePartyValue(ScriptObject& object) { return intOfSlot(outsidePartySlot(object)); }
std::int32_t framesPerSecondValue(ScriptObject& object) { return intOfSlot(framesPerSecondSlot(object)); }
std::int32_t classicIdValue(ScriptObject& object) { return intOfSlot(classicIdSlot(object)); }
std::int32_t footprintTilesValue(ScriptObject& object) { return intOfSlot(footprintTilesSlot(object)); }

float speedScaleValue(ScriptObject& object) {
    const VarSlot* slot = speedScaleSlot(object);
    const float scale = slot != nullptr ? valueAsFloat(slot->value) : 0.0f;
    // Written so that a NaN also fails the comparison and gives 1.
    return scale > 0.0f ? scale : 1.0f;
}

// Every kind but int receives a float, even string, so the stored value may differ from the
// declared kind. setIntByKind is stricter.
void setFloatByKind(VarSlot& slot, float value) {
    if (slot.kind == VarKind::int_)
        slot.value = ScriptValue::ofInt(floatAsInt(value));
    else
        slot.value = ScriptValue::ofFloat(value);
}

// Each coordinate stands alone: an object without z still gets x and y.
void setPosition(ScriptObject& object, Point3 point) {
    if (VarSlot* slot = xSlot(object)) setFloatByKind(*slot, point.x);
    if (VarSlot* slot = ySlot(object)) setFloatByKind(*slot, point.y);
    if (VarSlot* slot = zSlot(object)) setFloatByKind(*slot, point.z);
}

namespace {

// The slot is returned even when its kind kept the value from being written, so a non-null result
// does not prove a store.
VarSlot* setIntByKind(VarSlot* slot, std::int32_t value) {
    if (slot == nullptr) return nullptr;
    if (slot->kind == VarKind::int_) slot->value = ScriptValue::ofInt(value);
    else if (slot->kind == VarKind::float_) slot->value = ScriptValue::ofFloat(static_cast<float>(value));
    return slot;
}

float floatOfSlot(const VarSlot* slot) { return slot != nullptr ? valueAsFloat(slot->value) : 0.0f; }

}  // namespace

VarSlot* setCountValue(ScriptObject& object, std::int32_t value) { return setIntByKind(countSlot(object), value); }
VarSlot* setPlaceValue(ScriptObject& object, std::int32_t value) { return setIntByKind(placeSlot(object), value); }

Point3 positionOf(ScriptObject& object) {
    return {floatOfSlot(xSlot(object)), floatOfSlot(ySlot(object)), floatOfSlot(zSlot(object))};
}

// No answer means either that project mode is off or that the variable is missing; false means it
// is there and reads as 0.
std::optional<bool> isExplodable(ScriptObject& object) {
    if (!rules::projectMode()) return std::nullopt;
    VarSlot* slot = explodableSlot(object);
    if (slot == nullptr) return std::nullopt;
    return valueAsInt(slot->value) != 0;
}

std::string_view meshmorphName(ScriptObject& object) {
    VarSlot* slot = meshmorphSlot(object);
    // The test is on the value held now, not on the declared kind, because payload.s may be read
    // only while the value is a string.
    if (slot == nullptr || slot->value.kind != ValueKind::string) return {};
    return slot->value.payload.s;
}

namespace {

// One cell per name: sharing one between two accessors would make the second return the first
// one's variable.
AccessorCell posXCell, posYCell, stateCell, useAnimCell, kindCell;

}  // namespace

VarSlot* posXSlot(ScriptObject& object) { return accessSlot(object, posXCell, "pos_x"); }
VarSlot* posYSlot(ScriptObject& object) { return accessSlot(object, posYCell, "pos_y"); }
VarSlot* stateSlot(ScriptObject& object) { return accessSlot(object, stateCell, "state"); }
VarSlot* useAnimSlot(ScriptObject& object) { return accessSlot(object, useAnimCell, "use_anim"); }
VarSlot* kindSlot(ScriptObject& object) { return accessSlot(object, kindCell, "kind"); }
VarSlot* setPosXValue(ScriptObject& object, std::int32_t value) { return setIntByKind(posXSlot(object), value); }
VarSlot* setPosYValue(ScriptObject& object, std::int32_t value) { return setIntByKind(posYSlot(object), value); }
VarSlot* setStateValue(ScriptObject& object, std::int32_t value) { return setIntByKind(stateSlot(object), value); }

}  // namespace halvren::script::runtime
