/*
 * Carries the values written in data blocks over to live objects, as script variables and as
 * fields of the engine record. applyBlockValues drives a block: it applies the archetype first,
 * then fills in from the block imported by same_as, attaches the block's own values and ends with
 * applyItemFields, which turns names into numbers. Later writes win, so this order decides which
 * value stands. applyActorFields is a separate entry that fills an actor's animations, idles and
 * walk speeds. Script faults while attaching become warnings, but an archetype, action or weapon
 * class that cannot be found ends the work with an error.
 */
#include "world/objects/block_appliers.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/log.h"
#include "base/text.h"
#include "combat/ai/profiles.h"
#include "core/blocks/block_apply.h"
#include "core/blocks/block_lookup.h"
#include "core/blocks/literals.h"
#include "core/hooks/engine_hooks.h"
#include "core/schema/host_kinds.h"
#include "core/schema/schema.h"
#include "rules/rules.h"
#include "script/import_chain.h"
#include "script/symbols.h"
#include "world/objects/block_objects.h"

namespace halvren::world {

// Ids come from the rows and not from their position. "stair_down" and "stair_up" share id 13, so
// outside project mode they share one walk speed and replace each other as slots of a stance. No
// row uses id 0, which applyWalkSpeed takes for names not listed here.
const std::array<ClassicAnimationName, 66> kClassicAnimationNames = {{
    {"death", 23},           {"push_start", 6},        {"push_end", 8},          {"push_walk", 7},
    {"walk", 2},             {"stepping", 3},          {"run", 4},               {"ladder_start", 9},
    {"ladder_end", 11},      {"ladder_walk", 10},      {"strafe", 12},           {"stair_down", 13},
    {"stair_up", 13},        {"walk_footbridge", 15},  {"jump_start", 16},       {"jump_end", 17},
    {"jump_hang", 18},       {"crouch", 19},           {"defend", 5},            {"defend_start", 65},
    {"defend_end", 66},      {"scary", 20},            {"dodge", 21},            {"hit", 22},
    {"delirium", 24},        {"delirium_up", 25},      {"hide", 26},             {"hide_back", 27},
    {"take_out", 28},        {"pickup_start", 29},     {"pickup_end", 30},       {"pickup_wait", 31},
    {"use_aid", 32},         {"use_medicine", 33},     {"use_radio", 34},        {"kneel_down", 35},
    {"kneel_idle", 36},      {"kneel_up", 37},         {"attack_axe", 38},       {"attack_baseball", 39},
    {"attack_boxing", 40},   {"attack_knife", 41},     {"attack_butcher", 42},   {"attack_dynamit", 43},
    {"attack_fireworks", 44}, {"attack_grenade", 45},  {"attack_bazooka", 46},   {"attack_flame", 47},
    {"attack_machinegun", 48}, {"attack_rifle", 49},   {"attack_sniper", 50},    {"attack_molotov", 51},
    {"attack_gun", 52},      {"attack_shocker", 53},   {"attack_stone", 54},     {"attack_syringe", 55},
    {"attack_sabre", 56},    {"attack_timebomb", 57},  {"attack_chaingun", 58},  {"attack_blaster", 59},
    {"attack_ionrifle", 60}, {"short_attack", 61},     {"long_attack", 62},      {"attack_3", 63},
    {"ponton_out", 64},      {"appearEnd", 1},
}};

// Case does not matter, so "WALK" gives 2. An unknown or empty name gives no id, and each caller
// chooses its own fallback.
std::optional<std::uint8_t> classicAnimationId(std::string_view name) {
    for (const ClassicAnimationName& row : kClassicAnimationNames)
        if (text::equalsNoCase(row.name, name)) return row.id;
    return std::nullopt;
}

namespace {

using script::DataBlock;
using script::ExprKind;
using script::ExprNode;
using script::ScriptModule;
using script::ScriptValue;
using script::VarKind;
using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;

// One limit, taken from the import chains, bounds the archetype walks below and the recursion of
// applyBlockValues.
constexpr unsigned kChainLimit = script::kImportChainLimit;

// Accepts a null node, so the result of recordField can be passed in unchecked.
std::optional<std::string_view> textValue(const ExprNode* node) {
    // A reference written with its sigil (~i"kit") is a text as well.
    if (node == nullptr || node->kind != ExprKind::literal || node->ops.literal.kind != script::ValueKind::string)
        return std::nullopt;
    return node->ops.literal.payload.s;
}

// Reads identifiers written without quotes. Plain and qualified names keep their text in different
// members of ops, so the kind must be tested first; a quoted text is no name here.
std::optional<std::string_view> nameValue(const ExprNode* node) {
    if (node == nullptr) return std::nullopt;
    if (node->kind == ExprKind::qualifiedName) return node->ops.text.name;
    if (node->kind == ExprKind::name) return node->ops.name.name;
    return std::nullopt;
}

// An empty result means the node is no bool literal, which callers must keep apart from a written
// false.
std::optional<bool> boolValue(const ExprNode* node) {
    if (node == nullptr || node->kind != ExprKind::literal || node->ops.literal.kind != script::ValueKind::bool_)
        return std::nullopt;
    return node->ops.literal.payload.b;
}

// A record's field by exact name; none when the node is not a record.
const ExprNode* recordField(const ExprNode& record, std::string_view name) {
    // Reads ops.call without a test, so the node must have passed isRecord. If a name is given
    // twice, the first one counts.
    for (const script::NamedArg& arg : record.ops.call->named)
        if (arg.name == name) return arg.value;
    return nullptr;
}
bool isRecord(const ExprNode* node) { return node != nullptr && node->kind == ExprKind::call; }

// The name must already be in lower case. One that has no symbol cannot be a variable, so the
// search ends there.
script::runtime::VarSlot* variableSlot(ScriptObject& object, std::string_view lowered) {
    const auto id = script::lookupSymbol(lowered);
    return id ? script::runtime::findObjectVariable(object, *id) : nullptr;
}

// Stores an int, as a float into a float variable; a missing variable is
// made (an int) only when asked to.
Status storeNumber(ScriptRuntime& runtime, ScriptObject& object, std::string_view name, std::int32_t value, bool make) {
    const std::string lowered = text::toLowerAscii(name);
    if (variableSlot(object, lowered) == nullptr) {
        // A missing variable is then a success and not an error, so a field such as "ammo" passes
        // over objects that have no such variable.
        if (!make) return {};
        HV_TRY(script::runtime::setObjectVar(object, lowered, {ScriptValue::ofInt(0), VarKind::int_}));
    }
    HV_TRY_ASSIGN(script::SymbolId id, script::internLowered(lowered));
    // The variable was there or has just been made, so the index can be dereferenced without a
    // test.
    const std::uint32_t index = *object.vars.indexOf(id);
    const bool asFloat = object.vars.slotAt(index).kind == VarKind::float_;
    const ScriptValue stored = asFloat ? ScriptValue::ofFloat(static_cast<float>(value)) : ScriptValue::ofInt(value);
    return script::runtime::storeVariable(runtime, object, index, stored);
}

Status attachWarned(state::World& world, ScriptObject& object, const ScriptModule* module, const DataBlock& block) {
    Status attached = core::attachBlockComponents(world.registry, *world.runtime, object, module, block);
    // Any error but a script fault goes back to the caller. A script fault is logged and turned
    // into success, so the values applied after this one still arrive.
    if (attached || attached.error() != Error::ScriptFault) return attached;
    warnObjectFault(object.name, world.runtime->fault);
    return {};
}

void applyWalkSpeed(state::WorldObject& record, std::string_view anim, float speed) {
    // Outside project mode speeds sit in a table indexed by classic id, and every unknown name
    // lands in entry 0. Project mode keeps them by name in a fixed set of entries.
    if (!rules::projectMode()) {
        record.walk_speed_by_anim[classicAnimationId(anim).value_or(0)] = speed;
        return;
    }
    // Keeps the memcpy below inside the entry's fixed buffer; a longer name is dropped without a
    // word.
    if (anim.size() > state::kWalkSpeedNameBytes) return;
    // Looks for the name before taking a free entry, so a second "walk" changes the speed instead
    // of using up another place.
    for (state::WalkSpeedByName& entry : record.walk_speed_by_name)
        if (entry.length != 0 && text::equalsNoCase(entry.view(), anim)) {
            entry.speed = speed;
            return;
        }
    // A length of 0 marks a free entry. When none is left, the new speed is dropped.
    for (state::WalkSpeedByName& entry : record.walk_speed_by_name)
        if (entry.length == 0) {
            std::memcpy(entry.name.data(), anim.data(), anim.size());
            entry.length = static_cast<std::uint8_t>(anim.size());
            entry.speed = speed;
            return;
        }
}

}  // namespace

void setLookWalkSpeed(state::WorldObject& record, std::string_view animation, float speed) {
    applyWalkSpeed(record, animation, speed);
}

void warnObjectFault(std::string_view object, const script::runtime::FaultDetail& fault) {
    logWarningf(object, ": ", fault.source, ":", fault.line, ": ", fault.message);
}

// Resolves the block named by same_as, as seen from the given module; a null module searches with
// an empty module name.
std::optional<script::BlockMatch> importedBlock(const state::World& world, const ScriptModule* module,
                                                const DataBlock& block) {
    const std::optional<core::SameAsName> import = core::sameAsName(block);
    if (!import) return std::nullopt;
    const std::string_view moduleName = module != nullptr ? module->name : std::string_view();
    // Kinds are tried in the order of kHostKinds. An import that names its kind tries that one
    // alone; otherwise the first kind with a block of that name wins.
    for (const core::HostKindRow& row : core::kHostKinds) {
        if (!import->kind.empty() && row.hostKind != import->kind) continue;
        auto found = script::findBlock(world.registry, moduleName, row.hostKind, import->name);
        // A match with the block itself is passed over and the search goes on to the next kind, so
        // a block does not import itself.
        if (found && found->block != &block) return found;
    }
    return std::nullopt;
}

// Compares addresses and not names, so a nested block or a copy does not count. applyBlockValues
// looks for an import only when this holds.
bool isTopLevelBlock(const ScriptModule* module, const DataBlock& block) {
    if (module == nullptr) return false;
    for (const DataBlock& top : module->blocks)
        if (&top == &block) return true;
    return false;
}

// Has three outcomes: an empty result when no archetype is named, the match when it is found, and
// NoArchetype when the name is unknown or leads back to the block itself. Longer loops are not
// seen here; the callers bound their own walks.
Result<std::optional<script::BlockMatch>> findArchetype(const state::World& world, const ScriptModule* module,
                                                        const DataBlock& block) {
    if (block.archetype.empty()) return std::optional<script::BlockMatch>();
    auto found = script::findBlockOfKind(world.registry, module != nullptr ? module->name : std::string_view(), block.kind,
                                         block.archetype);
    if (!found || found->block == &block) return Error::NoArchetype;
    return std::optional<script::BlockMatch>(*found);
}

Status registerClassicAnimation(std::vector<state::AnimSlot>& slots, std::uint8_t stance, std::string_view slot,
                                std::string_view animation) {
    // Outside project mode a known slot is matched by id within its stance, so "stair_up" takes
    // over the entry made for "stair_down". Unknown names, and all names in project mode, are
    // appended even when they repeat.
    if (!rules::projectMode())
        if (const auto id = classicAnimationId(slot)) {
            for (state::AnimSlot& entry : slots)
                if (entry.stance == stance && classicAnimationId(entry.slot) == id) {
                    entry.slot = slot;
                    entry.animation = animation;
                    return {};
                }
        }
    // Growing the vector can throw; the exception becomes an error here so that it does not leave
    // the function.
    try {
        slots.push_back({slot, animation, stance});
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    return {};
}

Status applyActorFields(state::World& world, ScriptObject& object, const ScriptModule* module, const DataBlock& look) {
    // Attaching is done for every object; only actors with an engine record go on to the fields
    // below.
    HV_TRY(attachWarned(world, object, module, look));
    if (object.engine == nullptr || object.engine->kind != state::ObjectKind::actor) return {};
    state::WorldObject& record = *object.engine;
    {
        for (const script::BlockField& field : look.fields) {
            if (field.value == nullptr || field.value->kind != ExprKind::listLiteral) continue;
            for (const ExprNode* element : field.value->ops.list.items) {
                if (!isRecord(element)) continue;
                std::int32_t stance = 0;
                // Without "state" the stance is 0. A value that is no int or lies outside 0 to 8,
                // such as 9, skips this element alone, before the stance is used as an index.
                if (const ExprNode* state = recordField(*element, "state")) {
                    const auto read = core::literalAsInt(*state);
                    if (!read || *read < 0 || *read > 8) continue;
                    stance = *read;
                }
                const auto stanceAt = static_cast<std::size_t>(stance);
                if (field.name == "walk") {
                    const std::string_view anim = textValue(recordField(*element, "anim")).value_or("");
                    const ExprNode* speedNode = recordField(*element, "speed");
                    const auto speed = speedNode != nullptr ? core::literalAsFloat(*speedNode) : std::nullopt;
                    // A walk entry needs a readable speed, while a missing animation is kept as an
                    // empty name.
                    if (!speed) continue;
                    applyWalkSpeed(record, anim, *speed);
                } else if (field.name == "idles") {
                    const std::string_view anim = textValue(recordField(*element, "anim")).value_or("");
                    const ExprNode* weightNode = recordField(*element, "weight");
                    const auto weight = weightNode != nullptr ? core::literalAsInt(*weightNode) : std::nullopt;
                    if (!weight) continue;
                    std::uint8_t& count = record.idle_counts[stanceAt];
                    // Idles beyond the limit of a stance are dropped; the count then stays as it
                    // is, so the write below keeps within the row.
                    if (count >= state::kIdlesPerStance) continue;
                    // A negative weight is stored as 0. The last value is 1 for names of 16
                    // characters or more, so a name of 15 gives 0.
                    record.idles[stanceAt][count] = {anim, std::max(*weight, 0), std::uint8_t(anim.size() >= 16 ? 1 : 0)};
                    ++count;
                } else if (field.name == "slots") {
                    const std::string_view name = textValue(recordField(*element, "name")).value_or("");
                    const std::string_view anim = textValue(recordField(*element, "anim")).value_or("");
                    HV_TRY(registerClassicAnimation(record.anim_slots, static_cast<std::uint8_t>(stance), name, anim));
                }
            }
        }
    }
    // These fields belong to the whole actor and not to a stance. A later "reference" replaces the
    // earlier one, while "not_in_place" adds to what the record already holds.
    for (const script::BlockField& field : look.fields) {
        if (field.name == "reference") {
            if (auto text = textValue(field.value)) record.reference = *text;
        } else if (field.name == "not_in_place" && field.value != nullptr && field.value->kind == ExprKind::listLiteral) {
            for (const ExprNode* element : field.value->ops.list.items)
                if (auto text = textValue(element)) record.not_in_place.push_back(*text);
        }
    }
    return {};
}

// Turns names in the block into the numbers kept in the object's variables. applyBlockValues
// attaches the block first, so what is written here replaces what attaching left in the same
// variables.
Status applyItemFields(state::World& world, ScriptObject& object, const ScriptModule* module, const DataBlock& block) {
    ScriptRuntime& runtime = *world.runtime;
    const std::string_view moduleName = module != nullptr ? module->name : std::string_view();
    // Finds a block of the given kind as seen from this module and gives its classic id. An
    // unknown name returns NoArchetype, which ends the whole call.
    auto blockIdOf = [&](std::string_view kind, std::string_view name) -> Result<std::int32_t> {
        auto found = script::findBlockOfKind(world.registry, moduleName, kind, name);
        if (!found) return Error::NoArchetype;
        return classicIdOfBlock(world, found->module, *found->block, 0);
    };
    for (const script::BlockField& field : block.fields) {
        if (field.name == "ammo") {
            if (auto name = textValue(field.value)) {
                HV_TRY_ASSIGN(std::int32_t id, blockIdOf("item", *name));
                HV_TRY(storeNumber(runtime, object, "ammo", id, false));
            }
        } else if (field.name == "thrown") {
            // True stores -1 and false stores 0, in the same variable that "ammo" writes. With
            // both fields in a block, the one written later stands.
            if (auto thrown = boolValue(field.value)) HV_TRY(storeNumber(runtime, object, "ammo", *thrown ? -1 : 0, false));
        } else if (field.name == "pickable") {
            // Only a written false matches; true, or a value that is no bool, leaves classic_id
            // alone.
            if (boolValue(field.value) == false) HV_TRY(storeNumber(runtime, object, "classic_id", -1, false));
        }
    }
    for (const script::BlockField& field : block.fields) {
        const std::string_view n = field.name;
        // Takes "action" and "action0" to "action9". "action10" has eight characters and is left
        // out.
        const bool action = n == "action" || (n.size() == 7 && n.substr(0, 6) == "action" && n[6] >= '0' && n[6] <= '9');
        if (!action) continue;
        const auto name = nameValue(field.value);
        if (!name) continue;
        // A value that is no bare name was skipped above, but a name without an id is logged and
        // ends the call.
        const auto id = core::actionIdOf(*name);
        if (!id) {
            core::logNoRulesAction(object.name, field.name, *name);
            return Error::NoAction;
        }
        HV_TRY(storeNumber(runtime, object, field.name, *id, true));
    }
    if (block.kind == "weapon") {
        for (const script::BlockField& field : block.fields) {
            const std::string_view n = field.name;
            // These fields name another weapon block, and its classic id is what gets stored, in a
            // variable made when missing.
            if (n != "effects_from" && n != "flash_from" && n != "launch_from" && n != "hit_from") continue;
            if (auto name = textValue(field.value)) {
                HV_TRY_ASSIGN(std::int32_t id, blockIdOf("weapon", *name));
                HV_TRY(storeNumber(runtime, object, n, id, true));
            }
        }
        for (const script::BlockField& field : block.fields) {
            // Both fields draw on the same set of weapon classes, and an unknown name is an error
            // as it is for actions.
            if (field.name != "class" && field.name != "attack_zone") continue;
            const auto name = nameValue(field.value);
            if (!name) continue;
            const auto id = core::weaponClassId(*name);
            if (!id) {
                core::logNoRulesWeaponClass(object.name, field.name, *name);
                return Error::NoWeaponClass;
            }
            HV_TRY(storeNumber(runtime, object, field.name, static_cast<std::int32_t>(*id), true));
        }
    }
    for (const script::BlockField& field : block.fields) {
        if (field.name != "battle_class" || field.value == nullptr) continue;
        // A bare name becomes an AI profile id, with 0 for an unknown one instead of an error. A
        // number is stored as written.
        if (auto name = nameValue(field.value))
            HV_TRY(storeNumber(runtime, object, "battle_class", combat::ai::aiProfileId(*name).value_or(0), true));
        else if (auto number = core::literalAsInt(*field.value))
            HV_TRY(storeNumber(runtime, object, "battle_class", *number, true));
    }
    for (const script::BlockField& field : block.fields) {
        if (field.name != "camera" || !isRecord(field.value)) continue;
        for (const script::NamedArg& arg : field.value->ops.call->named) {
            if (arg.name.size() > script::runtime::kMaxNameBytes || arg.value == nullptr) continue;
            const std::string lowered = text::toLowerAscii(arg.name);
            script::runtime::VarSlot* slot = variableSlot(object, lowered);
            // Camera values go only into variables the object already has; none are made here.
            if (slot == nullptr) continue;
            float number = 0;
            // Bools and numbers both pass through a float, so true becomes 1.0, and the value is
            // then coerced to the variable's own kind.
            if (auto flag = boolValue(arg.value)) number = *flag ? 1.0f : 0.0f;
            else if (auto read = core::literalAsFloat(*arg.value)) number = *read;
            else continue;
            HV_TRY_ASSIGN(ScriptValue value,
                          script::runtime::coerceValue(ScriptValue::ofFloat(number), slot->kind, runtime.scratch));
            HV_TRY_ASSIGN(script::SymbolId id, script::internLowered(lowered));
            HV_TRY(script::runtime::storeVariable(runtime, object, *object.vars.indexOf(id), value));
        }
    }
    return {};
}

namespace {

// Tells whether the block or one of its archetypes sets the field. An archetype that cannot be
// found ends the search as "not set" and is no error here.
bool chainHasField(const state::World& world, const ScriptModule* module, const DataBlock& block, std::string_view name) {
    const DataBlock* at = &block;
    // The count of blocks ends the walk when archetypes form a loop.
    for (unsigned blocks = 0; at != nullptr && blocks < kChainLimit + 1; ++blocks) {
        for (const script::BlockField& field : at->fields)
            if (field.name == name) return true;
        auto next = findArchetype(world, module, *at);
        if (!next || !*next) return false;
        // Module and block must move on together, because the next archetype name is looked up
        // from the module that holds this block.
        module = (*next)->module;
        at = (*next)->block;
    }
    return false;
}

// Picks the imported fields that may be filled in before the block's own values. Without a schema,
// or without an entry for the field in it, nothing passes.
bool passZeroTakes(const core::ClassicClassSchema* schema, const script::BlockField& field) {
    static constexpr std::string_view kSkipped[] = {"same_as", "pickable", "classic_id", "name", "examine"};
    for (std::string_view skipped : kSkipped)
        if (field.name == skipped) return false;
    const core::FieldSpec* spec = schema != nullptr ? core::findBlockField(*schema, field.name) : nullptr;
    if (spec == nullptr || spec->rowLink) return false;
    if (spec->names != script::SigilKind::none && spec->names != script::SigilKind::look) return false;
    // Fields with a validator are refused, except those whose names applyItemFields turns into
    // numbers: "class", "battle_class" and names beginning with "action".
    if (spec->validator != nullptr) {
        const std::string_view n = field.name;
        return n == "class" || n == "battle_class" || (n.size() > 5 && n.substr(0, 6) == "action");
    }
    return true;
}

}  // namespace

// Merges the imported block in two passes around the block's own values. Pass 0 runs before them
// and fills in fields that the block's chain does not set; pass 1 runs after them and gives values
// to declared variables without a default.
Status applyFighterFields(state::World& world, ScriptObject& object, const ScriptModule* module, const DataBlock& block,
                          const ScriptModule* relatedModule, const DataBlock& related, int pass) {
    if (pass == 1) {
        for (const script::FieldDecl& var : block.vars) {
            // A default written in the declaration wins over the import.
            if (var.defaultValue != nullptr) continue;
            auto found = core::findFieldInScopes(world.registry, relatedModule, related, var.name);
            if (!found) continue;
            script::BlockField one{var.name, const_cast<ExprNode*>(found->value), 0, 0};
            // A block with one field, made only for this call. It points at a local, so it must
            // not be kept past the end of the loop body.
            DataBlock single;
            single.kind = block.kind;
            single.name = block.name;
            single.fields = {&one, 1};
            // Uses the module where the value was found, so names inside it are resolved from
            // there.
            HV_TRY(attachWarned(world, object, found->module, single));
        }
        return {};
    }
    const core::ClassicClassSchema* schema = core::blockFieldSchema(block.kind);
    std::vector<script::BlockField> collected;
    const ScriptModule* atModule = relatedModule;
    const DataBlock* at = &related;
    // Walks from the imported block out to its archetypes. If the import sets a field to 5 and its
    // archetype sets it to 3, 5 is met first and kept; if the block's own chain sets the field,
    // both are passed over.
    for (unsigned steps = 0; at != nullptr && steps <= kChainLimit; ++steps) {
        for (const script::BlockField& field : at->fields) {
            if (!passZeroTakes(schema, field)) continue;
            if (chainHasField(world, module, block, field.name)) continue;
            const bool known = std::any_of(collected.begin(), collected.end(),
                                           [&](const script::BlockField& f) { return f.name == field.name; });
            if (!known) collected.push_back(field);
        }
        auto next = findArchetype(world, atModule, *at);
        if (!next || !*next) break;
        atModule = (*next)->module;
        at = (*next)->block;
    }
    if (collected.empty()) return {};
    // Takes the kind and name of the receiving block, so the imported fields are treated as its
    // own. The fields point into the collected vector, which must not grow from here on.
    DataBlock values;
    values.kind = block.kind;
    values.name = block.name;
    values.fields = {collected.data(), static_cast<std::uint32_t>(collected.size())};
    HV_TRY(attachWarned(world, object, relatedModule, values));
    // Imported names become numbers here as well, before the block's own values are attached and
    // can replace them.
    return applyItemFields(world, object, relatedModule, values);
}

Status applyBlockValues(state::World& world, ScriptObject& object, const ScriptModule* module, const DataBlock& block,
                        unsigned depth) {
    // A loop such as A to B to A passes the self test in findArchetype and is stopped only here,
    // once the depth goes over the limit.
    if (depth > kChainLimit) return Error::ArchetypeCycle;
    HV_TRY_ASSIGN(auto archetype, findArchetype(world, module, block));
    // The recursion applies the farthest archetype first, so each nearer block writes over it. An
    // archetype that is a top-level block brings in its own import on the way.
    if (archetype) HV_TRY(applyBlockValues(world, object, archetype->module, *archetype->block, depth + 1));
    std::optional<script::BlockMatch> related;
    if (isTopLevelBlock(module, block)) related = importedBlock(world, module, block);
    if (related) HV_TRY(applyFighterFields(world, object, module, block, related->module, *related->block, 0));
    // The block's own values must come after pass 0, so that they win over it, and before pass 1,
    // which fills the variables declared without a default.
    HV_TRY(attachWarned(world, object, module, block));
    if (related) HV_TRY(applyFighterFields(world, object, module, block, related->module, *related->block, 1));
    // Comes last so that the ids replace whatever attaching put into the same variables.
    return applyItemFields(world, object, module, block);
}

}  // namespace halvren::world
