/*
 * Natives that steer an actor, either by appending orders to its order_queue or by changing its
 * record at once. The two animation natives do both: they queue their orders and then run the
 * queue in the same call. The purely queuing natives find their actor by text through namedActor,
 * while the animation and state setters use argActor, which counts unknown names. A call that
 * finds no actor or has unfit arguments is ignored and answers 0, the same as a successful one.
 */
#include <algorithm>
#include <string_view>
#include <vector>

#include "base/memory_boundary.h"
#include "base/text.h"
#include "core/hooks/engine_services.h"
#include "core/natives/native_args.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/music_rows.h"
#include "rules/rows/scene_rows.h"
#include "script/runtime/item_places.h"
#include "script/runtime/native_bodies.h"
#include "script/runtime/trait_calls.h"
#include "world/tick/actor_anim.h"
#include "world/natives/actor_native_args.h"
#include "world/natives/actor_natives.h"
#include "world/tick/actor_orders.h"
#include "core/item_queries.h"

namespace halvren::world {

namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;
using state::ActorOrder;
using NativeResult = Result<ScriptValue>;

// Place names are cut to this many bytes before they go into an order.
constexpr std::size_t kPlaceNameBytes = 32;

state::World& orderWorldOf(void* context) { return *static_cast<state::World*>(context); }

// Appends all the orders or, out of memory, none; the queue grows by half
// plus 3.
NativeResult queue(ScriptObject& actor, std::initializer_list<ActorOrder> orders) {
    // The orders are copied first because the elements of an initializer list are const and can't
    // be moved from. Copying and reserving both happen before the first push_back, so running out
    // of memory there leaves the queue unchanged.
    std::vector<ActorOrder>& list = actor.engine->order_queue;
    HV_TRY(withMemoryBoundary([&]() -> Status {
        std::vector<ActorOrder> copies(orders);
        const std::size_t needed = list.size() + copies.size();
        // With 10 orders in a list of capacity 10, one more needs 11, and the reserve asks for
        // max(11, 10 + 5 + 3) = 18, so the next few orders need no new storage.
        if (list.capacity() < needed) list.reserve(std::max(needed, list.size() + list.size() / 2 + 3));
        for (ActorOrder& order : copies) list.push_back(std::move(order));
        return {};
    }));
    return answerZero();
}

// The current row is read on each call, and a missing row counts the same as an empty field. The
// answer is a view of the row's text or of the literal, not a copy.
std::string_view hideBackAnimation() {
    const rules::ExeAnimsRow* row = rules::currentExtraRow<rules::ExeAnimsRow>();
    return row != nullptr && !row->hideBack.empty() ? row->hideBack : std::string_view("hide_back");
}

const rules::HoldPointsRow* holdPoints() { return rules::currentExtraRow<rules::HoldPointsRow>(); }
std::string_view twoHandsLink() {
    const rules::HoldPointsRow* row = holdPoints();
    return row != nullptr && !row->twoHands.empty() ? row->twoHands : std::string_view("two_hands");
}
std::string_view backLink() {
    const rules::HoldPointsRow* row = holdPoints();
    return row != nullptr && !row->back.empty() ? row->back : std::string_view("back");
}

NativeResult queueState(void*, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    ScriptObject* actor = namedActor(runtime, args, count);
    if (actor == nullptr || count < 2 || !isIntArg(args, count, 1)) return answerZero();
    // Clamped before the cast, as 300 would otherwise wrap to 44 in a byte; here it becomes 9.
    // Unlike directStance, this adds nothing on a combat level, so a queued 0 stays 0.
    return queue(*actor, {ActorOrder::setStance(static_cast<std::uint8_t>(std::clamp(args[1].payload.i, 0, 9)))});
}

NativeResult queueDelay(void*, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    ScriptObject* actor = namedActor(runtime, args, count);
    if (actor == nullptr || count < 2 || !isIntArg(args, count, 1)) return answerZero();
    // A negative delay becomes 0; cast directly, -1 would be a wait of 4294967295.
    return queue(*actor, {ActorOrder::wait(static_cast<std::uint32_t>(std::max(args[1].payload.i, 0)))});
}

NativeResult queuePlace(void*, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    ScriptObject* actor = namedActor(runtime, args, count);
    if (actor == nullptr || count < 3 || !isTextArg(args, count, 1) || !isIntArg(args, count, 2)) return answerZero();
    // substr takes at most 32 bytes and accepts shorter names as they are. The layer is passed on
    // without a range check.
    ActorOrder order = ActorOrder::place(args[1].payload.s.substr(0, kPlaceNameBytes), 0);
    order.layer = args[2].payload.i;
    return queue(*actor, {order});
}

NativeResult queueJustify(void*, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    ScriptObject* actor = namedActor(runtime, args, count);
    if (actor == nullptr) return answerZero();
    return queue(*actor, {ActorOrder::justify()});
}

NativeResult setAnimation(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    state::World& world = orderWorldOf(context);
    ScriptObject* actor = argActor(world, runtime, args, count);
    if (actor == nullptr || count < 2 || !isTextArg(args, count, 1)) return answerZero();
    const std::string_view name = args[1].payload.s;
    // The mark is queued ahead of the animation, so it is reached first. It needs the int 1
    // exactly; another number or kind leaves it out.
    if (count >= 3 && isIntOne(args, count, 2)) HV_TRY(queue(*actor, {ActorOrder::markMoved()}));
    // The word idle, in any case, is not played as an animation of that name but queues the order
    // that clears the idle.
    HV_TRY(queue(*actor, {text::equalsNoCase(name, "idle") ? ActorOrder::clearIdle() : ActorOrder::animation(name)}));
    // The new orders stand behind those already waiting in the queue, which is then run from here
    // instead of being left for later.
    HV_TRY(runActorOrders(world, *actor));
    return answerZero();
}

NativeResult setAsyncAnimation(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                               std::uint32_t count) {
    state::World& world = orderWorldOf(context);
    ScriptObject* actor = argActor(world, runtime, args, count);
    // isTextArg tests the index against the count itself, so a call with too few arguments ends
    // here.
    if (actor == nullptr || !isTextArg(args, count, 1)) return answerZero();
    if (isIntOne(args, count, 2)) HV_TRY(queue(*actor, {ActorOrder::markMoved()}));
    // Any int but 0 asks for the hold, while the argument before it must be exactly 1. Here the
    // word idle has no special meaning.
    const std::uint8_t hold = isIntArg(args, count, 3) && args[3].payload.i != 0 ? 1 : 0;
    HV_TRY(queue(*actor, {ActorOrder::asyncAnimation(args[1].payload.s, hold)}));
    HV_TRY(runActorOrders(world, *actor));
    return answerZero();
}

// The two-handed item in the actor's hand, with its mesh; none without one.
ScriptObject* twoHandedItemInHand(ScriptRuntime& runtime, ScriptObject& actor) {
    ScriptObject* item = core::findItemAt(runtime.objects, actor, script::runtime::kHandPlace);
    if (item == nullptr) return nullptr;
    const auto id = script::lookupSymbol("two_handed");
    const script::runtime::VarSlot* slot = id ? script::runtime::findObjectVariable(*item, *id) : nullptr;
    // The item must carry a two_handed variable whose value reads as 1. An unknown symbol, a
    // missing variable or another value gives null, and the callers then queue nothing.
    return slot != nullptr && script::valueAsInt(slot->value) == 1 ? item : nullptr;
}

NativeResult putFrontItem(void*, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    ScriptObject* actor = namedActor(runtime, args, count);
    ScriptObject* item = actor != nullptr ? twoHandedItemInHand(runtime, *actor) : nullptr;
    if (item == nullptr) return answerZero();
    const std::string_view mesh = script::runtime::meshmorphName(*item);
    // The order of the list matters. Old links are cleared before the new one is added, since
    // clearing afterwards would drop it too, and the wait of 30 stands between the start of the
    // animation and the moment the mesh is linked to the hands.
    return queue(*actor, {ActorOrder::waitCrossfade(), ActorOrder::clearLinks(), ActorOrder::setStance(1),
                          ActorOrder::asyncAnimation(hideBackAnimation(), 1), ActorOrder::wait(30),
                          ActorOrder::link(twoHandsLink(), mesh)});
}

NativeResult putBackItem(void*, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    ScriptObject* actor = namedActor(runtime, args, count);
    ScriptObject* item = actor != nullptr ? twoHandedItemInHand(runtime, *actor) : nullptr;
    if (item == nullptr) return answerZero();
    const std::string_view mesh = script::runtime::meshmorphName(*item);
    // The way back: the animation is queued first, then the links are cleared and the mesh is
    // linked at the back, and stance 0 comes last. The item itself is not moved to another place
    // by this call.
    return queue(*actor, {ActorOrder::animation(hideBackAnimation()), ActorOrder::clearLinks(),
                          ActorOrder::link(backLink(), mesh), ActorOrder::setStance(0)});
}

NativeResult setState(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    state::World& world = orderWorldOf(context);
    ScriptObject* actor = argActor(world, runtime, args, count);
    if (actor == nullptr || count < 2) return answerZero();
    state::WorldObject& record = *actor->engine;
    // Set when the third argument is the int 1; otherwise an earlier mark is kept, not cleared.
    if (isIntOne(args, count, 2)) record.pose_dirty = 1;
    // Takes effect at once, past any orders in the queue. The value goes through argInt with no
    // test of its kind, unlike in queueState.
    record.stance = directStance(world, core::argInt(args, count, 1));
    // Cleared before the idle is restarted, so that the restart does not meet the old override. An
    // actor that is not idle keeps its present animation and gets just the new stance.
    record.idle_override.clear();
    if (isActorIdle(record)) startIdleAnim(world, *actor);
    return answerZero();
}

// Works on the calling object and sets the stance alone: no idle is restarted and an idle override
// stays.
NativeResult initState(void* context, ScriptRuntime&, ScriptObject* self, const ScriptValue* args, std::uint32_t count) {
    if (!isActor(self) || count < 1) return answerZero();
    self->engine->stance = directStance(orderWorldOf(context), core::argInt(args, count, 0));
    return answerZero();
}

NativeResult stopActor(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    ScriptObject* actor = namedActor(runtime, args, count);
    if (actor == nullptr) return answerZero();
    dropActorOrders(orderWorldOf(context), *actor);
    return answerZero();
}

}  // namespace

