/*
 * Fills one projectile record from a launch description. spawnProjectile works in layers, each
 * overwriting the ones before: the caller's setup, the launch's projectile values, tuned values,
 * the launch's list of settings, and last the start aim, hold links and growth. The order of these
 * steps therefore decides which value wins. The tuned readers look for a fighter's own override
 * when given a key and otherwise fall back to the shared tuning table. The caller owns the record,
 * and nothing here adds it to a list.
 */
#include "world/tick/flights.h"

#include <algorithm>
#include <cmath>

#include "app/config/tuning.h"
#include "core/names/tuning_override.h"
#include "world/tick/effect_aims.h"
#include "world/view/model_services.h"
#include "world/state/effects/flights.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptObject;

float numberValue(const rules::FxNumber& number) { return rules::fxNumberValue(number, &rules::tuningTableTunable, nullptr); }

state::EffectVec3 vectorValue(const rules::FxVector& v) { return {numberValue(v.x), numberValue(v.y), numberValue(v.z)}; }

// The fighter's own value first, then the tuning table's.
float tunedFloat(std::string_view name, float fallback, const classic::ObjectRowKey* key) {
    // Without a key the shared table is read straight away. An override that is neither real nor
    // integer is passed over in the same way.
    if (key != nullptr) {
        const core::TuningOverride own = core::fighterTuningOverride(name, *key);
        if (own.found && own.kind == core::OverrideKind::real) return own.floatValue();
        if (own.found && own.kind == core::OverrideKind::integer) return static_cast<float>(own.intValue());
    }
    return config::tunableFloat(name, fallback);
}

std::int32_t tunedInt(std::string_view name, std::int32_t fallback, const classic::ObjectRowKey* key) {
    if (key != nullptr) {
        const core::TuningOverride own = core::fighterTuningOverride(name, *key);
        if (own.found && own.kind == core::OverrideKind::integer) return own.intValue();
        if (own.found && own.kind == core::OverrideKind::real) {
            const float value = own.floatValue();
            // The bound keeps the cast within the range of a 32-bit integer. A real override is
            // cut toward zero, so 2.9 gives 2, while one that is not finite or is too large gives
            // 0 rather than the fallback.
            return std::isfinite(value) && std::fabs(value) < 2147483648.0f ? static_cast<std::int32_t>(value) : 0;
        }
    }
    return config::tunableInt(name, fallback);
}

void readTrailTunables(state::Projectile& out, const classic::ObjectRowKey* key) {
    // Clamped before narrowing to a byte, which would otherwise wrap: 300 gives 255, and -5 gives
    // 0.
    out.trail_length = static_cast<std::uint8_t>(std::clamp(tunedInt("rocket1_trail_len", 20, key), 0, 255));
    out.trail_size = tunedFloat("rocket1_trail_size", 50.0f, key);
    out.trail_size_fade = tunedFloat("rocket1_trail_size_fade", -0.3f, key);
    out.trail_fade = tunedFloat("rocket1_trail_fade_factor", 0.8f, key);
    out.trail_jitter = tunedFloat("rocket1_trail_disp_factor", -0.004f, key);
    // The period is held at 1 or more here, as it is on the two other paths that set it: the
    // launch's own value and the trail_period setting.
    out.trail_period = std::max(tunedInt("rocket1_trail_update_speed", 2, key), 1);
    out.trail_back = tunedFloat("rocket1_trail_disp", 140.0f, key);
}

// A whole setting is taken at least 0.
std::uint32_t wholeSetting(float value) {
    // 4294967040 is the largest float below 2^32, so the cast can't overflow. 2.7 gives 2; a
    // negative value, NaN or infinity gives 0.
    return std::isfinite(value) && value > 0.0f ? static_cast<std::uint32_t>(std::min(value, 4294967040.0f)) : 0u;
}

