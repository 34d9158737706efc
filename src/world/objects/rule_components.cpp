/*
 * Keeps the components that rules assign to a fighter in step with its current profile.
 * syncProfileComponents removes outdated ones, attaches the scripts of the fighter's abilities and
 * then the script of its scoring row, each through attachRuleComponent. The attached_by_rules mark
 * on a component ties this together: removal and the test for duplicates look at marked components
 * and leave those attached by other means alone.
 */
#include "world/objects/rule_components.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"
#include "battle/turns/battle_services.h"
#include "classic/components.h"
#include "combat/ai/profiles.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/scoring_rows.h"
#include "rules/rules.h"
#include "script/declarations.h"
#include "script/registry.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"

namespace halvren::world {

namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;

// Size of the fixed parameter array; fields of a spec beyond the sixteenth are not passed on.
constexpr std::uint32_t kSpecParams = 16;

bool forFighters(const script::ComponentDecl& component) {
    for (std::string_view host : component.hostKinds)
        if (host == "fighter" || host == "Enemy" || host == "Hero") return true;
    return false;
}

// Tells by the declared type whether a parameter holds an object. A name the component does not
// declare counts as plain.
bool namesObject(const script::ComponentDecl& component, std::string_view param) {
    for (const script::FieldDecl& field : component.fields) {
        if (field.name != param) continue;
        const std::string_view type = field.typeText;
        return type == "object" || type == "fighter" || type == "item" || type == "weapon";
    }
    return false;
}

// Rules can hold an object just as its name, so a string for an object parameter becomes a
// reference here. If no object has that name, the parameter gets an empty value and not the text.
ScriptValue specValue(state::World& world, const script::ComponentDecl& component, const rules::ScriptField& field) {
    const rules::ScriptFieldValue& v = field.value;
    switch (v.kind) {
        case rules::ScriptFieldKind::int_: return ScriptValue::ofInt(v.i);
        case rules::ScriptFieldKind::float_: return ScriptValue::ofFloat(v.f);
        case rules::ScriptFieldKind::bool_: return ScriptValue::ofBool(v.b);
        case rules::ScriptFieldKind::string: break;
    }
    if (!namesObject(component, field.name)) return ScriptValue::ofString(v.s);
    ScriptObject* named = script::runtime::objectByName(*world.runtime, v.s);
    return named != nullptr ? script::runtime::referenceTo(*named) : ScriptValue{};
}

// A component of the same name attached by other means does not count, so the rules may add their
// own beside it.
bool hasRulesComponent(const ScriptObject& fighter, std::string_view name) {
    return std::any_of(fighter.components.begin(), fighter.components.end(),
                       [&](const ScriptObject* c) { return c->attached_by_rules != 0 && c->name == name; });
}

template <class... Parts>
void logLine(battle::state::BattleState* battle, const Parts&... parts) {
    if (battle != nullptr && battle->log) battle->log->line(parts...);
}

// By its slot's side; a fighter outside the battle's list plans as an enemy.
bool isEnemyFighter(const battle::state::BattleState* battle, const ScriptObject& fighter) {
    if (battle != nullptr)
        for (const battle::state::FighterSlot& slot : battle->fighters)
            if (slot.object == &fighter) return slot.side == battle::state::kEnemySide;
    return true;
}

}  // namespace

// An unknown component, one not meant for fighters and one that fails to attach are logged and
// reported as success, so one bad rule does not stop the enlistment. Running out of memory is
// returned as an error.
Status attachRuleComponent(battle::state::BattleState* battle, state::World& world, ScriptObject& fighter,
                           const rules::FighterScript& spec) {
    const script::ComponentDecl* component = script::resolveDeclaration(world.registry.components, nullptr, spec.name);
    if (component == nullptr) {
        logLine(battle, "  ", fighter.name, ": no component ", spec.name);
        return {};
    }
    if (!forFighters(*component)) {
        logLine(battle, "  ", fighter.name, ": ", spec.name, " is not for fighter");
        return {};
    }
    std::array<script::runtime::NamedValue, kSpecParams> values{};
    const std::uint32_t count = std::min<std::uint32_t>(spec.fields.count, kSpecParams);
    for (std::uint32_t i = 0; i < count; ++i)
        values[i] = {spec.fields[i].name, specValue(world, *component, spec.fields[i])};
    auto attached = classic::attachComponent(*world.runtime, fighter, *component, values.data(), count);
    if (!attached) {
        if (attached.error() == Error::OutOfMemory) return Error::OutOfMemory;
        const script::runtime::FaultDetail& fault = world.runtime->fault;
        battle::logComponentCallWarning({fault.source, fault.line, fault.message, spec.name, fighter.name});
        return {};
    }
    (*attached)->attached_by_rules = 1;
    return {};
}

// With keep false the rule components are made anew, as enlistFighters does; with keep true those
// the abilities still name stay attached with their state.
Status syncProfileComponents(battle::state::BattleState* battle, state::World& world, ScriptObject& fighter, bool keep) {
    script::runtime::ScriptRuntime& runtime = *world.runtime;
    const script::Span<rules::FighterScript> specs = combat::ai::fighterAbilities(runtime, fighter).scripts;
    auto named = [&](std::string_view name) {
        return std::any_of(specs.begin(), specs.end(), [&](const rules::FighterScript& spec) { return spec.name == name; });
    };
    // A fighter without ability scripts loses all its rule components even with keep. The scoring
    // script's component goes too unless an ability names it, and is attached again at the end.
    std::erase_if(fighter.components, [&](const ScriptObject* component) {
        if (component->attached_by_rules == 0) return false;
        return !(keep && specs.count != 0 && named(component->name));
    });
    // Needed after the removal, since the method set would otherwise still count methods of
    // components that are gone.
    script::runtime::recomputeMethodSet(runtime, fighter);
    // Testing before each attachment skips components that were kept and a script listed twice.
    for (const rules::FighterScript& spec : specs)
        if (!hasRulesComponent(fighter, spec.name)) HV_TRY(attachRuleComponent(battle, world, fighter, spec));
    // The side takes part in choosing the profile row, so the fighter's slot should exist by now;
    // without one it is treated as an enemy.
    const rules::AiScoringRow& scoring =
        combat::ai::scoringRowNamed(combat::ai::resolveProfileRow(runtime, fighter, isEnemyFighter(battle, fighter)).scoring);
    if (scoring.script.empty() || hasRulesComponent(fighter, scoring.script)) return {};
    // The scoring script is attached without parameters, and not at all when an ability has
    // already brought it.
    return attachRuleComponent(battle, world, fighter, rules::FighterScript{scoring.script, {}});
}

}  // namespace halvren::world
