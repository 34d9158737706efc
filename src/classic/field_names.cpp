/*
 * Translates classic field names into engine names through a table whose rows each belong to a
 * host group. The groups form a tree that parentGroup climbs one step at a time.
 * translateClassicName looks through the rows of the group itself, then those of each parent up to
 * object, so a row of a narrower group hides one of the same name further up. groupDepth counts
 * the same steps, and groupWord gives a group's word.
 */
#include "classic/field_names.h"

#include "base/text.h"

namespace halvren::classic {

namespace {

// Sizes are compared first, which keeps the index into b in range. "NAMEID" equals "nameID".
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (text::lowerAscii(a[i]) != text::lowerAscii(b[i])) return false;
    return true;
}

}  // namespace

// Only object has no parent, and every other group must reach it: groupDepth and
// translateClassicName loop until there is no parent, so a cycle here would keep them from ending.
std::optional<ClassicHostGroup> parentGroup(ClassicHostGroup group) {
    switch (group) {
        case ClassicHostGroup::object: return std::nullopt;
        case ClassicHostGroup::battle: return ClassicHostGroup::level;
        case ClassicHostGroup::fighter: return ClassicHostGroup::actor;
        case ClassicHostGroup::weapon: return ClassicHostGroup::item;
        case ClassicHostGroup::active_anim: return ClassicHostGroup::anim;
        // Level, actor, item, area and anim sit directly under object. A group added to the enum
        // lands here too unless it gets its own case.
        default: return ClassicHostGroup::object;
    }
}

// Object has depth 0 and level 1; battle goes to level, then to object, and has 2.
int groupDepth(ClassicHostGroup group) {
    int depth = 0;
    for (auto at = parentGroup(group); at; at = parentGroup(*at)) ++depth;
    return depth;
}

std::string_view groupWord(ClassicHostGroup group) {
    // Indexed by the enum's value, so the words must stay in the order of the enumerators.
    static constexpr std::string_view kWords[] = {"object", "level", "battle", "actor", "fighter",
                                                  "item",   "weapon", "area",  "anim",  "active_anim"};
    const auto at = static_cast<std::size_t>(group);
    // A value past the last word gives "object" instead of reading beyond the array.
    return at < std::size(kWords) ? kWords[at] : std::string_view("object");
}

