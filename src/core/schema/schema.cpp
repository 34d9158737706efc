/*
 * Holds the field tables of each kind of world object and answers two questions from them: which
 * variables a kind carries, and which field a data block may set under a name. Kinds form chains
 * by parent name, and both lookups follow those names through blockKindSchema. fieldSchemaFor
 * merges a chain from the root down, so a child can replace an inherited entry, while
 * findBlockField climbs from the child and stops at the first match. The validators judge only the
 * syntax of a value, returning a message on refusal. The tables are constant, so returned pointers
 * stay valid.
 */
#include "core/schema/schema.h"

#include <array>
#include <new>

#include "base/text.h"
#include "core/blocks/literals.h"

namespace halvren::core {
namespace {

using script::ExprKind;
using script::ExprNode;
using script::SigilKind;
using script::ValueKind;
using script::VarKind;

constexpr VarKind I = VarKind::int_;
constexpr VarKind Fl = VarKind::float_;
constexpr VarKind S = VarKind::string;
constexpr VarKind Bo = VarKind::bool_;
constexpr VarKind A = VarKind::any;

// Builder for table rows: each call returns a changed copy, so calls chain in constant
// expressions. The tables store plain FieldSpec, so a data member added here would be cut off when
// a row is copied in.
struct Fb : FieldSpec {
    constexpr Fb check(FieldValidator v) const { Fb c = *this; c.validator = v; return c; }
    constexpr Fb any() const { return check(&acceptAny); }
    // Sets the accept-all validator as well as the mark; a later check() in the same chain would
    // replace that validator but leave rowLink set.
    constexpr Fb link() const { Fb c = any(); c.rowLink = true; return c; }
    constexpr Fb type(std::string_view t) const { Fb c = *this; c.typeName = t; return c; }
    constexpr Fb replaces(std::string_view r) const { Fb c = *this; c.replacedName = r; return c; }
    // Only records which sigil the text names and checks nothing itself, so the weapon's ammo row
    // adds validateItemRef too.
    constexpr Fb naming(SigilKind k) const { Fb c = *this; c.names = k; return c; }
    constexpr Fb flag() const { Fb c = *this; c.flagMark = 1; return c; }
    constexpr Fb engine() const { Fb c = *this; c.engineMark = 1; return c; }
};

// With neither restriction set, the field is seen by both fieldSchemaFor and findBlockField.
constexpr Fb both(std::string_view n, VarKind k) { Fb f; f.name = n; f.kind = k; return f; }
// fieldSchemaFor passes over these, so they never become variables.
constexpr Fb blk(std::string_view n, VarKind k) { Fb f = both(n, k); f.blockOnly = true; return f; }
// findBlockField passes over these, so a block cannot set them through this row.
constexpr Fb var(std::string_view n, VarKind k) { Fb f = both(n, k); f.variableOnly = true; return f; }

const FieldSpec kCombatLevel[] = {
    blk("transform", A).link(), both("grid_columns", I), both("grid_rows", I), both("grid_origin_x", Fl),
    both("grid_origin_y", Fl), both("grid_origin_z", Fl), both("grid_rotation_radians", Fl), both("grid_width", Fl),
    both("grid_height", Fl), var("isCombat", I), both("turn", I), both("enemies_killed", I),
};

// The engine rows here are also variable-only: looking up "scale" for a level's block skips the
// row, finds nothing in gameobject and gives null.
const FieldSpec kLevel[] = {
    var("ctrlPoint1X", Fl).engine(), var("ctrlPoint1Y", Fl).engine(), var("ctrlPoint1Z", Fl).engine(),
    var("ctrlPoint2X", Fl).engine(), var("ctrlPoint2Y", Fl).engine(), var("ctrlPoint2Z", Fl).engine(),
    var("ctrlPoint3X", Fl).engine(), var("ctrlPoint3Y", Fl).engine(), var("ctrlPoint3Z", Fl).engine(),
    both("perspective", I).flag(), both("near_plane", Fl), both("far_plane", Fl), both("ortho_rotation_radians", Fl),
    both("eye_x", Fl), both("eye_y", Fl), both("eye_z", Fl), both("target_x", Fl), both("target_y", Fl),
    both("target_z", Fl), both("fov", Fl), var("scale", Fl).engine(), both("actor_scale", Fl), both("speed_scale", Fl),
    both("floor_z", Fl), both("camera_scale", Fl), both("aspect_ratio", Fl), both("camera_bank", Fl),
    var("grid", I).engine(), both("progress", I), both("mode", I), both("shadows", I).flag(), both("boss", I).flag(),
    blk("grid_floor", A).link(), blk("music", A).link(), blk("camera", A).type("Camera"),
    blk("placement", A).type("list<Place>"), blk("entry", S).check(&validatePointName),
    blk("dialog", S).naming(SigilKind::dialog),
};

// "class" and "ammo" each have two rows, because the variable is an int while the block takes a
// bare name or an item text. The var and blk restrictions keep the two apart, so each lookup sees
// one. "damage_kind" takes the place of the item's "kind" in both lookups.
const FieldSpec kWeapon[] = {
    var("class", I), blk("class", A).check(&validateWeaponClass), both("secondary", I).flag(), both("max_damage", I),
    both("min_damage", I), both("range", I), both("max_range", I), both("blast_radius", I), both("move_penalty", Fl),
    both("accuracy_bonus", I), var("range_effect", I).engine(), var("dist_effect", I).engine(),
    var("near_effect", I).engine(), both("long_attack", I).flag(), var("attackEffectDelay", I).engine(),
    var("ammo", I), both("bonus_experience", I), both("light_armor_pct", I), both("medium_armor_pct", I),
    both("heavy_armor_pct", I), blk("attack_zone", A).check(&validateWeaponClass),
    blk("effects_from", A).check(&validateWeaponRef), blk("explodable", I), blk("skill_icon", A).link(),
    blk("weapon_sound", A).link(), blk("flags", A).link(), blk("fx", A).link(), blk("hero_attack", A).link(),
    blk("class_rules", A).link(), blk("class_zone", A).link(), blk("device", A).link(), blk("flame", A).link(),
    blk("rocket_trail", A).link(), blk("ball", A).link(), blk("grenade", A).link(), blk("shock", A).link(),
    blk("flash_from", A).check(&validateWeaponRef), blk("launch_from", A).check(&validateWeaponRef),
    blk("hit_from", A).check(&validateWeaponRef), blk("hit_sound", S),
    both("damage_kind", I).type("WeaponKind").replaces("kind"),
    blk("ammo", S).naming(SigilKind::item).check(&validateItemRef), blk("thrown", Bo).check(&validateBool),
};

// "action" is an int as a variable but an action's bare name in a block, hence its two rows.
const FieldSpec kItem[] = {
    both("x", Fl), both("y", Fl), both("z", Fl), both("angle", Fl), both("scale", Fl), blk("medicine", A).link(),
    both("walk_block_radius", I), both("owner", S), both("icon", S), both("mesh", S), both("use_anim", S),
    both("approach_x", I), both("approach_y", I), both("approach_angle", Fl), both("place", I).type("ItemPlace"),
    both("two_handed", I), both("kind", I).type("ItemKind"), both("armor", I), both("resist_fire", I).flag(),
    both("resist_electricity", I).flag(), both("resist_decoy", I).flag(), both("resist_energy", I).flag(),
    both("resist_freeze", I).flag(), both("resist_sleep", I).flag(), both("resist_gas", I).flag(),
    both("resist_flammable", I).flag(), both("hp", I), both("count", I), var("effect_time", I).engine(),
    both("effect_power", I), both("visible", I).flag(), var("action", I), blk("action", A).check(&validateActionName),
};

// The resist rows are variables only, unlike the item's, so a fighter's block cannot set
// resist_fire. "battle_class" is split into an int variable and a block value that takes a class
// name or an int.
const FieldSpec kFighter[] = {
    var("battle_class", I), blk("battle_class", A).check(&validateFighterClass), blk("report_icon", A).link(),
    blk("immunity", A).link(), blk("ai", A).link(), blk("class_ai", A).link(), blk("ai_profile", A).link(),
    blk("abilities", A).link(), blk("class_abilities", A).link(), blk("glow", A).link(), blk("device", A).link(),
    blk("strikes", A).link(), blk("strike_fx", A).link(), blk("chatter", A).link(), blk("hidden_weapons", A).link(),
    blk("spins", A).link(), blk("extra_wait", A).link(), blk("bonus", A).link(), both("hp", I), both("max_hp", I),
    both("walk_range", I), both("accuracy", Fl), both("luck", Fl), both("counter_attack", Fl), both("rage", I),
    both("max_rage", I), both("experience", I), both("level", I), both("calmness", I), both("footprint_tiles", I),
    both("movable", I).flag(), both("explosive", I).flag(), both("blast_weapon", S).naming(SigilKind::weapon),
    var("actRot", I).engine(), both("ai_mode", I).type("AiMode"), both("move_locked", I).flag(),
    both("attack_locked", I).flag(), both("outside_party", I).flag(), both("ai_threat_weight", I),
    both("ai_attack_weight", I), both("ai_guard_distance_weight", I), both("ai_opponent_distance_weight", I),
    both("armor", I).type("ArmorClass"), var("resist_fire", I).engine(), var("resist_electricity", I).engine(),
    var("resist_decoy", I).engine(), var("resist_energy", I).engine(), var("resist_freeze", I).engine(),
    var("resist_sleep", I).engine(), var("resist_gas", I).engine(), blk("explodable", I), blk("ai", S),
};

const FieldSpec kActor[] = {
    both("x", Fl), both("y", Fl), both("z", Fl), both("angle", Fl), both("scale", Fl), both("turn_speed", Fl),
    both("portrait", S), both("mesh", S), both("gender", I).type("Gender"), blk("look", S).naming(SigilKind::look),
    blk("tile", A).check(&validateTile), blk("at", A).check(&validatePose), blk("report_icon", A).link(),
};

const FieldSpec kActiveBitmapAnimation[] = {both("state", I), both("one_shot", I).flag()};

const FieldSpec kBitmapAnimation[] = {
    both("pos_x", I), both("pos_y", I), both("frames_per_second", I), both("frame", I),
    both("sprite", S), both("depth_sprite", S), both("prev_frame", I),
};

// The numbered actions exist only in blocks; plain "action" also has an int variable.
const FieldSpec kActiveArea[] = {
    both("areaName", S), both("isLevelSwitch", I), var("action", I), blk("action", A).check(&validateActionName),
    both("hint_hidden", I).flag(), both("examine_hidden", I).flag(), blk("action1", A).check(&validateActionName),
    blk("action2", A).check(&validateActionName), blk("action3", A).check(&validateActionName),
};

const FieldSpec kAnimation[] = {both("x", I)};
const FieldSpec kModel[] = {both("x", I)};

// Root of most chains. Just classic_id reaches the variable list from here; the other rows are for
// blocks, and every descendant accepts them.
const FieldSpec kGameObject[] = {
    both("classic_id", I), blk("name", S).check(&validateText), blk("examine", S).check(&validateText),
    blk("same_as", S).check(&validateBlockRef), blk("pickable", Bo).check(&validateBool),
};

const FieldSpec kObstacle[] = {blk("tile", A).check(&validateTile), blk("at", A).check(&validatePose)};

// Every row is block-only and the schema has no parent, so fieldSchemaFor gives an empty list for
// a look.
const FieldSpec kLook[] = {
    blk("mesh", S), blk("portrait", S), blk("turn_speed", Fl), blk("walk", A).type("list<Speed>"),
    blk("idles", A).type("list<Idle>"), blk("slots", A).type("list<Slot>"), blk("not_in_place", A).type("list<string>"),
    blk("reference", S),
};

// Parents are linked by name, so row order does not matter, but a parent spelled wrongly would end
// the chain early without an error. Keep the array size equal to the rows: a spare row would have
// an empty name and match an empty kind.
const std::array<ClassicClassSchema, 12> kKinds = {{
    {"combatlevel", "level", kCombatLevel},
    {"level", "gameobject", kLevel},
    {"weapon", "item", kWeapon},
    {"item", "gameobject", kItem},
    {"fighter", "actor", kFighter},
    {"actor", "gameobject", kActor},
    {"activebitmapanimation", "bitmapanimation", kActiveBitmapAnimation},
    {"bitmapanimation", "gameobject", kBitmapAnimation},
    {"activearea", "gameobject", kActiveArea},
    {"animation", "", kAnimation},
    {"model", "", kModel},
    {"gameobject", "", kGameObject},
}};

// Kept out of kKinds, so blockKindSchema does not find these two by name; callers use the
// accessors below. An obstacle still inherits from gameobject, which gives it the single variable
// classic_id.
const ClassicClassSchema kObstacleSchema{"obstacle", "gameobject", kObstacle};
const ClassicClassSchema kLookSchema{"look", "", kLook};

using text::lowerAscii;

bool equalsIgnoreCase(std::string_view a, std::string_view b) { return text::equalsNoCase(a, b); }

// The kind is tested before ops.literal is read, since that member is meaningful for literals
// only. A text with a sigil, such as ~i"…", does not count as plain.
bool isPlainText(const ExprNode& v) {
    return v.kind == ExprKind::literal && v.ops.literal.kind == ValueKind::string && v.sigil == SigilKind::none;
}
bool isSigilText(const ExprNode& v, SigilKind sigil) {
    return v.kind == ExprKind::literal && v.ops.literal.kind == ValueKind::string && v.sigil == sigil;
}
// A single unqualified word: pistol passes, characters::c_nato does not.
bool isBareName(const ExprNode& v) {
    return v.kind == ExprKind::qualifiedName && v.ops.text.name.find("::") == std::string_view::npos;
}

// Turns a test into the validators' convention, where an empty result means accepted. The message
// is returned as a view, so it must outlive the call, as string literals do.
std::optional<std::string_view> failWith(bool accepted, std::string_view message) {
    if (accepted) return std::nullopt;
    return message;
}

}  // namespace

// Null for an unknown kind, which also ends a parent walk.
const ClassicClassSchema* blockKindSchema(std::string_view kind) {
    for (const ClassicClassSchema& schema : kKinds)
        if (equalsIgnoreCase(schema.name, kind)) return &schema;
    return nullptr;
}

const ClassicClassSchema& obstacleSchema() { return kObstacleSchema; }
const ClassicClassSchema& lookSchema() { return kLookSchema; }

Result<std::vector<const FieldSpec*>> fieldSchemaFor(const ClassicClassSchema& schema) {
    // Root first: collect the chain, then merge from the top down.
    std::vector<const ClassicClassSchema*> chain;
    // The length cap of 14 ends the walk even if parent names were to form a cycle. A weapon gives
    // weapon, item, gameobject, which the reverse loop below then reads from gameobject down.
    for (const ClassicClassSchema* at = &schema; at != nullptr && chain.size() < kKinds.size() + 2;
         at = at->parent.empty() ? nullptr : blockKindSchema(at->parent))
        chain.push_back(at);
    std::vector<const FieldSpec*> fields;
    for (auto level = chain.rbegin(); level != chain.rend(); ++level) {
        for (const FieldSpec& field : (*level)->fields) {
            if (field.blockOnly) continue;
            bool replaced = false;
            // Bound by reference so that the assignment overwrites the slot itself. The
            // replacement keeps the inherited position: for a weapon, damage_kind lands at index
            // 16, where the item's kind stood, and the fields after it do not shift.
            for (const FieldSpec*& entry : fields) {
                if (equalsIgnoreCase(entry->name, field.name) ||
                    (!field.replacedName.empty() && entry->name == field.replacedName)) {
                    entry = &field;
                    replaced = true;
                    break;
                }
            }
            // Fields with no inherited counterpart go to the end, so a parent's fields come before
            // the child's additions.
            if (!replaced) fields.push_back(&field);
        }
    }
    return fields;
}

// Searches the kind's own fields first and then each ancestor's, so the nearest definition wins.
// Null means that a block may not set the name.
const FieldSpec* findBlockField(const ClassicClassSchema& schema, std::string_view name) {
    const ClassicClassSchema* at = &schema;
    // Allows 13 schemas, enough for one outside kKinds followed by all twelve in it, and stops a
    // cycle of parents.
    for (std::size_t steps = 0; at != nullptr && steps <= kKinds.size(); ++steps) {
        for (const FieldSpec& field : at->fields) {
            if (field.variableOnly) continue;
            if (equalsIgnoreCase(field.name, name)) return &field;
            // A replaced name is closed to blocks. For a weapon, "kind" meets damage_kind's
            // replacedName and returns null here; going on would reach the item's own kind field
            // and accept it.
            if (!field.replacedName.empty() && equalsIgnoreCase(field.replacedName, name)) return nullptr;
        }
        at = at->parent.empty() ? nullptr : blockKindSchema(at->parent);
    }
    return nullptr;
}

// Accepts two spellings, a qualified name or a plain text containing a slash. "card" alone is
// refused because it names no level. Whether the block exists is not looked up.
std::optional<std::string_view> validateBlockRef(const ExprNode& value) {
    const bool qualified = value.kind == ExprKind::qualifiedName && value.ops.text.name.find("::") != std::string_view::npos;
    const bool levelObject = isPlainText(value) && value.ops.literal.payload.s.find('/') != std::string_view::npos;
    return failWith(qualified || levelObject,
                    "expected a block's path (characters::c_nato) or a level's object (\"03_museum/card\")");
}

std::optional<std::string_view> validateText(const ExprNode& value) {
    return failWith(isPlainText(value), "expected a text (\"\u2026\")");
}

// A wrong shape and a wrong element get different messages. [4, 7] fails on the count; [4, 7, "n"]
// has the right count but fails on its last element.
std::optional<std::string_view> validatePose(const ExprNode& value) {
    constexpr std::string_view message = "expected [x, y, angle]";
    if (value.kind != ExprKind::listLiteral || value.ops.list.items.count != 3) return message;
    for (const ExprNode* item : value.ops.list.items)
        if (item == nullptr || !literalAsFloat(*item)) return std::string_view("expected [x, y, angle]: numbers");
    return std::nullopt;
}

// The direction is optional, so [3, 4] and [3, 4, 2] both pass, while [3] fails on the count
// before its element is looked at.
std::optional<std::string_view> validateTile(const ExprNode& value) {
    constexpr std::string_view message = "expected [x, y] or [x, y, direction]";
    if (value.kind != ExprKind::listLiteral) return message;
    const std::size_t count = value.ops.list.items.count;
    if (count != 2 && count != 3) return message;
    // The null test must come first, because literalAsInt takes the node by reference.
    for (const ExprNode* item : value.ops.list.items)
        if (item == nullptr || !literalAsInt(*item)) return std::string_view("expected [x, y] or [x, y, direction]: ints");
    return std::nullopt;
}

// The int form is accepted beside the name; the name is not compared with the known classes here.
std::optional<std::string_view> validateFighterClass(const ExprNode& value) {
    return failWith(isBareName(value) || literalAsInt(value).has_value(), "expected a fighter class's name (smokerider)");
}

// The words none and walk need no case of their own, as they are bare names too. An unknown action
// name also passes.
std::optional<std::string_view> validateActionName(const ExprNode& value) {
    return failWith(isBareName(value), "expected an action's name (Take), none or walk");
}

std::optional<std::string_view> validateBool(const ExprNode& value) {
    return failWith(value.kind == ExprKind::literal && value.ops.literal.kind == ValueKind::bool_, "expected true or false");
}

std::optional<std::string_view> validateItemRef(const ExprNode& value) {
    return failWith(isSigilText(value, SigilKind::item), "expected an item (~i\"\u2026\")");
}

// Takes either an int for the classic_id or a text with the weapon sigil; a plain text without the
// sigil is refused.
std::optional<std::string_view> validateWeaponRef(const ExprNode& value) {
    return failWith(literalAsInt(value).has_value() || isSigilText(value, SigilKind::weapon),
                    "expected a weapon (~w\"\u2026\") or a classic_id");
}

std::optional<std::string_view> validateWeaponClass(const ExprNode& value) {
    return failWith(isBareName(value), "expected a weapon class's name (pistol)");
}

// Same test as validateText, with a message that tells the writer a point's name is wanted.
std::optional<std::string_view> validatePointName(const ExprNode& value) {
    return failWith(isPlainText(value), "expected a point's name (\"capt_start\")");
}

// Gives link() fields a validator that is set but refuses nothing.
std::optional<std::string_view> acceptAny(const ExprNode&) { return std::nullopt; }

}  // namespace halvren::core
