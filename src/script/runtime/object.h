#pragma once

// The script side of world objects and components: variables with their
// declared kinds, the conversions applied when a value is stored, and the
// accessors of well-known variables.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "script/arena.h"
#include "script/symbols.h"
#include "script/syntax.h"
#include "script/value.h"

namespace halvren::world::state {
struct WorldObject;
}
namespace halvren::script {
struct TraitRecord;
}

namespace halvren::script::runtime {

struct ScriptClass;

struct VarSlot {
    ScriptValue value;
    VarKind kind = VarKind::any;
};

// Insertion-ordered variables keyed by SymbolId; a hash index from eight on.
class VarTable {
public:
    std::uint32_t count() const { return static_cast<std::uint32_t>(keys_.size()); }
    SymbolId keyAt(std::uint32_t i) const { return keys_[i]; }
    VarSlot& slotAt(std::uint32_t i) { return slots_[i]; }
    const VarSlot& slotAt(std::uint32_t i) const { return slots_[i]; }
    std::optional<std::uint32_t> indexOf(SymbolId id) const;
    // indexOf trying `hint` first; a found place is written back to it.
    std::optional<std::uint32_t> indexOf(SymbolId id, std::uint32_t& hint) const {
        if (hint < keys_.size() && keys_[hint] == id) return hint;
        auto at = indexOf(id);
        if (at) hint = *at;
        return at;
    }
    // indexOf's slot, none when absent: a pointer comes back in a register,
    // where an optional is read back from memory just after it is written.
    VarSlot* slotOf(SymbolId id, std::uint32_t& hint) {
        if (hint < keys_.size() && keys_[hint] == id) [[likely]]
            return &slots_[hint];
        return slotOfMissed(id, hint);
    }
    VarSlot* slotOfMissed(SymbolId id, std::uint32_t& hint);
    // Adds at the end; the caller has checked that the id is new.
    void add(SymbolId id, const VarSlot& slot);
    // Variable i takes a string copied into bytes of its own. The bytes it
    // held go to `retired`, so views into them stay valid until that clears.
    Status storeText(std::uint32_t i, std::string_view text, std::vector<std::unique_ptr<char[]>>& retired);
    // The bytes variable i's own text holds.
    std::uint64_t textBytesAt(std::uint32_t i) const { return texts_[i].size; }

private:
    void rebuildIndex(std::vector<std::uint32_t> fresh);
    std::vector<SymbolId> keys_;
    std::vector<VarSlot> slots_;
    struct OwnedText {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
    };
    std::vector<OwnedText> texts_;  // owned bytes per variable
    std::vector<std::uint32_t> index_;  // open addressing, index + 1; 0 free
};

struct ScriptObject {
    std::string_view name;
    ScriptClass* cls = nullptr;
    VarTable vars;
    world::state::WorldObject* engine = nullptr;
    ReferenceHeader ref;
    ScriptObject* host = nullptr;
    std::vector<ScriptObject*> components;
    std::array<std::uint64_t, 4> methodSet{};
    // The foundation trait of its host kind word; none when no trait has it.
    const TraitRecord* kindTrait = nullptr;
    std::uint8_t active = 1;
    std::uint8_t roleMask = 0;
    std::uint8_t neededRoles = 0;
    // 1 on a component the rules gave a fighter, which a later synchronisation may drop.
    std::uint8_t attached_by_rules = 0;

