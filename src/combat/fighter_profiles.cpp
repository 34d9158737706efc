#include "combat/fighter_profiles.h"

#include "base/text.h"
#include "rules/rows/ai_profile_row.h"
#include "rules/rows/extra_store.h"
#include "script/runtime/trait_calls.h"

namespace halvren::combat {

const rules::AbilitiesRow& fighterAiProfile(script::runtime::ScriptRuntime& runtime, script::runtime::ScriptObject& fighter) {
    static const rules::AbilitiesRow none;
    const auto rows = rules::extraRows<rules::AbilitiesRow>();
    const script::runtime::ObjectIdentity identity = script::runtime::objectIdentity(runtime, fighter);
    for (const rules::AbilitiesRow& row : rows)
        if (!row.fighter.name.empty() && text::equalsNoCase(row.fighter.name, fighter.name)) return row;
    if (!identity.className.empty())
        for (const rules::AbilitiesRow& row : rows)
            if (text::equalsNoCase(row.className, identity.className)) return row;
    for (const rules::AbilitiesRow& row : rows)
        if (row.fighter.name.empty() && row.fighter.id != 0 &&
            static_cast<std::uint32_t>(row.fighter.id) == identity.classicId)
            return row;
    return none;
}

std::string_view aiProfileByName(script::runtime::ScriptObject& fighter) {
    for (const rules::AiProfileRow& row : rules::activeRules().view<rules::AiProfileRow>())
        if (!row.fighter.name.empty() && text::equalsNoCase(row.fighter.name, fighter.name)) return row.profile;
    return {};
}

}  // namespace halvren::combat
