#pragma once

// Rows of the game as a whole: the campaign start, characters, the
// experience table and the action verbs.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "rules/rows/typed_row.h"
#include "rules/rules.h"

namespace halvren::rules {

struct CampaignRow {
    static constexpr RuleSlot ruleSlot = RuleSlot::Campaign;
    std::string_view level;
    std::string_view leader;
    std::string_view party;        // left empty: the party is panel_first
    std::string_view panelFirst;   // hero names by blanks or commas
    std::string_view area;
    std::string_view scene;
    std::string_view intro;        // videos by blanks
    std::string_view startup;      // videos by blanks
    std::string_view menuLogo;
    std::string_view menuMusic;
    std::string_view creditsMusic;
    std::string_view credits;
    std::string_view creditsVideo;
    std::string_view note;
    std::int32_t point = 0;
};

struct CharacterRow {
    static constexpr RuleSlot ruleSlot = RuleSlot::Character;
    NameOrId fighter;
    std::string_view note;
    bool asHero = false;
    bool asEnemy = false;
};

struct ExpLevelRow {
    static constexpr RuleSlot ruleSlot = RuleSlot::ExpLevel;
    std::string_view note;
    std::int32_t level = 0;
    std::int32_t exp = 0;
};

enum class ActionKind : std::uint8_t { call = 0, take = 1, explore = 2 };

struct ActionRow {
    static constexpr RuleSlot ruleSlot = RuleSlot::Action;
    std::string_view name;  // the verb, case-sensitive
    std::string_view label;
    std::string_view note;
    std::int32_t classicId = 0;  // 0: numbered after loading
    std::int32_t text = 0;
    ActionKind kind = ActionKind::call;
    bool autoOpen = false;
    bool onExit = false;
    bool walkClick = false;
};




}  // namespace halvren::rules
