// Scriptlets, dialogs, fades, the signature, videos and the interface modes.
#include <string>

#include "base/memory_boundary.h"
#include "base/text.h"
#include "battle/state/battle_state.h"
#include "core/natives/native_args.h"
#include "script/runtime/native_bodies.h"
#include "world/interact/dialog_box.h"
#include "world/interact/dialog_start.h"
#include "world/natives/level_deferral.h"
#include "world/natives/native_families.h"
#include "world/natives/native_values.h"
#include "world/tick/scriptlet_requests.h"

namespace halvren::world {

using script::ScriptValue;
using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;

namespace {

// A scene that does not start is no error of the script.
Result<ScriptValue> nativeStartScriptlet(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args,
                                         std::uint32_t count) {
    // Nothing is started here directly: requestScriptlet takes the name and answers with a Status,
    // and the script gets 0 whichever way that goes.
    const std::string_view name = core::argText(args, count, 0);
    if (Status started = requestScriptlet(nativeWorld(context), name); !started) logScriptletWarning(name, started.error());
    return ScriptValue::ofInt(0);
}

// Hands a scene name to the outermost world in the chain of callers. While that world has a scene
// running the name is kept in its addon_scriptlet, otherwise it is requested at once just as
// StartScriptlet does.
Result<ScriptValue> nativeSetAddonScriptlet(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args,
                                            std::uint32_t count) {
    const std::string_view name = core::argText(args, count, 0);
    // Climbs calling_world until a world has no caller. If C called B and B called A, a call made
    // in A ends at C; a world without a caller takes the name itself. The chain must not close on
    // itself, or the loop would not end.
    state::World* taker = &nativeWorld(context);
    while (taker->calling_world != nullptr) taker = taker->calling_world;
    Status done = withMemoryBoundary([&]() -> Status {
        // There is a single slot, so a second call during the same run replaces the first name
        // instead of queueing behind it.
        if (taker->scriptlet_run.running != 0) {
            taker->addon_scriptlet = std::string(name);
            return {};
        }
        return requestScriptlet(*taker, name);
    });
    // A failure to store the name and a failure to request it both end here as a warning, so
    // neither stops the script.
    if (!done) logScriptletWarning(name, done.error());
    return ScriptValue::ofInt(0);
}

// The one argument fills both name parameters of startDialog. Unlike the scriptlet natives, a
// dialog that cannot start returns its error to the caller.
Result<ScriptValue> nativeDialog(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    const std::string_view name = core::argText(args, count, 0);
    HV_TRY(startDialog(nativeWorld(context), name, name));
    return ScriptValue::ofInt(0);
}

// Passes two separate names to startDialog, so equal arguments give the same call as Dialog.
Result<ScriptValue> nativeDialogInit(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args,
                                     std::uint32_t count) {
    HV_TRY(startDialog(nativeWorld(context), core::argText(args, count, 0), core::argText(args, count, 1)));
    return ScriptValue::ofInt(0);
}

Result<ScriptValue> nativeFadeIn(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    state::World& world = nativeWorld(context);
    // When the call has been deferred, the fade must stay untouched here, or the present picture
    // would change as well.
    HV_TRY_ASSIGN(bool deferred, deferLevelCall(world, state::DeferredKind::fade_in, args, count));
    if (!deferred) {
        // The level jumps to 1 and the target is 0, so a fade already under way starts over from
        // the top.
        world.fade_level = 1.0f;
        world.fade_target = 0.0f;
    }
    return ScriptValue::ofInt(0);
}

Result<ScriptValue> nativeSignature(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args,
                                    std::uint32_t count) {
    state::World& world = nativeWorld(context);
    const std::int32_t ticks = core::argInt(args, count, 0);
    // The count must be tested as well, since argInt gives back a plain number even for an absent
    // argument. Signature(0) still sets a record with length 0, while Signature() and
    // Signature(-1) reset it. Testing the sign before the cast keeps -1 from turning into
    // 4294967295.
    if (count > 0 && ticks >= 0) world.signature = {world.tick, static_cast<std::uint32_t>(ticks), 1};
    else world.signature = {};
    return ScriptValue::ofInt(0);
}

Result<ScriptValue> nativeAviPlay(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    state::World& world = nativeWorld(context);
    // Only queues the request; calls made in a row keep their order. The name is copied into an
    // owned string, and the fourth argument is reduced to 0 or 1, so 5 is stored as 1.
    HV_TRY(withMemoryBoundary([&]() -> Status {
        world.video_queue.push_back({std::string(core::argText(args, count, 0)), core::argInt(args, count, 1),
                                     core::argInt(args, count, 2),
                                     static_cast<std::uint8_t>(core::argInt(args, count, 3) != 0 ? 1 : 0), 0});
        return {};
    }));
    return ScriptValue::ofInt(0);
}

Result<ScriptValue> nativeGuiDisable(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args,
                                     std::uint32_t count) {
    state::World& world = nativeWorld(context);
    // The kind is checked before the payload is read as an int. Nothing is converted, so a float
    // 2.0 does nothing.
    if (count == 0 || args[0].kind != script::ValueKind::int_) return ScriptValue::ofInt(0);
    // Each mode writes its own fields and leaves the rest as they were. Mode 1 clears just the
    // panorama and does not touch gui_disabled; values other than 0, 1 and 2 change nothing.
    switch (args[0].payload.i) {
        case 2:
            world.gui_disabled = 1;
            world.auto_camera = 1;
            break;
        case 1: world.panorama_on = 0; break;
        case 0:
            world.gui_disabled = 0;
            world.camera_snap = 1;
            break;
        default: break;
    }
    return ScriptValue::ofInt(0);
}

Result<ScriptValue> nativeGuiPanorama(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args,
                                      std::uint32_t count) {
    // GUI_Disable(1) clears this same field, so the later of the two calls decides.
    nativeWorld(context).panorama_on = core::argInt(args, count, 0) != 0 ? 1 : 0;
    return ScriptValue::ofInt(0);
}

Result<ScriptValue> nativeGuiSelectMode(void* context, ScriptRuntime&, ScriptObject* self, const ScriptValue* args,
                                        std::uint32_t count) {
    state::World& world = nativeWorld(context);
    const std::string_view mode = core::argText(args, count, 0);
    // Both known modes are 11 characters long, so other lengths are turned away before the text
    // compares. A new mode of a different length needs this test changed too.
    if (mode.size() != 11) return ScriptValue::ofInt(0);
    if (text::equalsNoCase(mode, "gui_safebox")) {
        // Keeps a plain pointer to the calling object; a call with no object sets the target to
        // null.
        world.safe_target = self;
    } else if (text::equalsNoCase(mode, "gui_staging")) {
        // Staging needs the battle flag and the battle state together; outside a battle the mode
        // is ignored without an error.
        if (world.inBattle && world.battle) world.battle->staging = 1;
    }
    return ScriptValue::ofInt(0);
}

}  // namespace

void registerSceneNatives() {
    // The bodies take their world from nativeWorld(context) without testing for one, so each is
    // entered through needsWorld. A new body needs the same wrapper.
    script::runtime::addNativeBodies({
        {"StartScriptlet", needsWorld<nativeStartScriptlet>},
        {"SetAddonScriptlet", needsWorld<nativeSetAddonScriptlet>},
        {"Dialog", needsWorld<nativeDialog>},
        {"DialogInit", needsWorld<nativeDialogInit>},
        {"FadeIn", needsWorld<nativeFadeIn>},
        {"Signature", needsWorld<nativeSignature>},
        {"AVI_Play", needsWorld<nativeAviPlay>},
        {"GUI_Disable", needsWorld<nativeGuiDisable>},
        {"GUI_Panorama", needsWorld<nativeGuiPanorama>},
        {"GUI_SelectMode", needsWorld<nativeGuiSelectMode>},
    });
}

}  // namespace halvren::world