void applySetting(state::Projectile& out, rules::ProjectileField field, float value) {
    using F = rules::ProjectileField;
    switch (field) {
    case F::speed: out.speed = value; break;
    case F::max_speed: out.max_speed = value; break;
    case F::accel: out.acceleration = value; break;
    case F::accel_delay: out.acceleration_delay = wholeSetting(value); break;
    // The flag goes with the value, so an angle set here counts as given even if the launch's
    // projectile had none.
    case F::angle: out.angle = value, out.angle_given = 1; break;
    case F::floor: out.ground = value; break;
    case F::light_range: out.light_range = value; break;
    case F::flight: out.flight_duration = value; break;
    // Writes the same field as the speed setting; if a launch lists both, the later entry stands.
    case F::vh: out.speed = value; break;
    case F::vz: out.vertical_speed = value; break;
    case F::speed_scale: out.step_unit = value; break;
    case F::spin: out.rotation_speed = value; break;
    case F::roll: out.roll = value; break;
    case F::size: out.sprite_size = value; break;
    case F::trail_len: out.trail_length = static_cast<std::uint8_t>(std::min<std::uint32_t>(wholeSetting(value), 255)); break;
    case F::trail_period: out.trail_period = static_cast<std::int32_t>(std::max<std::uint32_t>(wholeSetting(value), 1)); break;
    case F::trail_back: out.trail_back = value; break;
    case F::hold: out.launch_delay = wholeSetting(value); break;
    // Capped at the largest signed 32-bit value, since the counter is signed and the whole setting
    // is not.
    case F::ticks: out.frame_counter = static_cast<std::int32_t>(std::min<std::uint32_t>(wholeSetting(value), 2147483647u)); break;
    case F::mesh_scale: out.scale = value; break;
    case F::trail_size: out.trail_size = value; break;
    case F::trail_size_fade: out.trail_size_fade = value; break;
    case F::trail_fade: out.trail_fade = value; break;
    case F::trail_disp: out.trail_jitter = value; break;
    case F::k: out.size_factor = value; break;
    case F::grow: out.size_growth = value; break;
    default: break;  // read by the drawing alone
    }
}

}  // namespace

// Gathers the object's position and facing and leaves the placing of the offset to
// state::aimPointAt. An object without an angle is treated as facing 0.
state::EffectVec3 aimPointOf(ScriptObject& object, float s, state::EffectVec3 offset) {
    const script::runtime::Point3 at = script::runtime::positionOf(object);
    const script::runtime::VarSlot* angle = script::runtime::angleSlot(object);
    const float a = angle != nullptr ? script::runtime::valueAsFloat(angle->value) : 0.0f;
    return state::aimPointAt({at.x, at.y, at.z}, a, s, offset);
}

