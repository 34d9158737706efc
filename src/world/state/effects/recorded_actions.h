#pragma once

// Actor turns, animations, morphs, effects and actor calls asked for, kept as records until their subsystems play them.

#include <array>
#include <cstdint>
#include <string>

namespace halvren::world::state {

// What was asked of actors and fighters, kept in the World until the
// subsystems that play it exist. Names are copies: they outlive the objects.

// An animation started on an actor by its resolved name.
struct RecordedAnim {
    std::string actor;
    std::string animation;
    std::int32_t loop = 0;
    std::int32_t blocking = 0;
    bool operator==(const RecordedAnim&) const = default;
};

// A call on an actor that needs nothing but the actor: a route reset, an
// idle start, a run of its orders.
struct RecordedActorCall {
    std::string actor;
    bool operator==(const RecordedActorCall&) const = default;
};

// A fighter's stance asked for by the weapon in its hand; the stance picks
// come with the battle rules.
struct RecordedStance {
    std::string actor;
    std::string weapon;  // empty: none
    std::string level;   // the level object's name; empty: none
    bool operator==(const RecordedStance&) const = default;
};

// A morph set up on an object, with the three texts it was given.
struct RecordedMorph {
    std::string object;
    std::string first, second, third;
    bool operator==(const RecordedMorph&) const = default;
};

// An attack effect spawned from an actor by an attack description's name.
struct RecordedAttackEffect {
    std::string actor;
    std::string attack;
    std::int32_t kind = 0;
    float x = 0, y = 0, z = 0;
    bool operator==(const RecordedAttackEffect&) const = default;
};

// A fighter transformed into another class, with the animation, idle and
// sound texts it was given and the flag.
struct RecordedTransform {
    std::string object;
    std::string classPath;
    std::string animation, idle, sound;
    std::int32_t flag = 0;
    bool operator==(const RecordedTransform&) const = default;
};

}  // namespace halvren::world::state
