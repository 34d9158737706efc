#include "rules/rows/builtin_game_rows.h"

#include "rules/rows/ai_profile_row.h"
#include "rules/rows/attack_rows.h"
#include "rules/rows/fighter_rows.h"
#include "rules/rows/game_rows.h"
#include "rules/rows/hero_rows.h"
#include "rules/rows/pattern_row.h"
#include "rules/rows/weapon_rows.h"

namespace halvren::rules {

namespace {

template <class Row>
void put(Rules& rules, RowView<Row> rows) {
    rules.slots[static_cast<std::size_t>(Row::ruleSlot)] = {rows.rows, rows.count};
}

}  // namespace

void putBuiltinGameRows(Rules& rules) {
    put(rules, builtinMonsterAttackRows());
    put(rules, builtinHeroAttackRows());
    put(rules, builtinWdelayHeroRows());
    put(rules, builtinResistRows());
    put(rules, builtinKillIconRows());
    put(rules, builtinGlowRows());
    put(rules, builtinSkillIconRows());
    put(rules, builtinWeaponSoundRows());
    put(rules, builtinWeaponClassRows());
    put(rules, builtinWeaponFlagsRows());
    put(rules, builtinPatternRows());
    put(rules, builtinMedicineRows());
    put(rules, builtinHealBonusRows());
    put(rules, builtinActionRows());
    put(rules, builtinExpLevelRows());
    put(rules, builtinIdleChatterRows());
    put(rules, builtinHiddenWeaponsRows());
    put(rules, builtinAiProfileRows());
    put(rules, builtinCampaignRows());
}

}  // namespace halvren::rules
