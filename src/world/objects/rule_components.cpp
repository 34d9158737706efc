#include "world/objects/rule_components.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"
#include "battle/turns/battle_services.h"
#include "classic/components.h"
#include "combat/fighter_profiles.h"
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

constexpr std::uint32_t kSpecParams = 16;

bool forFighters(const script::ComponentDecl& component) {
    for (std::string_view host : component.hostKinds)
        if (host == "fighter" || host == "Enemy" || host == "Hero") return true;
    return false;
}

bool namesObject(const script::ComponentDecl& component, std::string_view param) {
    for (const script::FieldDecl& field : component.fields) {
        if (field.name != param) continue;
        const std::string_view type = field.typeText;
        return type == "object" || type == "fighter" || type == "item" || type == "weapon";
    }
    return false;
}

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

bool hasRulesComponent(const ScriptObject& fighter, std::string_view name) {
    return std::any_of(fighter.components.begin(), fighter.components.end(),
                       [&](const ScriptObject* c) { return c->attached_by_rules != 0 && c->name == name; });
}

template <class... Parts>
void logLine(battle::state::BattleState* battle, const Parts&... parts) {
    if (battle != nullptr && battle->log) battle->log->line(parts...);
}

// By length, then ASCII case-insensitively.
const rules::AiScoringRow* scoringNamed(rules::RowView<rules::AiScoringRow> rows, std::string_view name) {
    for (const rules::AiScoringRow& row : rows)
        if (text::equalsNoCase(row.eval, name)) return &row;
    return nullptr;
}

void countFallback() {
    if (rules::projectMode()) rules::countClassicFallback();
}

const rules::AiScoringRow* chooseScoring(std::string_view profile) {
    const rules::RowList builtIn = rules::extraBuiltInLists()[static_cast<std::size_t>(rules::ExtraSlot::AiScoring)];
    const rules::RowView<rules::AiScoringRow> builtIns{static_cast<const rules::AiScoringRow*>(builtIn.rows), builtIn.count};
    const rules::AiScoringRow* first = builtIns.empty() ? nullptr : &builtIns[0];
    // Not current: the reader itself counts the turn to the built-in rows.
    const rules::RowView<rules::AiScoringRow> rows = rules::extraRows<rules::AiScoringRow>();
    if (rules::extraStoreCurrent() && rows.empty()) {
        countFallback();
        return first;
    }
    if (const rules::AiScoringRow* found = scoringNamed(rows, profile)) return found;
    countFallback();
    return first;
}

}  // namespace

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

Status syncProfileComponents(battle::state::BattleState* battle, state::World& world, ScriptObject& fighter, bool keep) {
    script::runtime::ScriptRuntime& runtime = *world.runtime;
    const script::Span<rules::FighterScript> specs = combat::fighterAiProfile(runtime, fighter).scripts;
    auto named = [&](std::string_view name) {
        return std::any_of(specs.begin(), specs.end(), [&](const rules::FighterScript& spec) { return spec.name == name; });
    };
    std::erase_if(fighter.components, [&](const ScriptObject* component) {
        if (component->attached_by_rules == 0) return false;
        return !(keep && specs.count != 0 && named(component->name));
    });
    script::runtime::recomputeMethodSet(runtime, fighter);
    for (const rules::FighterScript& spec : specs)
        if (!hasRulesComponent(fighter, spec.name)) HV_TRY(attachRuleComponent(battle, world, fighter, spec));
    std::string_view profile = combat::aiProfileByName(fighter);
    if (profile.empty()) profile = "generic";
    const rules::AiScoringRow* scoring = chooseScoring(profile);
    if (scoring == nullptr || scoring->script.empty() || hasRulesComponent(fighter, scoring->script)) return {};
    return attachRuleComponent(battle, world, fighter, rules::FighterScript{scoring->script, {}});
}

}  // namespace halvren::world
