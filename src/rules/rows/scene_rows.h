#pragma once

// The scene and level rows: scene trims, battle states, devices, mid-battle
// dialogs, transforms, grid floors, speakers and hold points. The canvas row
// itself sits with the store.

#include <cstdint>
#include <string_view>

#include "rules/rows/extra_store.h"
#include "rules/rows/row_spec.h"

namespace halvren::rules {

enum class Effect : std::uint8_t { burn = 1, freeze = 2, gas = 3, soak = 4, defend = 5, sleep = 6, bite = 8 };
enum class DeviceKind : std::uint8_t { time_bomb = 0, large_bomb = 1, decoy = 2, blast = 3 };

struct RepeatTrimRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::RepeatTrim;
    std::string_view scene;
    std::string_view actor;
    std::string_view anim;
};

struct StateEffectRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::StateEffect;
    script::Span<std::int32_t> damage;
    std::int32_t turns = 0;
    Effect effect = Effect::burn;
};

struct DeviceRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::Device;
    std::string_view archetype;
    std::string_view prefix;
    std::int32_t timer = 0;
    DeviceKind kind = DeviceKind::time_bomb;
};

struct MidDialogRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::MidDialog;
    std::string_view dialog;
    std::string_view dialogFile;
    std::int32_t mode = 0;
    std::int32_t turn = 0;
};

struct TransformRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::Transform;
    std::string_view who, into, anim, idle, sound, dialog, dialogFile;
    std::int32_t mode = 0;
    std::int32_t delay = 0;
    std::int32_t dialogDelay = 0;
};

struct GridFloorRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::GridFloor;
    std::string_view level;
    float z = 0;
};

struct SpeakerRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::Speaker;
    std::string_view name;
    std::string_view prefix;
    bool portrait = false;
};

struct HoldPointsRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::HoldPoints;
    std::string_view oneHand;
    std::string_view twoHands;
    std::string_view back;
};

const RowWordTable& effectWords();
const RowWordTable& deviceKindWords();


// The built-in lists (Canvas has none: its built-in row is the store's).

// A canvas below 1 × 1 would divide the frame's scaling by zero: code 5.

}  // namespace halvren::rules
