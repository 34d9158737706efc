/*
 * Translates record literals, calls such as Blood(count: 40), into Setting rows for named
 * tunables. Two constant tables drive it: kLiteralFields maps a literal type and field to a
 * tunable, and kTunableSchema tells which kind of value that tunable takes. applyRecordLiteral
 * looks up a named argument in the first, then the tunable found there in the second, and appends
 * rows in the order the arguments were written. The type predicates read the first table, or a
 * short fixed list for weapons, to tell callers where a literal belongs. No state is kept between
 * calls.
 */
#include "rules/load/record_literal.h"

#include "app/config/tuning.h"
#include "base/log.h"

namespace halvren::rules {

namespace {

using config::TunableKind;

// One field of one literal type. Type and field together are the key, because field names repeat
// across types: speed is blood_speed in Blood, flare_speed in Sparks and explosion_speed in
// Explosion.
struct LiteralField {
    std::string_view type;
    std::string_view field;
    // The name sent in the Setting row and also the key findTunable looks up, so it must match a
    // schema name byte for byte.
    std::string_view tunable;
    // Belongs to the type rather than the field: hasType reads it from the type's first entry, so
    // the entries of one type must agree.
    LiteralPlacement placement;
};

// What a tunable accepts. The kind picks the argument word of the Setting row; it does not convert
// the value.
struct TunableSchemaEntry {
    std::string_view name;
    TunableKind kind;
};

// To add a field, add an entry here and one for its tunable in kTunableSchema. A pair of type and
// field should occur once, as the search stops at the first match. Field names do not always
// resemble the tunable: Explosion's rise sets attack_grenade_exp, Ball's countdown sets
// attack_ball_exp, and in RocketTrail spread sets rocket1_trail_disp_factor while back sets
// rocket1_trail_disp. Changing a type or field changes what project files must write; changing a
// tunable changes which setting is reached.
constexpr LiteralField kLiteralFields[] = {
    {"PopupColors", "exp_gain", "cfcExpGain", LiteralPlacement::topLevel},
    {"PopupColors", "skill_gain", "cfcSkillGain", LiteralPlacement::topLevel},
    {"PopupColors", "miss", "cfcMiss", LiteralPlacement::topLevel},
    {"PopupColors", "critical", "cfcCriticalhit", LiteralPlacement::topLevel},
    {"PopupColors", "protection", "cfcProt", LiteralPlacement::topLevel},
    {"PopupColors", "hp_loss", "cfcHpLoss", LiteralPlacement::topLevel},
    {"PopupColors", "hp_gain", "cfcHpGain", LiteralPlacement::topLevel},
    {"PopupColors", "level_gain", "cfcLevelGain", LiteralPlacement::topLevel},
    {"PopupColors", "no_ammo", "cfcNoammo", LiteralPlacement::topLevel},
    {"PopupColors", "out_of_range", "cfcOutofrange", LiteralPlacement::topLevel},
    {"PopupColors", "counter", "cfcCounter", LiteralPlacement::topLevel},
    {"PopupColors", "player_turn", "cfcPlayerTurn", LiteralPlacement::topLevel},
    {"PopupColors", "monster_turn", "cfcMonsterTurn", LiteralPlacement::topLevel},
    {"PopupText", "height", "teff_height", LiteralPlacement::topLevel},
    {"PopupText", "step1", "teff_m1_step", LiteralPlacement::topLevel},
    {"PopupText", "step2", "teff_m2_step", LiteralPlacement::topLevel},
    {"PopupText", "hold2", "teff_m2_timelen", LiteralPlacement::topLevel},
    {"PopupText", "step3", "teff_m3_step", LiteralPlacement::topLevel},
    {"BattleColors", "ai_attack", "cftAiAttackRange", LiteralPlacement::topLevel},
    {"BattleColors", "ai_walk", "cftAiWalkRange", LiteralPlacement::topLevel},
    {"BattleColors", "attack", "cftAttackRange", LiteralPlacement::topLevel},
    {"BattleColors", "effect", "cftEffectRange", LiteralPlacement::topLevel},
    {"BattleColors", "enemy_walk", "cftEnemyWalkRange", LiteralPlacement::topLevel},
    {"BattleColors", "fighter_area", "cftFighterArea", LiteralPlacement::topLevel},
    {"BattleColors", "free_tile", "cftFreeTileFrame", LiteralPlacement::topLevel},
    {"BattleColors", "player_walk", "cftPlayerWalkRange", LiteralPlacement::topLevel},
    {"BattleColors", "selected_tile", "cftSelectedTileFX", LiteralPlacement::topLevel},
    {"BattleColors", "tile_cross", "cftTilePGCross", LiteralPlacement::topLevel},
    {"BattleColors", "victory", "cftVictory", LiteralPlacement::topLevel},
    {"BattleColors", "game_over", "cftGameOver", LiteralPlacement::topLevel},
    {"BattleColors", "game_over_choose", "cftGameOverChoose", LiteralPlacement::topLevel},
    {"BattleColors", "game_over_selected", "cftGameOverSelected", LiteralPlacement::topLevel},
    {"BattleGrid", "color", "grid_color", LiteralPlacement::topLevel},
    {"BattleGrid", "mode", "grid_mode", LiteralPlacement::topLevel},
    {"BattleGrid", "width", "grid_width", LiteralPlacement::topLevel},
    {"BattleGrid", "flash_speed", "tile_flash_speed", LiteralPlacement::topLevel},
    {"BattleGrid", "flash_min", "tile_flash_min", LiteralPlacement::topLevel},
    {"BattleGrid", "flash_max", "tile_flash_max", LiteralPlacement::topLevel},
    {"MenuLight", "color", "menu_light_color", LiteralPlacement::topLevel},
    {"MenuLight", "flare_width", "menu_flare_width", LiteralPlacement::topLevel},
    {"MenuLight", "flare_height", "menu_flare_height", LiteralPlacement::topLevel},
    {"MenuLight", "flare_intensity", "menu_flare_intensity", LiteralPlacement::topLevel},
    {"MenuLight", "lens_size", "menu_lens_size", LiteralPlacement::topLevel},
    {"MenuLight", "lens_dist", "menu_lens_dist", LiteralPlacement::topLevel},
    {"MenuLight", "lens_intensity", "menu_lens_intensity", LiteralPlacement::topLevel},
    {"MenuLight", "lens2_size", "menu_lens2_size", LiteralPlacement::topLevel},
    {"MenuLight", "lens2_dist", "menu_lens2_dist", LiteralPlacement::topLevel},
    {"MenuLight", "lens2_intensity", "menu_lens2_intensity", LiteralPlacement::topLevel},
    {"MenuLight", "fade_size", "menu_fade_size", LiteralPlacement::topLevel},
    {"MenuLight", "fade_intensity", "menu_fade_intensity", LiteralPlacement::topLevel},
    {"CreditsColors", "normal", "cftCreditsNormal", LiteralPlacement::topLevel},
    {"CreditsColors", "title", "cftCreditsTitle", LiteralPlacement::topLevel},
    {"SafeLock", "start_x", "safe_key_start_x", LiteralPlacement::topLevel},
    {"SafeLock", "start_y", "safe_key_start_y", LiteralPlacement::topLevel},
    {"SafeLock", "key_width", "safe_key_width", LiteralPlacement::topLevel},
    {"SafeLock", "key_height", "safe_key_height", LiteralPlacement::topLevel},
    {"Cinema", "bar_height", "gui_panorama_height", LiteralPlacement::topLevel},
    {"Sound", "volume_start", "sound_volume_start", LiteralPlacement::gameBlock},
    {"Sound", "volume_falloff", "sound_volume_falloff", LiteralPlacement::gameBlock},
    {"Sound", "pan_start", "sound_pan_start", LiteralPlacement::gameBlock},
    {"Sound", "pan_factor", "sound_pan_factor", LiteralPlacement::gameBlock},
    {"Motion", "fighter_fade_speed", "fighter_fade_speed", LiteralPlacement::gameBlock},
    {"Motion", "actor_fade_delay", "actor_fade_delay", LiteralPlacement::gameBlock},
    {"Motion", "zoom_speed", "zoom_speed", LiteralPlacement::gameBlock},
    {"Motion", "gravity", "gravity", LiteralPlacement::gameBlock},
    {"Motion", "stunned_level", "fighter_stunned_level", LiteralPlacement::gameBlock},
    {"Blood", "count", "blood_particle_count", LiteralPlacement::gameBlock},
    {"Blood", "size", "blood_particle_size", LiteralPlacement::gameBlock},
    {"Blood", "speed", "blood_speed", LiteralPlacement::gameBlock},
    {"Blood", "speed_delta", "blood_speed_delta", LiteralPlacement::gameBlock},
    {"Blood", "vspeed", "blood_vspeed", LiteralPlacement::gameBlock},
    {"Blood", "vspeed_delta", "blood_vspeed_delta", LiteralPlacement::gameBlock},
    {"Blood", "start_level", "blood_start_level", LiteralPlacement::gameBlock},
    {"Blood", "flash_level", "attack_redlight_flash_level", LiteralPlacement::gameBlock},
    {"Blood", "flash_range", "attack_redlight_flash_range", LiteralPlacement::gameBlock},
    {"Blood", "flash_time", "attack_redlight_flash_timeout", LiteralPlacement::gameBlock},
    {"Sparks", "count", "flare_particle_count", LiteralPlacement::gameBlock},
    {"Sparks", "size", "flare_particle_size", LiteralPlacement::gameBlock},
    {"Sparks", "speed", "flare_speed", LiteralPlacement::gameBlock},
    {"Sparks", "speed_delta", "flare_speed_delta", LiteralPlacement::gameBlock},
    {"Sparks", "vspeed", "flare_vspeed", LiteralPlacement::gameBlock},
    {"Sparks", "vspeed_delta", "flare_vspeed_delta", LiteralPlacement::gameBlock},
    {"Sparks", "fade_speed", "flare_particle_fade_speed", LiteralPlacement::gameBlock},
    {"Particles", "blend_start", "particle_blend_start", LiteralPlacement::gameBlock},
    {"Particles", "rest_time", "particle_rest_time", LiteralPlacement::gameBlock},
    {"Explosion", "speed", "explosion_speed", LiteralPlacement::gameBlock},
    {"Explosion", "scale", "explosion_scale", LiteralPlacement::gameBlock},
    {"Explosion", "rise", "attack_grenade_exp", LiteralPlacement::gameBlock},
    {"Fire", "intensity", "fighter_fire_intensity", LiteralPlacement::gameBlock},
    {"Morph", "add", "morf_add", LiteralPlacement::gameBlock},
    {"Morph", "delay", "morf_delay", LiteralPlacement::gameBlock},
    {"Morph", "dr", "morf_dr", LiteralPlacement::gameBlock},
    {"Morph", "gr", "morf_gr", LiteralPlacement::gameBlock},
    {"Morph", "life", "morf_life", LiteralPlacement::gameBlock},
    {"Morph", "life2", "morf_life2", LiteralPlacement::gameBlock},
    {"Morph", "sint", "morf_sint", LiteralPlacement::gameBlock},
    {"Morph", "alpha", "morf_a", LiteralPlacement::gameBlock},
    {"Morph", "scale", "morf_scale", LiteralPlacement::gameBlock},
    {"Morph", "scale_z", "morf_scale_z", LiteralPlacement::gameBlock},
    {"ShotFlash", "range", "flash_range", LiteralPlacement::gameBlock},
    {"ShotFlash", "min", "flash_min", LiteralPlacement::gameBlock},
    {"ShotFlash", "speed", "flash_speed", LiteralPlacement::gameBlock},
    {"Shock", "light_range", "attack_shocker_light_range", LiteralPlacement::gameBlock},
    {"Shock", "light_level", "attack_shocker_light_level", LiteralPlacement::gameBlock},
    {"Shock", "time", "attack_shocker_shocked_timeout", LiteralPlacement::gameBlock},
    {"Flame", "add", "attack_flame_add", LiteralPlacement::gameBlock},
    {"Flame", "color", "attack_flame_col", LiteralPlacement::gameBlock},
    {"Flame", "color_new", "attack_flame_col2", LiteralPlacement::gameBlock},
    {"Flame", "range", "attack_flame_range", LiteralPlacement::gameBlock},
    {"Flame", "scale", "attack_flame_scale", LiteralPlacement::gameBlock},
    {"RocketTrail", "length", "rocket1_trail_len", LiteralPlacement::gameBlock},
    {"RocketTrail", "period", "rocket1_trail_update_speed", LiteralPlacement::gameBlock},
    {"RocketTrail", "size", "rocket1_trail_size", LiteralPlacement::gameBlock},
    {"RocketTrail", "size_fade", "rocket1_trail_size_fade", LiteralPlacement::gameBlock},
    {"RocketTrail", "fade", "rocket1_trail_fade_factor", LiteralPlacement::gameBlock},
    {"RocketTrail", "spread", "rocket1_trail_disp_factor", LiteralPlacement::gameBlock},
    {"RocketTrail", "back", "rocket1_trail_disp", LiteralPlacement::gameBlock},
    {"Ball", "countdown", "attack_ball_exp", LiteralPlacement::gameBlock},
    {"Ball", "scale", "attack_ball_ms", LiteralPlacement::gameBlock},
    {"Grenade", "angle", "attack_grenade_angle", LiteralPlacement::gameBlock},
};
// Holds an entry for every tunable named in kLiteralFields, in the same order, which makes the two
// tables easy to compare. Kinds can differ inside one literal: BattleGrid's mode is an int but its
// width a float, and Blood's flash_level is a float but its flash_range an int. A tunable without
// an entry would be sent as an int, so a new color or float must be listed.
constexpr TunableSchemaEntry kTunableSchema[] = {
    {"cfcExpGain", TunableKind::color},
    {"cfcSkillGain", TunableKind::color},
    {"cfcMiss", TunableKind::color},
    {"cfcCriticalhit", TunableKind::color},
    {"cfcProt", TunableKind::color},
    {"cfcHpLoss", TunableKind::color},
    {"cfcHpGain", TunableKind::color},
    {"cfcLevelGain", TunableKind::color},
    {"cfcNoammo", TunableKind::color},
    {"cfcOutofrange", TunableKind::color},
    {"cfcCounter", TunableKind::color},
    {"cfcPlayerTurn", TunableKind::color},
    {"cfcMonsterTurn", TunableKind::color},
    {"teff_height", TunableKind::intValue},
    {"teff_m1_step", TunableKind::floatValue},
    {"teff_m2_step", TunableKind::floatValue},
    {"teff_m2_timelen", TunableKind::intValue},
    {"teff_m3_step", TunableKind::floatValue},
    {"cftAiAttackRange", TunableKind::color},
    {"cftAiWalkRange", TunableKind::color},
    {"cftAttackRange", TunableKind::color},
    {"cftEffectRange", TunableKind::color},
    {"cftEnemyWalkRange", TunableKind::color},
    {"cftFighterArea", TunableKind::color},
    {"cftFreeTileFrame", TunableKind::color},
    {"cftPlayerWalkRange", TunableKind::color},
    {"cftSelectedTileFX", TunableKind::color},
    {"cftTilePGCross", TunableKind::color},
    {"cftVictory", TunableKind::color},
    {"cftGameOver", TunableKind::color},
    {"cftGameOverChoose", TunableKind::color},
    {"cftGameOverSelected", TunableKind::color},
    {"grid_color", TunableKind::color},
    {"grid_mode", TunableKind::intValue},
    {"grid_width", TunableKind::floatValue},
    {"tile_flash_speed", TunableKind::floatValue},
    {"tile_flash_min", TunableKind::floatValue},
    {"tile_flash_max", TunableKind::floatValue},
    {"menu_light_color", TunableKind::color},
    {"menu_flare_width", TunableKind::intValue},
    {"menu_flare_height", TunableKind::intValue},
    {"menu_flare_intensity", TunableKind::intValue},
    {"menu_lens_size", TunableKind::intValue},
    {"menu_lens_dist", TunableKind::floatValue},
    {"menu_lens_intensity", TunableKind::intValue},
    {"menu_lens2_size", TunableKind::intValue},
    {"menu_lens2_dist", TunableKind::floatValue},
    {"menu_lens2_intensity", TunableKind::intValue},
    {"menu_fade_size", TunableKind::intValue},
    {"menu_fade_intensity", TunableKind::intValue},
    {"cftCreditsNormal", TunableKind::color},
    {"cftCreditsTitle", TunableKind::color},
    {"safe_key_start_x", TunableKind::intValue},
    {"safe_key_start_y", TunableKind::intValue},
    {"safe_key_width", TunableKind::intValue},
    {"safe_key_height", TunableKind::intValue},
    {"gui_panorama_height", TunableKind::intValue},
    {"sound_volume_start", TunableKind::floatValue},
    {"sound_volume_falloff", TunableKind::floatValue},
    {"sound_pan_start", TunableKind::floatValue},
    {"sound_pan_factor", TunableKind::floatValue},
    {"fighter_fade_speed", TunableKind::intValue},
    {"actor_fade_delay", TunableKind::intValue},
    {"zoom_speed", TunableKind::floatValue},
    {"gravity", TunableKind::floatValue},
    {"fighter_stunned_level", TunableKind::intValue},
    {"blood_particle_count", TunableKind::intValue},
    {"blood_particle_size", TunableKind::floatValue},
    {"blood_speed", TunableKind::floatValue},
    {"blood_speed_delta", TunableKind::floatValue},
    {"blood_vspeed", TunableKind::floatValue},
    {"blood_vspeed_delta", TunableKind::floatValue},
    {"blood_start_level", TunableKind::floatValue},
    {"attack_redlight_flash_level", TunableKind::floatValue},
    {"attack_redlight_flash_range", TunableKind::intValue},
    {"attack_redlight_flash_timeout", TunableKind::intValue},
    {"flare_particle_count", TunableKind::intValue},
    {"flare_particle_size", TunableKind::floatValue},
    {"flare_speed", TunableKind::floatValue},
    {"flare_speed_delta", TunableKind::floatValue},
    {"flare_vspeed", TunableKind::floatValue},
    {"flare_vspeed_delta", TunableKind::floatValue},
    {"flare_particle_fade_speed", TunableKind::intValue},
    {"particle_blend_start", TunableKind::intValue},
    {"particle_rest_time", TunableKind::intValue},
    {"explosion_speed", TunableKind::floatValue},
    {"explosion_scale", TunableKind::floatValue},
    {"attack_grenade_exp", TunableKind::floatValue},
    {"fighter_fire_intensity", TunableKind::floatValue},
    {"morf_add", TunableKind::intValue},
    {"morf_delay", TunableKind::intValue},
    {"morf_dr", TunableKind::floatValue},
    {"morf_gr", TunableKind::floatValue},
    {"morf_life", TunableKind::intValue},
    {"morf_life2", TunableKind::intValue},
    {"morf_sint", TunableKind::intValue},
    {"morf_a", TunableKind::floatValue},
    {"morf_scale", TunableKind::floatValue},
    {"morf_scale_z", TunableKind::floatValue},
    {"flash_range", TunableKind::floatValue},
    {"flash_min", TunableKind::floatValue},
    {"flash_speed", TunableKind::floatValue},
    {"attack_shocker_light_range", TunableKind::floatValue},
    {"attack_shocker_light_level", TunableKind::floatValue},
    {"attack_shocker_shocked_timeout", TunableKind::intValue},
    {"attack_flame_add", TunableKind::intValue},
    {"attack_flame_col", TunableKind::color},
    {"attack_flame_col2", TunableKind::color},
    {"attack_flame_range", TunableKind::intValue},
    {"attack_flame_scale", TunableKind::floatValue},
    {"rocket1_trail_len", TunableKind::intValue},
    {"rocket1_trail_update_speed", TunableKind::intValue},
    {"rocket1_trail_size", TunableKind::floatValue},
    {"rocket1_trail_size_fade", TunableKind::floatValue},
    {"rocket1_trail_fade_factor", TunableKind::floatValue},
    {"rocket1_trail_disp_factor", TunableKind::floatValue},
    {"rocket1_trail_disp", TunableKind::floatValue},
    {"attack_ball_exp", TunableKind::intValue},
    {"attack_ball_ms", TunableKind::floatValue},
    {"attack_grenade_angle", TunableKind::floatValue},
};

// Returns a pointer into the constant table, valid for the whole run, or null for an unknown name.
// The scan is linear and runs once per recognized argument.
const TunableSchemaEntry* findTunable(std::string_view name) {
    for (const TunableSchemaEntry& entry : kTunableSchema)
        if (entry.name == name) return &entry;
    return nullptr;
}

// True when the type is in kLiteralFields with this placement. An unknown type fails for any
// placement and a known one passes only for its own, so the two predicates built on this never
// both hold.
bool hasType(std::string_view type, LiteralPlacement placement) {
    // The first entry decides: Blood is settled as gameBlock at its count entry, and its other
    // entries are not visited.
    for (const LiteralField& entry : kLiteralFields)
        if (entry.type == type) return entry.placement == placement;
    return false;
}

// Gives the name of the Setting argument that carries the value. settingArgument in the game block
// code yields the same three words from a value's form, so the spellings must stay in step.
std::string_view kindWord(TunableKind kind) {
    switch (kind) {
    case TunableKind::intValue: return "int";
    case TunableKind::floatValue: return "float";
    case TunableKind::color: return "rgba";
    }
    // Reached only by a value outside the listed enumerators; int matches the fallback
    // applyRecordLiteral uses for a tunable without a schema entry.
    return "int";
}

}  // namespace

// appendGameBlockRows uses this to choose which field values to hand to applyRecordLiteral; a
// topLevel type such as PopupText gives false.
bool isGameBlockLiteralType(std::string_view type) { return hasType(type, LiteralPlacement::gameBlock); }
// Holds for types such as BattleGrid and Cinema, whose entries are marked topLevel; a misspelled
// type gets false here and above.
bool isTopLevelLiteralType(std::string_view type) { return hasType(type, LiteralPlacement::topLevel); }
// These five are gameBlock types in the table as well, so for them isGameBlockLiteralType is also
// true; whether a weapon is set depends on the key passed to applyRecordLiteral. The list is
// separate from the table, so a new weapon literal must be added in both.
bool isWeaponLiteralType(std::string_view type) {
    return type == "Ball" || type == "Grenade" || type == "Flame" || type == "Shock" || type == "RocketTrail";
}

// Appends a Setting row for each named argument the table knows. With an empty weapon key,
// Blood(count: 40) gives Setting(name: "blood_particle_count", int: 40). With a key,
// Grenade(angle: 0.5) gives name "attack_grenade_angle", then weapon, then float 0.5. Fields the
// literal leaves out make no row, and positional arguments are not looked at.
Status applyRecordLiteral(script::Arena& arena, const script::ExprNode& literal, PendingRows& rows,
                          std::string_view weaponKey) {
    // Must come before the dereference below, since ops.call belongs to call nodes. Another kind
    // is no error: it adds no rows.
    if (literal.kind != script::ExprKind::call) return {};
    const script::CallOps& call = *literal.ops.call;
    // One node serves all rows of this literal; the weapon sigil marks it as a weapon name rather
    // than plain text. With no key it stays null and the argument is left out below.
    script::ExprNode* weapon = weaponKey.empty() ? nullptr : makeStringNode(arena, weaponKey, script::SigilKind::weapon);
    // Follows the written order and keeps repeats: a field given twice makes two rows, the later
    // one behind the earlier.
    for (const script::NamedArg& arg : call.named) {
        const LiteralField* entry = nullptr;
        for (const LiteralField& candidate : kLiteralFields) {
            // Both names must match: scale alone would fit Explosion, Morph, Flame and Ball.
            if (candidate.type == call.name && candidate.field == arg.name) {
                entry = &candidate;
                break;
            }
        }
        // An unknown field costs a warning and its own row only; the fields after it are still
        // applied. A call whose type is not in the table ends up here for each named argument, so
        // it yields warnings and success.
        if (entry == nullptr) {
            logWarningf("rules: ", call.name, " has no field ", arg.name);
            continue;
        }
        // The search uses the tunable's name, not the field's: for Shock's time it looks for
        // attack_shocker_shocked_timeout and finds intValue.
        const TunableSchemaEntry* tunable = findTunable(entry->tunable);
        // The fallback covers a field entry whose tunable has no schema entry; with the tables as
        // they stand, the lookup succeeds for each field.
        const TunableKind kind = tunable ? tunable->kind : TunableKind::intValue;
        // Gives the made name node the line of the value it goes with, so that it still points at
        // the source; a null value gives 0.
        const std::uint32_t line = arg.value ? arg.value->line : 0;
        std::vector<RowArg> args;
        // Arguments go in the order name, weapon if there is a key, then value.
        args.push_back({"name", makeStringNode(arena, entry->tunable, script::SigilKind::none, line)});
        if (weapon) args.push_back({"weapon", weapon});
        // The schema chooses the word and the value goes on unchecked and unconverted:
        // Motion(gravity: 2) is sent as float: 2 although 2 is written as an int. The parsed value
        // node is linked in, not copied.
        args.push_back({kindWord(kind), arg.value});
        // A failure returns at once, and rows appended before it stay in the list.
        HV_TRY(rows.append(makeCallNode(arena, "Setting", args)));
    }
    return {};
}

}  // namespace halvren::rules
