/*
 * Holds the plain data of a launch: the projectile as it starts, the optional parts that adjust
 * it, and a preset code. The member initialisers are more than a convenience, since the field
 * tables build their default records from them. Changing one changes what an omitted field means
 * and which values are left out in print. Text members are views and own nothing, so the script's
 * text must outlive these structs.
 */
#pragma once

// The projectile launch of a weapon's effect row.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "rules/rows/fx_steps.h"
#include "rules/rows/row_spec.h"

namespace halvren::rules {

struct FxBall {
    float a = 0;
    float da = 0.024F;
    float b = 0;
    float db = 0.018F;
    std::uint32_t f1 = 0;
    std::uint32_t f2 = 1;
};

struct FxLinkPair {
    std::string_view first;
    std::string_view second;
};

// The projectile; the members keep the order of ProjectileField.
struct FxProjectile {
    // Flags such as hasAngle sit beside their member but have no ProjectileField number.
    std::uint32_t id = 0;
    RowVec3 pos;
    RowVec3 start;
    RowVec3 target;
    RowVec3 dir;
    float speed = 0;
    float maxSpeed = 0;
    float accel = 0;
    std::uint32_t accelDelay = 0;
    float angle = 0;
    // Tells an angle given as 0 from one not given; hasBallMs and hasBall do the same for theirs.
    bool hasAngle = false;
    float ballMs = 0;
    bool hasBallMs = false;
    bool arc = false;
    float floor = 0;
    float lightRange = 0;
    RowVec3 lightRgb{1, 1, 1};
    float t = 0;
    float flight = 0;
    float vh = 0;
    float vz = 0;
    float speedScale = 1;
    std::uint32_t ticks = 0;
    std::string_view mesh;
    float meshScale = 1;
    float spin = 0;
    float roll = 0;
    std::string_view effect;
    float size = 0;
    bool flame = false;
    std::string_view trail;
    std::uint8_t trailLen = 0;
    float trailSize = 0;
    float trailSizeFade = -0.3F;
    float trailFade = 0.8F;
    float trailDisp = -0.004F;
    std::uint32_t trailPeriod = 2;
    RowVec3 trailRgb{1, 1, 1};
    float trailBack = 140;
    float trailAs = 0.15F;
    bool rocket = false;
    bool bullet = false;
    std::uint32_t hold = 0;
    float grow = 0;
    float k = 1;
    FxBall ball;
    bool hasBall = false;
    const void* owner = nullptr;  // the shooter, set when the projectile starts
    FxLinkPair holdLinks{"kula1", "kula2"};
    bool charge = false;
    bool lying = false;
    bool done = false;
};

// The projectile fields by their numbers 0..48.
enum class ProjectileField : std::uint8_t {
    // The enumerators count up from 0 in this order, so inserting one renumbers all after it. The
    // member, the table entry in kPrFields and the count below must change together.
    id, pos, start, target, dir, speed, max_speed, accel, accel_delay, angle, ball_ms, arc, floor, light_range,
    light_rgb, t, flight, vh, vz, speed_scale, ticks, mesh, mesh_scale, spin, roll, effect, size, flame, trail,
    trail_len, trail_size, trail_size_fade, trail_fade, trail_disp, trail_period, trail_rgb, trail_back, trail_as,
    rocket, bullet, hold, grow, k, ball, owner, hold_links, charge, lying, done,
};
inline constexpr std::size_t projectileFieldCount = 49;
std::string_view projectileFieldName(ProjectileField field);

// One override: the number to give to one projectile field. The orbital launch code expands to
// such an entry for trail_period, placed after the row's own.
struct FxSetEntry {
    ProjectileField field = ProjectileField::id;
    FxNumber value;
};

enum class LaunchLook : std::uint8_t { plain = 0, ball = 1 };
enum class LaunchCode : std::uint8_t { none = 0, ball = 1, orbital = 2 };

struct FxLaunch {
    FxProjectile pr;
    FxVector start;
    bool hasStart = false;
    FxVector start2;
    bool hasStart2 = false;
    script::Span<FxSetEntry> set;
    TunableColor trailRgb;
    bool hasTrailRgb = false;
    FxAnchor startAt;
    bool hasStartAt = false;
    FxLinkPair hold;
    bool hasHold = false;
    FxNumber grow;
    bool hasGrow = false;
    float growFrom = 0.1F;
    bool rocketTrail = false;
    LaunchLook look = LaunchLook::plain;
    // A shorthand that expandLaunch replaces with the fields it stands for: ball overwrites
    // startAt, hold, grow and look, while orbital overwrites startAt and extends set.
    LaunchCode code = LaunchCode::none;
};

// A row's launch field: the launch and whether the row gave one.
struct FxLaunchField {
    FxLaunch value;
    // While this is false, value is just a default launch, and expandWeaponFxRow leaves it alone.
    bool present = false;
};

// Launch(pr = Pr(...), ...); the kind the effect rows' launch field reads.
extern const RowKindSpec fxLaunchKind;
Result<FxLaunch> parseFxLaunch(script::Arena& arena, const ExprNode& value, RowError& code);

// As source, in the form parseFxLaunch reads back.
void writeFxLaunch(std::string& out, const FxLaunch& launch);

}  // namespace halvren::rules
