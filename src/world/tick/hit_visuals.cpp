/*
 * Turns a landed hit into records on the World: a particle group, for blood also a light flash,
 * and a sound request. The two spawn functions work out an origin and fill a ParticleBurstSpec
 * from tunables, then hand both to emitParticleBurst, which rolls the particles and ends by
 * queueing the sound. Directions, speeds and the sound pick come from the program's random draws
 * in a fixed order, so adding, dropping or reordering a draw changes the results that follow it.
 */
#include "world/tick/hit_visuals.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "app/config/tuning.h"
#include "base/memory_boundary.h"
#include "base/program_random.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/ui_rows.h"
#include "rules/rules.h"
#include "world/tick/placement.h"
#include "world/view/model_services.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptObject;
using state::EffectVec3;

// That is 216 degrees, so particles leave up to 108 degrees to either side of the line to the
// attacker, some of them away from it.
constexpr float kFan = 3.7699113f;  // 1.2 pi
constexpr std::string_view kBuiltinBlood = "blood1 blood2 blood3";

EffectVec3 positionVec(ScriptObject& object) {
    const script::runtime::Point3 p = script::runtime::positionOf(object);
    return {p.x, p.y, p.z};
}

// Divided by its length when that is above 0, else left as it is.
EffectVec3 normalised(EffectVec3 v) {
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return n > 0.0f ? EffectVec3{v.x / n, v.y / n, v.z / n} : v;
}

std::int32_t hitDraw() { return programRandomDraw(); }

// A row that exists wins even when its list is empty, which turns the blood sound off; the
// built-in names stand in only when there is no row.
std::string_view bloodSounds() {
    const rules::UiSoundsRow* row = rules::currentExtraRow<rules::UiSoundsRow>();
    return row != nullptr ? row->blood : kBuiltinBlood;
}

// The word of that index among the words separated by spaces.
std::string_view wordAt(std::string_view words, std::size_t index) {
    // Runs of spaces act as one separator, as in wordCount, so both agree on which indexes exist.
    // An index past the last word gives an empty view.
    std::size_t n = 0;
    for (std::size_t i = 0; i < words.size();) {
        if (words[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t end = words.find(' ', i);
        if (end == std::string_view::npos) end = words.size();
        if (n++ == index) return words.substr(i, end - i);
        i = end;
    }
    return {};
}

// Counts the places where a word starts: a character other than a space, at the front or right
// after a space. "  a  b" gives 2.
std::size_t wordCount(std::string_view words) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i] != ' ' && (i == 0 || words[i - 1] == ' ')) ++n;
    return n;
}

void queueBloodSound(state::World& world, ScriptObject& struck) {
    const std::string_view words = bloodSounds();
    const std::size_t count = wordCount(words);
    // Without words r % count would divide by zero. Returning here also means that an empty list
    // uses up no draw.
    if (count == 0) return;
    const auto r = static_cast<std::size_t>(hitDraw());
    const std::string_view name = wordAt(words, r % count);
    const state::Vec2 at = screenPosOf(world, struck);
    (void)withMemoryBoundary([&]() -> Status {
        // The name and the queue may need memory; when there is none the hit stays silent and the
        // caller is not told.
        state::SoundRequest request;
        request.name = std::string(name);
        request.x = at.x;
        request.y = at.y;
        request.positional = 1;
        world.sound_queue.push_back(std::move(request));
        return {};
    });
}

}  // namespace

// The clamp comes before the narrowing cast: outside project mode 300 becomes 40, where a bare
// cast would wrap it to 44, and -1 becomes 0 instead of 255.
std::uint8_t burstCount(std::int32_t value, bool projectMode) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, projectMode ? 160 : 40));
}

void emitParticleBurst(state::World& world, ScriptObject& struck, EffectVec3 origin, float attackerX, float attackerY,
                       const ParticleBurstSpec& spec) {
    state::ParticleGroup burst;
    const bool fading = (spec.fading & 1u) != 0;
    if (fading) {
        const std::int32_t step = config::tunableInt("flare_particle_fade_speed", 3);
        // Tunable values below 2 all give 1, so the rate is never 0 or negative.
        burst.rate = step < 2 ? 1 : step;
    } else {
        burst.rate = 1;
    }
    burst.origin = origin;
    burst.fading = fading ? 1 : 0;
    // The count bounds the index into burst.particles below, so it must not pass kGroupParticles,
    // whatever the caller put in the spec.
    burst.count = std::min<std::uint32_t>(spec.count, state::kGroupParticles);
    // The middle of the fan points from the origin to the attacker. When both share the same x and
    // y, atan2 gives 0 and the fan faces along x.
    const float t = std::atan2(attackerY - origin.y, attackerX - origin.x);
    for (std::uint32_t i = 0; i < burst.count; ++i) {
        // Separate declarators run left to right, so the order is fixed: r1 turns the direction,
        // r2 sets the rise and r3 the speed. As arguments of one call their order would be open.
        const std::int32_t r1 = hitDraw(), r2 = hitDraw(), r3 = hitDraw();
        // A remainder of 0 gives the fan's lower edge, 50 its middle t, and 99 a point just short
        // of the upper edge.
        const float phi = static_cast<float>(r1 % 100) * 0.01f * spec.fan + t - 0.5f * spec.fan;
        const float f = spec.speed + static_cast<float>(r3 % 100) * 0.01f * spec.speed_spread;
        state::GroupParticle& p = burst.particles[i];
        p.x = p.y = 0.0f;
        p.height = config::tunableFloat("blood_start_level", 51.0f);
        p.vx = f * std::cos(phi);
        p.vy = f * std::sin(phi);
        // The rise is multiplied by the particle's own speed, so faster particles also climb
        // faster. With the blood defaults and both remainders at 50, f is 1.0 + 0.5 * 0.2 = 1.1
        // and vz is (4 + 0.5 * 2) * 1.1 = 5.5.
        p.vz = (spec.vertical_speed + static_cast<float>(r2 % 100) * 0.01f * spec.vertical_spread) * f;
        p.decay = spec.size;
        p.first = p.rest = 0;
        p.second = fading ? 1 : 0;
        p.dead = 0;
    }
    // A burst that finds no room is dropped; its sound still plays.
    (void)withMemoryBoundary([&]() -> Status {
        world.particle_groups.push_back(burst);
        return {};
    });
    queueBloodSound(world, struck);
}

