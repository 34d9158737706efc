/*
 * Turns fields written inside a block into rows, driven by one table whose entries give the block
 * kinds and field covered, the row made and the source of its key. Linking a block walks the whole
 * table, makes the key, then appends rows by the entry's form, so the table's order is the order
 * of the block's rows. A key that cannot be made or an item of the wrong kind is skipped with a
 * warning, while a failed append ends the walk. Rows are only collected here; the caller
 * dispatches them.
 */
#include "rules/load/block_links.h"

#include <array>
#include <vector>

#include "base/log.h"
#include "rules/rules.h"
#include "base/text.h"

namespace halvren::rules {

using script::ExprKind;
using script::ExprNode;
using script::SigilKind;

namespace {

// How the block field stands for its rows.
enum class LinkForm : std::uint8_t {
    value,     // the field's value goes to one field of the row
    flag,      // `true` makes a row holding only the key
    wholeRow,  // the field holds the row (or a list of rows) without its key
};

// Where the key of the produced rows comes from.
enum class LinkKey : std::uint8_t {
    qualified,   // module name :: block name
    bare,        // the block name
    none,        // no key argument
    blockField,  // another field of the same block, as written
};

// One way a block field becomes rows. The entries below are filled by position, so a member added
// in the middle shifts the values after it.
struct RowLink {
    std::array<std::string_view, 3> kinds;
    std::string_view field;
    std::string_view rowKind;
    std::string_view keyField;    // the produced row's key argument
    std::string_view valueField;  // value links only
    LinkForm form;
    LinkKey key;
    std::string_view keyBlockField;  // blockField keys only
    // Put on keys made from a top-level block's name; nested blocks and blockField keys get no
    // mark, whatever stands here.
    SigilKind mark;
    bool nested;
};

constexpr std::string_view kFighter = "fighter";
constexpr std::string_view kHero = "hero";
constexpr std::string_view kWeapon = "weapon";

// A block may match several entries, and each one that finds its field is applied. A link keyed by
// blockField also needs an entry in kClassKeyLinks of data_blocks.cpp, or differing rows for one
// shared key go unreported.
constexpr RowLink kRowLinks[] = {
    {{kFighter, kHero, "actor"}, "report_icon", "KillIcon", "fighter", "icon", LinkForm::value, LinkKey::qualified, {}, SigilKind::character, true},
    {{kFighter, kHero}, "hidden_weapons", "HiddenWeapons", "hero", "weapons", LinkForm::value, LinkKey::qualified, {}, SigilKind::character, false},
    {{kWeapon}, "skill_icon", "SkillIcon", "weapon", "icon", LinkForm::value, LinkKey::qualified, {}, SigilKind::weapon, false},
    {{kWeapon}, "weapon_sound", "WeaponSound", "weapon", "sound", LinkForm::value, LinkKey::qualified, {}, SigilKind::weapon, false},
    {{"battle", "level"}, "grid_floor", "GridFloor", "level", "z", LinkForm::value, LinkKey::bare, {}, SigilKind::none, false},
    {{"battle", "level"}, "music", "DistrictMusic", "level", "track", LinkForm::value, LinkKey::bare, {}, SigilKind::none, false},
    {{"scene"}, "repeat_trim", "RepeatTrim", "scene", {}, LinkForm::wholeRow, LinkKey::bare, {}, SigilKind::none, false},
    {{kFighter, kHero}, "spins", "FighterStrike", "special", "spins", LinkForm::value, LinkKey::qualified, {}, SigilKind::character, false},
    {{kFighter, kHero}, "extra_wait", "WdelayHero", "hero", {}, LinkForm::flag, LinkKey::qualified, {}, SigilKind::character, false},
    {{kFighter, kHero}, "bonus", "HealBonus", "healer", {}, LinkForm::wholeRow, LinkKey::qualified, {}, SigilKind::character, false},
    {{kFighter, kHero}, "immunity", "Resist", "fighter", {}, LinkForm::wholeRow, LinkKey::qualified, {}, SigilKind::character, false},
    {{kFighter, kHero}, "chatter", "IdleChatter", "hero", {}, LinkForm::wholeRow, LinkKey::qualified, {}, SigilKind::character, false},
    {{kWeapon}, "flags", "WeaponFlags", "weapon", {}, LinkForm::wholeRow, LinkKey::qualified, {}, SigilKind::weapon, false},
    {{"item"}, "medicine", "Medicine", "item", {}, LinkForm::wholeRow, LinkKey::qualified, {}, SigilKind::item, false},
    {{kWeapon}, "fx", "WeaponFx", "id", {}, LinkForm::wholeRow, LinkKey::qualified, {}, SigilKind::weapon, false},
    {{kWeapon}, "hero_attack", "HeroAttack", "weapon", {}, LinkForm::wholeRow, LinkKey::qualified, {}, SigilKind::weapon, false},
    {{kFighter, kHero}, "ai", "AiProfile", "fighter", {}, LinkForm::wholeRow, LinkKey::qualified, {}, SigilKind::character, false},
    {{kFighter, kHero}, "abilities", "Abilities", "fighter", {}, LinkForm::wholeRow, LinkKey::qualified, {}, SigilKind::character, true},
    {{kFighter, kHero}, "glow", "Glow", "fighter", {}, LinkForm::wholeRow, LinkKey::qualified, {}, SigilKind::character, false},
    {{kFighter, kHero, kWeapon}, "device", "Device", "archetype", {}, LinkForm::wholeRow, LinkKey::qualified, {}, SigilKind::none, false},
    {{"game"}, "states", "StateEffect", {}, {}, LinkForm::wholeRow, LinkKey::none, {}, SigilKind::none, false},
    {{kFighter, kHero}, "strikes", "MonsterAttack", "fighter", {}, LinkForm::wholeRow, LinkKey::qualified, {}, SigilKind::character, false},
    {{kFighter, kHero}, "strike_fx", "FighterFx", "fighter", {}, LinkForm::wholeRow, LinkKey::qualified, {}, SigilKind::character, false},
    {{kWeapon}, "class_rules", "WeaponClass", "name", {}, LinkForm::wholeRow, LinkKey::blockField, "class", SigilKind::none, true},
    {{kWeapon}, "class_zone", "Pattern", "name", {}, LinkForm::wholeRow, LinkKey::blockField, "class", SigilKind::none, true},
    {{kFighter, kHero}, "class_ai", "AiProfile", "class_name", {}, LinkForm::wholeRow, LinkKey::blockField, "battle_class", SigilKind::none, true},
    {{kFighter, kHero}, "class_abilities", "Abilities", "class_name", {}, LinkForm::wholeRow, LinkKey::blockField, "battle_class", SigilKind::none, true},
    {{"battle"}, "transform", "Transform", "mode", {}, LinkForm::wholeRow, LinkKey::blockField, "mode", SigilKind::none, true},
};
static_assert(std::size(kRowLinks) == 28);

bool appliesToKind(const RowLink& link, std::string_view kind) {
    // The empty test keeps a block without a kind from matching the unused places of `kinds`.
    for (std::string_view k : link.kinds)
        if (!k.empty() && k == kind) return true;
    return false;
}

// The key of a link whose key is another field of the block; null (after
// the warning) when that field is missing or of a form no key takes.
ExprNode* blockFieldKey(script::Arena& arena, const script::DataBlock& block, const RowLink& link) {
    const script::BlockField* source = findField(block, link.keyBlockField);
    const ExprNode* value = source ? source->value : nullptr;
    if (value) {
        // Integer and string literals keep their type as the key; a bool falls through to the
        // warning.
        if (value->kind == ExprKind::literal && (value->ops.literal.kind == script::ValueKind::int_ ||
                                                 value->ops.literal.kind == script::ValueKind::string))
            return copyLiteralNode(arena, *value);
        // `class = bow` keys the row by the string "bow", without a mark.
        if (value->kind == ExprKind::name) return makeStringNode(arena, value->ops.name.name, SigilKind::none, value->line);
        if (value->kind == ExprKind::qualifiedName)
            return makeStringNode(arena, value->ops.text.name, SigilKind::none, value->line);
    }
    // The null returned here makes the caller leave out the whole link, since its rows would have
    // no key.
    logWarningf(block.kind, " ", block.name, ": ", link.field, " needs its own ", link.keyBlockField);
    return nullptr;
}

// Authors may write the row's name in any case. The rows made from it carry the table's spelling,
// which checkClassKey later compares exactly.
bool isCallNamed(const ExprNode& node, std::string_view name) {
    return node.kind == ExprKind::call && text::equalsNoCase(node.ops.call->name, name);
}

// Rebuilds each item as a new call with the key in front. A field holding one row goes through the
// same loop as a list of one; an empty list gives nothing.
Status appendWholeRows(script::Arena& arena, const script::DataBlock& block, const RowLink& link, ExprNode* key,
                       const ExprNode& value, PendingRows& rows) {
    const ExprNode* const* items = nullptr;
    std::uint32_t count = 0;
    const ExprNode* single = &value;
    if (value.kind == ExprKind::listLiteral) {
        items = value.ops.list.items.data;
        count = value.ops.list.items.count;
    } else {
        items = &single;
        count = 1;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const ExprNode* item = items[i];
        if (!item || !isCallNamed(*item, link.rowKind)) {
            // A wrong item does not stop the others: in a list of three with a bad second, the
            // first and third still become rows.
            logWarningf(block.kind, " ", block.name, ": ", link.field, ": expected ", link.rowKind, "(\u2026)");
            continue;
        }
        std::vector<RowArg> named;
        named.reserve(item->ops.call->named.count + 1);
        // The key goes first because checkClassKey looks only at a row's first named argument. It
        // is null for a link without a key, such as `states`.
        if (key) named.push_back({link.keyField, key});
        for (const script::NamedArg& arg : item->ops.call->named) named.push_back({arg.name, arg.value});
        HV_TRY(rows.append(makeCallNode(arena, link.rowKind, named)));
    }
    return {};
}

}  // namespace

// Tries every table entry on the block; an absent field gives no row and no warning. The key is
// made before the form is looked at, as each form may need it.
Status linkBlockFieldsToRows(script::Arena& arena, std::string_view moduleName, const script::DataBlock& block,
                             PendingRows& rows, bool nested) {
    std::string_view qualified;  // made once, on first need
    for (const RowLink& link : kRowLinks) {
        if (nested && !link.nested) continue;
        if (!appliesToKind(link, block.kind)) continue;
        const script::BlockField* field = findField(block, link.field);
        if (!field || !field->value) continue;
        const ExprNode& value = *field->value;

        ExprNode* key = nullptr;
        if (link.key == LinkKey::blockField) {
            key = blockFieldKey(arena, block, link);
            if (!key) continue;
        } else if (link.key != LinkKey::none) {
            if (nested) {
                // Even a qualified link gets the bare, unmarked name here: a nested fighter `wolf`
                // with `abilities` is keyed by "wolf".
                key = makeStringNode(arena, block.name, SigilKind::none, value.line);
            } else {
                std::string_view name = block.name;
                if (link.key == LinkKey::qualified) {
                    // Built in the rules arena and not in `arena`, which the block loader resets
                    // before the next block, while rows kept from this one may still view the
                    // name.
                    if (qualified.empty()) qualified = qualifiedBlockName(rulesArena(), moduleName, block.name);
                    name = qualified;
                }
                key = makeStringNode(arena, name, link.mark, value.line);
            }
        }

        switch (link.form) {
            case LinkForm::value:
                HV_TRY(rows.append(makeCallNode(arena, link.rowKind, {{link.keyField, key}, {link.valueField, field->value}})));
                break;
            case LinkForm::flag:
                // Just a literal `true` gives the row; `false`, a name or a number gives none,
                // without a warning.
                if (value.kind == ExprKind::literal && value.ops.literal.kind == script::ValueKind::bool_ &&
                    value.ops.literal.payload.b)
                    HV_TRY(rows.append(makeCallNode(arena, link.rowKind, {{link.keyField, key}})));
                break;
            case LinkForm::wholeRow: HV_TRY(appendWholeRows(arena, block, link, key, value, rows)); break;
        }
    }
    return {};
}

Status linkNestedBlocks(script::Arena& arena, script::Span<script::DataBlock> blocks, PendingRows& rows) {
    for (const script::DataBlock& block : blocks) {
        // The empty module name is not used: nested keys are the bare block name or a field's
        // value.
        HV_TRY(linkBlockFieldsToRows(arena, {}, block, rows, true));
        // A block's children are visited even when no link covers the block's own kind.
        HV_TRY(linkNestedBlocks(arena, block.blocks, rows));
    }
    return {};
}

}  // namespace halvren::rules