// The shooter and the key may both be null. Without a shooter the start stays as setup gave it,
// and without a key no fighter overrides are looked up.
void spawnProjectile(state::Projectile& out, state::World& world, ScriptObject* shooter, const rules::FxLaunch& launch,
                     const state::Projectile& setup, bool second, const classic::ObjectRowKey* key) {
    const rules::FxProjectile& pr = launch.pr;
    const float k = levelActorScale(world);
    // Overwrites the whole record, so whatever no later step assigns comes from setup. The target
    // is one such field, and the start aim below reads it, so setup must already hold it.
    out = setup;
    out.mesh = pr.mesh;
    out.effect = pr.effect;
    out.trail_texture = pr.trail;
    out.hold_first = pr.holdLinks.first;
    out.hold_second = pr.holdLinks.second;
    out.trail_length = pr.trailLen;
    // A period of 0 in the launch becomes 1.
    out.trail_period = static_cast<std::int32_t>(std::max<std::uint32_t>(pr.trailPeriod, 1));
    out.trail_back = pr.trailBack;
    out.trail_jitter = pr.trailDisp;
    out.speed = pr.speed;
    out.max_speed = pr.maxSpeed;
    out.acceleration = pr.accel;
    out.acceleration_delay = pr.accelDelay;
    out.angle = pr.angle;
    out.angle_given = pr.hasAngle ? 1 : 0;
    out.arc = pr.arc ? 1 : 0;
    out.light_range = pr.lightRange;
    out.rotation_speed = pr.spin;
    out.roll = pr.roll;
    out.launch_delay = pr.hold;
    out.stays = pr.lying ? 1 : 0;
    out.chaingun = pr.bullet ? 1 : 0;
    out.rocket = pr.rocket ? 1 : 0;
    out.nozzle_flame = pr.flame ? 1 : 0;
    out.frame_counter = static_cast<std::int32_t>(std::min<std::uint32_t>(pr.ticks, 2147483647u));
    out.sprite_size = pr.size;
    out.scale = pr.meshScale;
    out.ball_time = pr.ballMs;
    out.ball_time_given = pr.hasBallMs ? 1 : 0;
    out.light_rgb = {pr.lightRgb.x, pr.lightRgb.y, pr.lightRgb.z};
    out.trail_size = pr.trailSize;
    out.trail_size_fade = pr.trailSizeFade;
    out.trail_fade = pr.trailFade;
    out.size_factor = pr.k;
    out.size_growth = pr.grow;
    // The look `ball` gives the flight a ball of the defaults, in place of the one `pr` gave.
    const bool lookBall = launch.look == rules::LaunchLook::ball;
    // A ball look makes the flight tumble even if the projectile has no ball of its own. Without
    // either, the sway fields keep the values from setup.
    out.tumble = pr.hasBall || lookBall ? 1 : 0;
    if (out.tumble != 0) {
        const rules::FxBall ball = lookBall ? rules::FxBall{} : pr.ball;
        out.sway = ball.a;
        out.sway_speed = ball.da;
        out.sway2 = ball.b;
        out.sway2_speed = ball.db;
        out.sway_frames = {static_cast<std::uint8_t>(std::min<std::uint32_t>(ball.f1, 255u)),
                           static_cast<std::uint8_t>(std::min<std::uint32_t>(ball.f2, 255u))};
    }
    const rules::FxVector* from = nullptr;
    // A second shot without a start of its own uses the first one's. If the launch has neither,
    // the start from setup remains, though a start aim further down can still replace it.
    if (second && launch.hasStart2) from = &launch.start2;
    else if (launch.hasStart) from = &launch.start;
    if (from != nullptr && shooter != nullptr) out.start = aimPointOf(*shooter, k, vectorValue(*from));
    // Replaces the trail values copied from the projectile above, and comes before the settings so
    // that a trail setting in the launch can still override the tuned one.
    if (launch.rocketTrail) readTrailTunables(out, key);
    // With a key, the angle and ball time are replaced even where the projectile gave its own.
    // They come from the fighter's override, then the tuning table, then 0.9 and 0.8. An angle
    // setting in the launch still wins, as it is applied next.
    if (key != nullptr) {
        out.angle = tunedFloat("attack_grenade_angle", 0.9f, key);
        out.angle_given = 1;
        out.ball_time = tunedFloat("attack_ball_ms", 0.8f, key);
        out.ball_time_given = 1;
    }
    // Applied in list order, so the last entry for a field stands.
    for (const rules::FxSetEntry& entry : launch.set) applySetting(out, entry.field, numberValue(entry.value));
    if (launch.hasTrailRgb) {
        const config::TunableColor fallback{launch.trailRgb.red, launch.trailRgb.green, launch.trailRgb.blue};
        const config::TunableColor c =
            launch.trailRgb.adj.empty() ? fallback : config::tunableColor(launch.trailRgb.adj, fallback);
        // Brings the 0 to 255 channels to the 0 to 1 scale: 51 becomes 0.2. This replaces the
        // light colour copied from the projectile.
        out.light_rgb = {static_cast<float>(c.red) / 255.0f, static_cast<float>(c.green) / 255.0f,
                         static_cast<float>(c.blue) / 255.0f};
    }
    // The start aim is taken toward the flight's end point: a sky aim drops it from high above.
    if (launch.hasStartAt && shooter != nullptr) out.start = effectAimPoint(k, *shooter, launch.startAt, out.target);
    // Replaces both links copied from the projectile and makes the shooter the holder. Without a
    // hold in the launch, the holder stays as setup had it.
    if (launch.hasHold) {
        out.hold_first = launch.hold.first;
        out.hold_second = launch.hold.second;
        out.holder = shooter;
    }
    // The size factor starts at grow_from and grows by grow, both against the drawn scale; a scale
    // not above 0 would make them endless, so they stand then.
    if (launch.hasGrow && out.scale > 0.0f && std::isfinite(out.scale)) {
        // Uses the scale as the settings left it, so this must follow them. With growFrom 1, grow
        // 0.1 and scale 4, the factor starts at 0.25 and the growth is 0.025. Both replace any k
        // or grow setting.
        out.size_factor = launch.growFrom / out.scale;
        out.size_growth = numberValue(launch.grow) / out.scale;
    }
    // Done after the settings so that the range is scaled once, whether it came from the
    // projectile or from a light_range setting. Scaling earlier would leave a range from the
    // settings unscaled.
    out.light_range *= k;
    out.trail_scale = k;
}

}  // namespace halvren::world
