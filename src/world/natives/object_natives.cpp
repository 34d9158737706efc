// Objects' classes, their removal flags, active animations' impulses and text effects over actors.
#include <string>

#include "base/memory_boundary.h"
#include "battle/texts/combat_texts.h"
#include "classic/build_entity_table.h"
#include "classic/classic_texts.h"
#include "core/natives/native_args.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/ui_rows.h"
#include "script/runtime/native_bodies.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "world/natives/native_families.h"
#include "world/natives/native_values.h"

namespace halvren::world {

using script::ScriptValue;
using script::ValueKind;
using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;

namespace {

// An object that is not found gives an empty text rather than 0, so the answer is a text in both
// cases.
Result<ScriptValue> nativeGetClass(void* context, ScriptRuntime& runtime, ScriptObject* self, const ScriptValue* args,
                                   std::uint32_t count) {
    ScriptObject* object = core::thisOrArgObject(nativeWorldOrNone(context), runtime, self, args, count);
    if (object == nullptr) return ScriptValue::ofString({});
    return ScriptValue::ofString(script::runtime::objectClassName(runtime, object->cls));
}

// Out of play for good: neither updated nor drawn, and gone from the level.
Result<ScriptValue> nativeDeleteObject(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                       std::uint32_t count) {
    if (ScriptObject* object = core::argToObject(nativeWorldOrNone(context), runtime, args, count)) {
        // Two marks are set: active, which EnableObject can turn back on, and disabled, which it
        // does not touch. The object is not freed here, so pointers held by others, such as a
        // rider's carrier, are not cut.
        object->active = 0;
        if (object->engine != nullptr) object->engine->disabled = 1;
    }
    return ScriptValue::ofInt(0);
}

// Shared by the two natives below. It writes active alone, so enabling an object after
// DeleteObject leaves its engine record disabled.
Result<ScriptValue> setEnabled(void* context, ScriptRuntime& runtime, const ScriptValue* args, std::uint32_t count,
                               std::uint8_t enabled) {
    if (ScriptObject* object = core::argToObject(nativeWorldOrNone(context), runtime, args, count)) object->active = enabled;
    return ScriptValue::ofInt(0);
}

Result<ScriptValue> nativeDisableObject(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                        std::uint32_t count) {
    return setEnabled(context, runtime, args, count, 0);
}

Result<ScriptValue> nativeEnableObject(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                       std::uint32_t count) {
    return setEnabled(context, runtime, args, count, 1);
}

Result<ScriptValue> nativeAbaImpulse(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                     std::uint32_t count) {
    ScriptObject* object = core::argToObject(nativeWorldOrNone(context), runtime, args, count);
    // Only active animations have the states stepped below; an object of another kind is left as
    // it is.
    if (object == nullptr || object->engine == nullptr || object->engine->kind != state::ObjectKind::active_anim)
        return ScriptValue::ofInt(0);
    const script::runtime::VarSlot* slot = script::runtime::stateSlot(*object);
    // An object without a state slot is treated as being in state 0, so its first impulse asks for
    // state 1.
    const std::int32_t now = slot != nullptr ? script::valueAsInt(slot->value) : 0;
    // States 0 and 3 go to 1, states 1 and 2 go to 3, and others stay. Repeated impulses from 0
    // thus give 1, 3, 1, 3. The state is read once beforehand, so one impulse makes one step.
    if (now == 0 || now == 3) script::runtime::setStateValue(*object, 1);
    else if (now == 1 || now == 2) script::runtime::setStateValue(*object, 3);
    return ScriptValue::ofInt(0);
}

// A number as it is, a text as an interface text key; none for an unknown key.
std::optional<std::int32_t> textIdOf(const ScriptValue& value) {
    switch (value.kind) {
        case ValueKind::int_: return value.payload.i;
        case ValueKind::float_: return script::floatAsInt(value.payload.f);
        case ValueKind::bool_: return value.payload.b ? 1 : 0;
        case ValueKind::string: {
            // The hook may not be set; a text then counts as an unknown key and yields none.
            const classic::UiTextKeyHook byKey = classic::uiTextKeyHook();
            const std::optional<std::uint32_t> id = byKey != nullptr ? byKey(value.payload.s) : std::nullopt;
            if (!id) return std::nullopt;
            return static_cast<std::int32_t>(*id);
        }
        // Kinds that are neither number nor text give id 0, not none, so the caller still goes on
        // to show a text.
        default: return 0;
    }
}

// The view points into the current table or at the literal, so the caller has to use it while that
// table stands. A missing table and a missing id both end at the literal.
std::string_view gameText(std::int32_t id) {
    if (const classic::ClassicTextTable* table = classic::currentClassicTexts()) {
        if (auto found = table->texts.find(id); found != table->texts.end()) return found->second;
    }
    return "No ammo";
}

// Shows a text over an actor and queues a sound with it. The text can be chosen by the script, but
// its kind and its sound are those of missing ammunition whatever it says.
Result<ScriptValue> nativeTextEffect(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                     std::uint32_t count) {
    state::World& world = nativeWorld(context);
    if (count < 2) return ScriptValue::ofInt(0);
    ScriptObject* actor = script::runtime::objectByName(runtime, core::argText(args, count, 0));
    // An actor that has not been placed gets no text, since the text is put at its position.
    if (actor == nullptr || actor->engine == nullptr || actor->engine->placed == 0) return ScriptValue::ofInt(0);
    const std::optional<std::int32_t> id = textIdOf(args[1]);
    // An unknown text key stops here, with neither text nor sound. An unknown number passes, and
    // gameText then supplies "No ammo".
    if (!id) return ScriptValue::ofInt(0);
    const script::runtime::Point3 at = script::runtime::positionOf(*actor);
    const rules::UiSoundsRow* sounds = rules::currentExtraRow<rules::UiSoundsRow>();
    // The row's sound is used only when it is filled in; no row and an empty name both lead to the
    // built-in one.
    const std::string_view sound = sounds != nullptr && !sounds->noAmmo.empty() ? sounds->noAmmo : std::string_view("battle_noammo");
    HV_TRY(withMemoryBoundary([&]() -> Status {
        world.combat_texts.push_back(battle::makeCombatText(at.x, at.y, at.z, gameText(*id), battle::CombatTextKind::no_ammo));
        state::SoundRequest request;
        request.name = std::string(sound);
        world.sound_queue.push_back(std::move(request));
        return {};
    }));
    return ScriptValue::ofInt(0);
}

}  // namespace

// Only the text effect is wrapped, because it uses the World's lists directly. The others pass
// their World on as a pointer that may be null.
void registerObjectNatives() {
    script::runtime::addNativeBodies({
        {"GetClass", nativeGetClass},
        {"DeleteObject", nativeDeleteObject},
        {"DisableObject", nativeDisableObject},
        {"EnableObject", nativeEnableObject},
        {"ABA_Impulse", nativeAbaImpulse},
        {"Actor_TextEffect", needsWorld<nativeTextEffect>},
    });
}

}  // namespace halvren::world
