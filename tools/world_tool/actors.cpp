// Actor orders and animation: "order NAME KIND [ARG…]" appends an order to
// the actor's queue (the kind's word, its payload in order), "speed NAME S"
// sets the look's walk speed; the dump shows per actor its animation, fade,
// route and next point.
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "world/tick/actor_orders.h"
#include "world/objects/block_appliers.h"
#include "world_tool/tool.h"

namespace halvren::world_tool {
namespace {

using world::state::ActorOrder;
using world::state::ActorOrderKind;

// Turns a typed step into a change on one actor and prints that actor's state for the dump.
// runActorFamily claims the step and runs runActorStep inside printingChanges; that splits the
// words, finds the actor, then either sets its walk speed or has orderOf build an order for its
// queue. orderOf casts a word's position in this table straight to ActorOrderKind, so the words
// must stand in the order of the enum's values. actorLines works apart from the steps and reads
// the actor's record alone.
constexpr std::string_view kKindWords[] = {
    "animation", "clear_idle", "wait", "call", "async_animation", "animation_ex", "idle", "walk_animation", "walk",
    "angle", "mark_moved", "justify", "place", "stance", "clear_links", "link", "wait_crossfade", "idle_defer",
};

// Parses into 64 bits and checks the range before narrowing, so 256 is refused instead of wrapping
// to 0.
Result<std::uint8_t> byteArgument(std::string_view word) {
    HV_TRY_ASSIGN(const std::uint64_t value, text::parseU64(word));
    if (value > 255) return Error::BadArgs;
    return static_cast<std::uint8_t>(value);
}

// Asks floatArguments for one value, which is what lets values[0] be read without a further check.
Result<float> floatArgument(std::string_view word) {
    HV_TRY_ASSIGN(const std::vector<float> values, floatArguments(word, 1));
    return values[0];
}

// The order of a kind word and its payload words.
Result<ActorOrder> orderOf(const std::vector<std::string_view>& parts) {
    // Expects at least the name and the kind in parts; runActorStep checks that before calling.
    // The search stops at the first equal word, and its index becomes the kind: "walk" stands at
    // 8.
    std::size_t kind = 0;
    while (kind < std::size(kKindWords) && kKindWords[kind] != parts[1]) ++kind;
    if (kind == std::size(kKindWords)) return Error::BadArgs;
    // Payload words after the name and the kind: "bob walk 3 4" has four parts, so 2 are given.
    // The count is unsigned and would wrap with fewer than two parts.
    const std::size_t given = parts.size() - 2;
    // Does no bounds check, so a case must settle the number of given words before it calls this.
    const auto arg = [&](std::size_t i) { return parts[2 + i]; };
    // Demands the exact count, so a surplus word is refused just like a missing one.
    const auto needs = [&](std::size_t count) -> Status { return given == count ? Status{} : Status{Error::BadArgs}; };
    switch (static_cast<ActorOrderKind>(kind)) {
        case ActorOrderKind::animation: HV_TRY(needs(1)); return ActorOrder::animation(arg(0));
        case ActorOrderKind::clear_idle: HV_TRY(needs(0)); return ActorOrder::clearIdle();
        case ActorOrderKind::wait: {
            HV_TRY(needs(1));
            HV_TRY_ASSIGN(const std::uint64_t ticks, text::parseU64(arg(0)));
            // 4294967295 is the largest wait that fits the order's 32 bits; 4294967296 would be
            // cut to 0 by the cast.
            if (ticks > 0xFFFFFFFFu) return Error::BadArgs;
            return ActorOrder::wait(static_cast<std::uint32_t>(ticks));
        }
        case ActorOrderKind::call: HV_TRY(needs(2)); return ActorOrder::call(arg(0), arg(1));
        case ActorOrderKind::async_animation: {
            HV_TRY(needs(2));
            HV_TRY_ASSIGN(const std::uint8_t reverse, byteArgument(arg(1)));
            return ActorOrder::asyncAnimation(arg(0), reverse);
        }
        case ActorOrderKind::animation_ex: {
            HV_TRY(needs(4));
            HV_TRY_ASSIGN(const std::uint8_t repeats, byteArgument(arg(1)));
            HV_TRY_ASSIGN(const std::uint8_t reverse, byteArgument(arg(2)));
            HV_TRY_ASSIGN(const std::uint8_t resolve, byteArgument(arg(3)));
            return ActorOrder::animationEx(arg(0), repeats, reverse, resolve);
        }
        // The name may be left out, and an empty view then goes into the order; two or more words
        // are refused.
        case ActorOrderKind::idle:
            if (given > 1) return Error::BadArgs;
            return ActorOrder::idle(given == 1 ? arg(0) : std::string_view());
        // Takes no payload or the full three words. One or two words fall through to needs(3) and
        // fail, so a name without its speed and flag is not accepted.
        case ActorOrderKind::walk_animation: {
            if (given == 0) return ActorOrder::walkAnimation("", 0.0f, 0);
            HV_TRY(needs(3));
            HV_TRY_ASSIGN(const float speed, floatArgument(arg(1)));
            HV_TRY_ASSIGN(const std::uint8_t speedGiven, byteArgument(arg(2)));
            return ActorOrder::walkAnimation(arg(0), speed, speedGiven);
        }
        case ActorOrderKind::walk: {
            HV_TRY(needs(2));
            // Joins the two coordinates into one text such as "3 4" so that a single call parses
            // and counts both.
            HV_TRY_ASSIGN(const std::vector<float> at, floatArguments(text::cat(arg(0), " ", arg(1)), 2));
            return ActorOrder::walk(at[0], at[1]);
        }
        case ActorOrderKind::angle: {
            HV_TRY(needs(1));
            HV_TRY_ASSIGN(const float angle, floatArgument(arg(0)));
            return ActorOrder::turnTo(angle);
        }
        case ActorOrderKind::mark_moved: HV_TRY(needs(0)); return ActorOrder::markMoved();
        case ActorOrderKind::justify: HV_TRY(needs(0)); return ActorOrder::justify();
        case ActorOrderKind::place: {
            HV_TRY(needs(2));
            HV_TRY_ASSIGN(const std::uint64_t index, text::parseU64(arg(1)));
            // Bounds the index before the cast, as with the ticks of a wait.
            if (index > 0xFFFFFFFFu) return Error::BadArgs;
            return ActorOrder::place(arg(0), static_cast<std::uint32_t>(index));
        }
        case ActorOrderKind::stance: {
            HV_TRY(needs(1));
            HV_TRY_ASSIGN(const std::uint8_t stance, byteArgument(arg(0)));
            return ActorOrder::setStance(stance);
        }
        case ActorOrderKind::clear_links: HV_TRY(needs(0)); return ActorOrder::clearLinks();
        case ActorOrderKind::link: HV_TRY(needs(2)); return ActorOrder::link(arg(0), arg(1));
        case ActorOrderKind::wait_crossfade: HV_TRY(needs(0)); return ActorOrder::waitCrossfade();
        case ActorOrderKind::idle_defer: {
            HV_TRY(needs(1));
            HV_TRY_ASSIGN(const std::uint8_t flag, byteArgument(arg(0)));
            return ActorOrder::idleDefer(flag);
        }
    }
    // Closes the function for a value that no case handles; an unknown word has already been
    // refused after the search.
    return Error::BadArgs;
}

Status runActorStep(world::state::World& w, std::string_view word, std::string_view rest) {
    const std::vector<std::string_view> parts = words(rest);
    if (parts.empty()) return Error::BadArgs;
    // The actor is looked up before the payload is examined, so with both wrong the lookup's error
    // is the one reported.
    HV_TRY_ASSIGN(ScriptObject* actor, namedObject(w, parts[0]));
    if (word == "speed") {
        if (parts.size() != 2) return Error::BadArgs;
        HV_TRY_ASSIGN(const float speed, floatArgument(parts[1]));
        world::setLookWalkSpeed(*actor->engine, "walk", speed);
        return {};
    }
    if (parts.size() < 2) return Error::BadArgs;
    // The order is complete before the queue is touched, so a bad kind or payload leaves the queue
    // as it was.
    HV_TRY_ASSIGN(ActorOrder order, orderOf(parts));
    return world::appendActorOrder(actor->engine->order_queue, std::move(order));
}

std::optional<Status> runActorFamily(Tool& tool, std::string_view word, std::string_view rest) {
    // An empty result means the step was not claimed, which differs from a claimed step that
    // failed. A bare "order" or "speed" is declined here too.
    if ((word != "order" && word != "speed") || rest.empty()) return std::nullopt;
    return printingChanges(tool, [&](world::state::World& w) { return runActorStep(w, word, rest); });
}

// The queue itself is among the record's lines ("order ...").
void actorLines(Lines& out, world::state::World&, const ScriptObject& object) {
    const world::state::WorldObject* record = object.engine;
    // Objects without an engine record, and records of other kinds, add no lines.
    if (record == nullptr || record->kind != world::state::ObjectKind::actor) return;
    const world::state::WorldObject& r = *record;
    const std::string_view name = object.name;
    out.push_back(text::cat(name, " anim ", quoted(r.current_animation), " loop ", int(r.anim_loops), " blocking ",
                            int(r.anim_blocking), " done ", int(r.anim_done), " async ", int(r.anim_async), " crossfade ",
                            r.crossfade_ticks, " changes ", r.anim_changes));
    out.push_back(text::cat(name, " fade ", int(r.fade_state), " alpha ", int(r.alpha)));
    const world::state::WalkRoute& route = r.walk_route;
    out.push_back(text::cat(name, " route ", route.points.size(), " next ", route.nextPoint, " ", quoted(route.walkAnim),
                            " speed ", number(route.walkSpeed)));
    // Guards the read of the next point. On a route of 3 points, next 3 lies past the end and
    // prints no next_point line; an empty route prints none either.
    if (route.nextPoint < route.points.size()) {
        const world::state::WalkPoint& next = route.points[static_cast<std::size_t>(route.nextPoint)];
        out.push_back(text::cat(name, " next_point ", number(next.x), " ", number(next.y)));
    }
}

// The null entry is the slot for world lines, which this family does not have; its output hangs on
// single objects.
const StepFamily kActors{"actors", "\"order NAME KIND [ARG...]\" \"speed NAME S\"", runActorFamily, nullptr, actorLines};
// Registration happens while statics are initialised, so no call to this file is needed. kActors
// must stay above it, since statics in one file are initialised in order.
[[maybe_unused]] const bool registered = addStepFamily(kActors);

}  // namespace
}  // namespace halvren::world_tool