    ScriptObject() { ref.object = this; }
    ScriptObject(const ScriptObject&) = delete;
    ScriptObject& operator=(const ScriptObject&) = delete;
};

// The object an object reference designates; none for other values and for
// the placeholder of a saved reference whose object is gone.
inline ScriptObject* objectOfValue(const ScriptValue& value) {
    if (value.kind != ValueKind::object || value.payload.object == nullptr) return nullptr;
    return static_cast<ScriptObject*>(value.payload.object->object);
}
// A reference to the object; making one writes the name into its header.
inline ScriptValue referenceTo(ScriptObject& object) {
    if (object.ref.name.empty()) object.ref.name = object.name;
    return ScriptValue::ofObject(&object.ref);
}

// The zero of a kind: int 0, float 0, the empty text, false, nil.
ScriptValue zeroOfKind(VarKind kind);
// Only the low three bits count; 6 and 7 behave as string.
VarKind varKindOfByte(std::uint8_t byte);

// Adds the variable unless the object has one of that id already (which
// keeps its value and kind). The name is interned as given. OutOfMemory.
Status setObjectVar(ScriptObject& object, std::string_view loweredName, const VarSlot& slot);
VarSlot* findObjectVariable(ScriptObject& object, SymbolId id);
// A lower-case variable name's id, looked up until the name exists, then
// kept: readers keep one per name they read.
struct VarNameCache {
    SymbolId id = 0;
    bool resolved = false;
};
// The object's variable of that name; none when missing or never interned.
VarSlot* cachedObjectVariable(ScriptObject& object, VarNameCache& cache, std::string_view name);

Result<ScriptValue> coerceValue(const ScriptValue& value, VarKind kind, Arena& arena);
Result<ScriptValue> valueToText(const ScriptValue& value, Arena& arena);
float valueAsFloat(const ScriptValue& value);

// Slot accessors: none when the object lacks the variable. They never intern.
VarSlot* xSlot(ScriptObject& object);
VarSlot* ySlot(ScriptObject& object);
VarSlot* zSlot(ScriptObject& object);
VarSlot* explodableSlot(ScriptObject& object);
VarSlot* ownerSlot(ScriptObject& object);
VarSlot* framesPerSecondSlot(ScriptObject& object);
VarSlot* classicIdSlot(ScriptObject& object);
VarSlot* meshmorphSlot(ScriptObject& object);
VarSlot* outsidePartySlot(ScriptObject& object);
VarSlot* angleSlot(ScriptObject& object);
VarSlot* placeSlot(ScriptObject& object);
VarSlot* countSlot(ScriptObject& object);
VarSlot* cntItmSlot(ScriptObject& object);
VarSlot* speedScaleSlot(ScriptObject& object);
VarSlot* footprintTilesSlot(ScriptObject& object);
// Int readers: 0 when the object lacks the variable.
std::int32_t explosiveValue(ScriptObject& object);
std::int32_t outsidePartyValue(ScriptObject& object);
std::int32_t framesPerSecondValue(ScriptObject& object);
std::int32_t classicIdValue(ScriptObject& object);
std::int32_t footprintTilesValue(ScriptObject& object);
// `speed_scale` as a float; 1.0 when missing or not above 0.
float speedScaleValue(ScriptObject& object);

struct Point3 {
    float x = 0, y = 0, z = 0;
};
void setPosition(ScriptObject& object, Point3 point);
// Writes a float by the position rule: int variables get it truncated.
void setFloatByKind(VarSlot& slot, float value);
VarSlot* setCountValue(ScriptObject& object, std::int32_t value);
VarSlot* setPlaceValue(ScriptObject& object, std::int32_t value);
Point3 positionOf(ScriptObject& object);
std::optional<bool> isExplodable(ScriptObject& object);
std::string_view meshmorphName(ScriptObject& object);
// The object moves' and item words' variables.
VarSlot* posXSlot(ScriptObject& object);
VarSlot* posYSlot(ScriptObject& object);
VarSlot* stateSlot(ScriptObject& object);
VarSlot* useAnimSlot(ScriptObject& object);
VarSlot* kindSlot(ScriptObject& object);
// An int variable gets the int, a float one the int as a float; other kinds
// and a missing variable are left alone.
VarSlot* setPosXValue(ScriptObject& object, std::int32_t value);
VarSlot* setPosYValue(ScriptObject& object, std::int32_t value);
VarSlot* setStateValue(ScriptObject& object, std::int32_t value);

}  // namespace halvren::script::runtime