// The shift is decided by the value asked for, before clamping. On a combat level 1 gives 1 + 7 =
// 8, -3 gives 0 + 7 = 7 and 2 stays 2; elsewhere -3 gives 0. The result never passes 9, so the
// cast loses nothing.
std::uint8_t directStance(const state::World& world, std::int32_t asked) {
    const bool combat = world.level_object != nullptr && script::runtime::isCombatLevel(world.level_object->cls);
    const std::int32_t stance = std::clamp(asked, 0, 9) + (combat && asked < 2 ? 7 : 0);
    return static_cast<std::uint8_t>(stance);
}

// Two script names are easily confused: Actor_SetState runs setState on an actor given as
// argument, while SetActorState runs initState on the caller.
void registerActorOrderNatives() {
    script::runtime::addNativeBodies({
        {"Actor_QueueState", queueState},
        {"Actor_QueueDelay", queueDelay},
        {"Actor_QueuePlace", queuePlace},
        {"Actor_QueueJustifyPosition", queueJustify},
        {"Actor_SetAnimation", setAnimation},
        {"Actor_SetAsyncAnimation", setAsyncAnimation},
        {"Actor_SetState", setState},
        {"SetActorState", initState},
        {"StopActor", stopActor},
        {"ActorPutFrontItem", putFrontItem},
        {"ActorPutBackItem", putBackItem},
    });
}

}  // namespace halvren::world