// The size is written out, so a new row needs a higher count or the code does not compile. One
// classic name may stand under several groups with different results: "spriteFile" is "portrait"
// for an actor, "icon" for an item and "sprite" for an anim. The resist names appear under both
// fighter and item because neither group is a parent of the other; weapon gets them through item.
// Within one group the first matching row wins, so a second row with the same classic name there
// would not be reached.
const std::array<ClassicNameRow, 96> ClassicNameTable = {{
    {"nameID", "classic_id", ClassicHostGroup::object},
    {"funcID", "action", ClassicHostGroup::object},
    {"funcID1", "action1", ClassicHostGroup::object},
    {"funcID2", "action2", ClassicHostGroup::object},
    {"funcID3", "action3", ClassicHostGroup::object},
    {"frontPlane", "near_plane", ClassicHostGroup::level},
    {"backPlane", "far_plane", ClassicHostGroup::level},
    {"rotxy", "ortho_rotation_radians", ClassicHostGroup::level},
    {"viewX", "eye_x", ClassicHostGroup::level},
    {"viewY", "eye_y", ClassicHostGroup::level},
    {"viewZ", "eye_z", ClassicHostGroup::level},
    {"aimX", "target_x", ClassicHostGroup::level},
    {"aimY", "target_y", ClassicHostGroup::level},
    {"aimZ", "target_z", ClassicHostGroup::level},
    {"angle", "fov", ClassicHostGroup::level},
    {"actorScale", "actor_scale", ClassicHostGroup::level},
    {"speedScale", "speed_scale", ClassicHostGroup::level},
    {"zLevel", "floor_z", ClassicHostGroup::level},
    {"cameraScale", "camera_scale", ClassicHostGroup::level},
    {"aspectRatio", "aspect_ratio", ClassicHostGroup::level},
    {"camBan", "camera_bank", ClassicHostGroup::level},
    {"advVar", "progress", ClassicHostGroup::level},
    {"levelMode", "mode", ClassicHostGroup::level},
    {"shadowActive", "shadows", ClassicHostGroup::level},
    {"bossmonsterLevel", "boss", ClassicHostGroup::level},
    {"xSize", "grid_columns", ClassicHostGroup::battle},
    {"ySize", "grid_rows", ClassicHostGroup::battle},
    {"centerX", "grid_origin_x", ClassicHostGroup::battle},
    {"centerY", "grid_origin_y", ClassicHostGroup::battle},
    {"centerZ", "grid_origin_z", ClassicHostGroup::battle},
    {"rotation", "grid_rotation_radians", ClassicHostGroup::battle},
    {"width", "grid_width", ClassicHostGroup::battle},
    {"height", "grid_height", ClassicHostGroup::battle},
    {"turnNo", "turn", ClassicHostGroup::battle},
    {"killedEnemies", "enemies_killed", ClassicHostGroup::battle},
    {"rotSpeed", "turn_speed", ClassicHostGroup::actor},
    {"spriteFile", "portrait", ClassicHostGroup::actor},
    {"meshFile", "mesh", ClassicHostGroup::actor},
    {"sex", "gender", ClassicHostGroup::actor},
    {"classType", "battle_class", ClassicHostGroup::fighter},
    {"counterAttack", "counter_attack", ClassicHostGroup::fighter},
    {"charSize", "footprint_tiles", ClassicHostGroup::fighter},
    {"explodeWeapon", "blast_weapon", ClassicHostGroup::fighter},
    {"aiMode", "ai_mode", ClassicHostGroup::fighter},
    {"moveLock", "move_locked", ClassicHostGroup::fighter},
    {"attackLock", "attack_locked", ClassicHostGroup::fighter},
    {"avoidEnumerate", "outside_party", ClassicHostGroup::fighter},
    {"aicAttack", "ai_attack_weight", ClassicHostGroup::fighter},
    {"aicDefense", "ai_threat_weight", ClassicHostGroup::fighter},
    {"aicPlayerDist", "ai_opponent_distance_weight", ClassicHostGroup::fighter},
    {"aicGuardDist", "ai_guard_distance_weight", ClassicHostGroup::fighter},
    {"prFire", "resist_fire", ClassicHostGroup::fighter},
    {"prElect", "resist_electricity", ClassicHostGroup::fighter},
    {"prDist", "resist_decoy", ClassicHostGroup::fighter},
    {"prEnergy", "resist_energy", ClassicHostGroup::fighter},
    {"prFreeze", "resist_freeze", ClassicHostGroup::fighter},
    {"prTranq", "resist_sleep", ClassicHostGroup::fighter},
    {"prGas", "resist_gas", ClassicHostGroup::fighter},
    {"radius", "walk_block_radius", ClassicHostGroup::item},
    {"Owner", "owner", ClassicHostGroup::item},
    {"spriteFile", "icon", ClassicHostGroup::item},
    {"meshFile", "mesh", ClassicHostGroup::item},
    {"useAnim", "use_anim", ClassicHostGroup::item},
    {"walk_x", "approach_x", ClassicHostGroup::item},
    {"walk_y", "approach_y", ClassicHostGroup::item},
    {"walk_angle", "approach_angle", ClassicHostGroup::item},
    {"type", "kind", ClassicHostGroup::item},
    {"prFire", "resist_fire", ClassicHostGroup::item},
    {"prElect", "resist_electricity", ClassicHostGroup::item},
    {"prDist", "resist_decoy", ClassicHostGroup::item},
    {"prEnergy", "resist_energy", ClassicHostGroup::item},
    {"prFreeze", "resist_freeze", ClassicHostGroup::item},
    {"prTranq", "resist_sleep", ClassicHostGroup::item},
    {"prGas", "resist_gas", ClassicHostGroup::item},
    {"prFlam", "resist_flammable", ClassicHostGroup::item},
    {"counter", "count", ClassicHostGroup::item},
    {"ammoUsed", "ammo", ClassicHostGroup::weapon},
    {"classType", "class", ClassicHostGroup::weapon},
    {"type", "damage_kind", ClassicHostGroup::weapon},
    {"secondaryWeapon", "secondary", ClassicHostGroup::weapon},
    {"effect_range", "blast_radius", ClassicHostGroup::weapon},
    {"move_range_effect", "move_penalty", ClassicHostGroup::weapon},
    {"accuracy_effect", "accuracy_bonus", ClassicHostGroup::weapon},
    {"longAttack", "long_attack", ClassicHostGroup::weapon},
    {"extraExperience", "bonus_experience", ClassicHostGroup::weapon},
    {"lightArmor", "light_armor_pct", ClassicHostGroup::weapon},
    {"mediumArmor", "medium_armor_pct", ClassicHostGroup::weapon},
    {"heavyArmor", "heavy_armor_pct", ClassicHostGroup::weapon},
    {"speed", "frames_per_second", ClassicHostGroup::anim},
    {"cur_frame", "frame", ClassicHostGroup::anim},
    {"old_frame", "prev_frame", ClassicHostGroup::anim},
    {"spriteFile", "sprite", ClassicHostGroup::anim},
    {"zbufFile", "depth_sprite", ClassicHostGroup::anim},
    {"unistate", "one_shot", ClassicHostGroup::active_anim},
    {"noHint", "hint_hidden", ClassicHostGroup::area},
    {"noExamine", "examine_hidden", ClassicHostGroup::area},
}};

// For a weapon, "type" gives "damage_kind" from the weapon's own rows and never gets to the item's
// "kind", while "spriteFile" has no weapon row and gives the item's "icon". Without a group only
// the object rows are searched, so "spriteFile" then comes back as it is. The search does not go
// down the tree: "xSize" asked of a level stays "xSize", as its row belongs to battle.
std::string_view translateClassicName(std::optional<ClassicHostGroup> group, std::string_view name) {
    for (std::optional<ClassicHostGroup> at = group.value_or(ClassicHostGroup::object); at; at = parentGroup(*at))
        for (const ClassicNameRow& row : ClassicNameTable)
            if (row.group == *at && equalsNoCase(row.classicName, name)) return row.engineName;
    // An unmatched name is returned with its case unchanged, as a view of the caller's own
    // characters, so it lives only as long as they do. Callers cannot tell from the result alone
    // whether a row matched.
    return name;
}

}  // namespace halvren::classic
