/*
 * Puts a ball that has come to rest into the battle's pending list with a countdown. The delay
 * comes from the weapon's own tuning override or else from the general tuning table, brought to a
 * 32-bit integer. placeBall secures list space before it changes the battle, then refreshes
 * earlier balls of the same weapon, advances device_counter and appends. The counter's new value
 * becomes the ball's sequence number.
 */
#include "battle/attack/ball_placement.h"

#include <cmath>

#include "app/config/tuning.h"
#include "base/memory_boundary.h"
#include "core/names/tuning_override.h"
#include "rules/rules.h"
#include "script/runtime/object.h"
#include "script/runtime/trait_calls.h"
#include "world/state/world.h"

namespace halvren::battle {

namespace {

constexpr std::string_view kBallDelay = "attack_ball_exp";

std::int32_t truncatedFloat(float value) {
    const float t = std::trunc(value);
    // Written as a negated range so that NaN, which fails both comparisons, also gives 0; the
    // bounds keep the cast to 64 bits defined.
    if (!(t >= -9223372036854775808.0f && t < 9223372036854775808.0f)) return 0;
    // The 64-bit truncation held in the 32 bits the delay keeps.
    const auto wide = static_cast<std::int64_t>(t);
    // 1e10 fits 64 bits and ends as INT32_MAX, while 1e19 has already become 0 above.
    return wide > INT32_MAX ? INT32_MAX : wide < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(wide);
}

classic::ObjectRowKey weaponKey(world::state::World& world, script::runtime::ScriptObject& weapon) {
    if (world.runtime == nullptr) return {{}, {}, static_cast<std::uint32_t>(script::runtime::classicIdValue(weapon))};
    const script::runtime::ObjectIdentity who = script::runtime::objectIdentity(*world.runtime, weapon);
    return {who.className, who.name, who.classicId};
}

// The weapon's own value first, else the table's; a colour or nothing is 0.
std::int32_t ballDelay(world::state::World& world, script::runtime::ScriptObject* weapon) {
    if (weapon != nullptr) {
        const core::TuningOverride own = core::fighterTuningOverride(kBallDelay, weaponKey(world, *weapon));
        // A found override ends the search even when it is not a number; the table is not asked
        // then.
        if (own.found) {
            if (own.kind == core::OverrideKind::integer) return own.intValue();
            if (own.kind == core::OverrideKind::real) return truncatedFloat(own.floatValue());
            return 0;
        }
    }
    const config::TunableValue* value = config::tuningTable().find(config::TunableKey(kBallDelay));
    if (value == nullptr) return 0;
    if (value->kind == config::TunableKind::intValue) return value->asInt();
    if (value->kind == config::TunableKind::floatValue) return truncatedFloat(value->asFloat());
    return 0;
}

}  // namespace

Status placeBall(state::BattleState& battle, world::state::World& world, const BallRequest& request) {
    // Room first: a list that cannot grow leaves every ball as it was.
    const Status room = withMemoryBoundary([&]() -> Status {
        // Grows by half plus one, so 0 becomes 1 and 4 becomes 7; the later push_back then needs
        // no new storage.
        if (battle.pending_balls.size() == battle.pending_balls.capacity())
            battle.pending_balls.reserve(battle.pending_balls.size() + battle.pending_balls.size() / 2 + 1);
        return {};
    });
    if (!room) return room;
    std::int32_t delay = ballDelay(world, request.weapon);
    // With this floor the shortest countdown is 2; a delay of 0 gives 3.
    if (delay < 0) delay = -1;
    // Balls without a weapon are not matched to one another and keep their own roll.
    if (request.weapon != nullptr)
        for (state::PendingBall& earlier : battle.pending_balls)
            if (earlier.weapon == request.weapon) earlier.roll = request.roll;
    // Added as unsigned so that INT32_MAX wraps instead of overflowing.
    battle.device_counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(battle.device_counter) + 1u);
    state::PendingBall ball;
    ball.weapon = request.weapon;
    ball.key = request.key;
    ball.x = request.aim.x;
    ball.y = request.aim.y;
    ball.variant = request.aim.variant;
    ball.percent = request.aim.percent;
    ball.roll = request.roll;
    ball.countdown = delay > INT32_MAX - 3 ? INT32_MAX : delay + 3;
    ball.sequence = static_cast<std::uint32_t>(battle.device_counter);
    ball.thrower = request.thrower;
    battle.pending_balls.push_back(ball);
    if (battle.log) {
        std::string_view thrower;
        if (request.thrower < battle.fighters.size() && battle.fighters[request.thrower].object != nullptr)
            thrower = battle.fighters[request.thrower].object->name;
        battle.log->line("turn ", battle.turn, ": ball of ", thrower, " lies at ", request.aim.x, ",", request.aim.y,
                         ", countdown ", ball.countdown);
    }
    return {};
}

}  // namespace halvren::battle
