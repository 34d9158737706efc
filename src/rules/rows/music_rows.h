#pragma once

// The tracks of fixed moments, the music of districts, where each video is
// placed, and the stock animations of three fixed situations.

#include <cstdint>
#include <string_view>

#include "rules/rows/extra_slots.h"
#include "rules/rows/row_spec.h"
#include "rules/rules.h"

namespace halvren::rules {

struct ExeMusicRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::ExeMusic;
    std::string_view levelUp, battleEnter, victory, gameOver, statistics, battle, boss, enemySuffix;
};

struct DistrictMusicRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::DistrictMusic;
    std::string_view prefix;
    std::string_view level;
    std::string_view track;
};

inline constexpr std::int32_t videoCentreX = -1000;  // x of a video centred on the frame

struct ExeVideoRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::ExeVideo;
    std::string_view name;
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool doubled = false;
    bool caption = false;
};

struct ExeAnimsRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::ExeAnims;
    std::string_view fightLook, fightLookTwoHanded, hideBack;
};

// Prefix and level both equal, byte for byte.
bool districtMusicKeyEqual(const DistrictMusicRow& a, const DistrictMusicRow& b);



}  // namespace halvren::rules