void spawnBloodBurst(state::World& world, ScriptObject& struck, ScriptObject& attacker) {
    if (script::runtime::explosiveValue(struck) != 0) return;
    const EffectVec3 at = positionVec(struck), from = positionVec(attacker);
    // The burst starts 5 units from the struck object toward the attacker: from (0, 0, 0) with the
    // attacker at (30, 40, 0), d is (0.6, 0.8, 0) and the origin (3, 4, 0). If both stand on the
    // same point, d stays zero and the origin is that point.
    const EffectVec3 d = normalised({from.x - at.x, from.y - at.y, from.z - at.z});
    const EffectVec3 origin{at.x + 5.0f * d.x, at.y + 5.0f * d.y, at.z + 5.0f * d.z};
    ParticleBurstSpec spec;
    spec.size = config::tunableFloat("blood_particle_size", 70.0f);
    spec.fan = kFan;
    spec.vertical_speed = config::tunableFloat("blood_vspeed", 4.0f);
    spec.vertical_spread = config::tunableFloat("blood_vspeed_delta", 2.0f);
    spec.speed = config::tunableFloat("blood_speed", 1.0f);
    spec.speed_spread = config::tunableFloat("blood_speed_delta", 0.2f);
    spec.count = burstCount(config::tunableInt("blood_particle_count", 15), rules::projectMode());
    spec.fading = 0;
    emitParticleBurst(world, struck, origin, from.x, from.y, spec);

    // Height and radius of the light follow the level's actor scale: at 0.5 the defaults give 150
    // above the object and a radius of 300.
    const float k = levelActorScale(world);
    state::LightFlash light;
    light.x = at.x;
    light.y = at.y;
    light.z = at.z + config::tunableFloat("attack_redlight_flash_level", 300.0f) * k;
    light.red = 1.0f;
    light.green = 0.2f;
    light.blue = 0.2f;
    light.radius = static_cast<float>(config::tunableInt("attack_redlight_flash_range", 600)) * k;
    // Negative values must become 0 before the cast, or -1 would turn into about 4.29 billion
    // ticks.
    light.ticks = static_cast<std::uint32_t>(std::max(config::tunableInt("attack_redlight_flash_timeout", 10), 0));
    state::addLightFlash(world.light_flashes, light, rules::projectMode());
}

void spawnFlareBurst(state::World& world, ScriptObject& struck, ScriptObject& attacker) {
    const float level = config::tunableFloat("blood_start_level", 51.0f);
    const float k = levelActorScale(world);
    const EffectVec3 p = positionVec(struck), from = positionVec(attacker);
    const script::runtime::VarSlot* angle = script::runtime::angleSlot(struck);
    const float theta = angle != nullptr ? script::runtime::valueAsFloat(angle->value) : 0.0f;
    // The base point lies 10 units back from the object along its `angle`; an object without that
    // variable is treated as turned to 0.
    const float bx = p.x - 10.0f * std::cos(theta), by = p.y - 10.0f * std::sin(theta);
    const float height = p.z + k * level;
    // The vertical part starts from p.z, not from the raised height, so on level ground d.z is 0
    // and raising the origin does not tilt the direction downward.
    const EffectVec3 d = normalised({from.x - bx, from.y - by, from.z - p.z});
    const EffectVec3 origin{bx + 5.0f * d.x, by + 5.0f * d.y, height + 5.0f * d.z};
    ParticleBurstSpec spec;
    spec.size = config::tunableFloat("flare_particle_size", 70.0f);
    spec.fan = kFan;
    spec.vertical_speed = config::tunableFloat("flare_vspeed", 1.5f);
    spec.vertical_spread = config::tunableFloat("flare_vspeed_delta", 3.0f);
    spec.speed = config::tunableFloat("flare_speed", 1.4f);
    spec.speed_spread = config::tunableFloat("flare_speed_delta", 2.0f);
    spec.count = burstCount(config::tunableInt("flare_particle_count", 40), rules::projectMode());
    spec.fading = 1;
    emitParticleBurst(world, struck, origin, from.x, from.y, spec);
}

}  // namespace halvren::world
