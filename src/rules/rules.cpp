/*
 * Keeps the process-wide rules state and decides which record readers see: the built-in one or the
 * copy of a loaded one. installRules() copies a built record and points readers at the copy;
 * resetRules() points them back before it frees the storage a load used. Both take a new program
 * generation, which tells caches to rebuild. Project mode has to be on before an installation for
 * its Setting rows to reach the tuning table.
 */
#include "rules/rules.h"

#include <memory>
#include <new>
#include <vector>

#include "app/config/tuning.h"
#include "rules/load/data_blocks.h"
#include "rules/rows/dispatch.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/setting_row.h"
#include "base/program_state.h"
#include "rules/rows/builtin_game_rows.h"

namespace halvren::rules {

namespace {

Rules makeBuiltin() {
    Rules rules;
    putBuiltinRuleRows(rules);
    return rules;
}

// A Rules holds pointers and counts, so copying one into `loaded` shares the rows and their
// storage must outlive it. `active` stays null until the first reset or installation.
struct RulesState {
    Rules loaded;
    const Rules* active = nullptr;
    std::uint64_t generation = 0;  // the program generation the active record was set at
    bool projectMode = false;
    std::uint32_t fallbacks = 0;
    std::unique_ptr<script::Arena> arena = std::make_unique<script::Arena>();
    std::vector<std::unique_ptr<std::string>> sources;
    RulesBuilder builder;
    ExtraRulesBuilder extraBuilder;
};

RulesState& state() {
    static RulesState s;
    return s;
}

// The table is cleared first, so a failure partway leaves the earlier rows set and the old values
// gone.
Status refillTunables(RowView<SettingRow> settings) {
    config::clearTunables();
    for (const SettingRow& row : settings) {
        if (!row.weapon.empty()) continue;  // an override for one object
        config::TunableValue value;
        // The first flag set wins, int before float before color; a row with none of them is
        // skipped.
        if (row.hasInt) value = config::TunableValue::ofInt(row.intValue);
        else if (row.hasFloat) value = config::TunableValue::ofFloat(row.floatValue);
        else if (row.hasColor) value = config::TunableValue::ofColor({row.color.red, row.color.green, row.color.blue});
        else continue;
        HV_TRY(config::setTunable(row.name, value));
    }
    return {};
}

}  // namespace

const Rules& builtinRules() {
    static const Rules builtin = makeBuiltin();
    return builtin;
}

const Rules& activeRules() {
    const Rules* active = state().active;
    return active ? *active : builtinRules();
}

std::uint64_t rulesGeneration() { return state().generation; }

bool projectMode() { return state().projectMode; }
void setProjectMode(bool on) { state().projectMode = on; }

std::uint32_t classicFallbackCount() { return state().fallbacks; }
void countClassicFallback() { state().fallbacks += 1; }

void resetRules() {
    RulesState& s = state();
    // Readers switch before anything the loaded rows point into goes away.
    s.generation = advanceProgramGeneration();
    s.active = &builtinRules();
    s.projectMode = false;
    clearExtraStore();
    s.builder.clear();
    s.extraBuilder.clear();
    try {
        // The new arena exists before the old one is destroyed, so a failed allocation leaves
        // `arena` usable. References taken from rulesArena() before a successful swap dangle.
        s.arena = std::make_unique<script::Arena>();
    } catch (const std::bad_alloc&) {
        // Keeping the old arena costs memory, never correctness.
    }
    s.sources.clear();
    clearProjectSources();
    // Drops the copied pointers to rows whose storage was just released.
    s.loaded = builtinRules();
}

Status installRules(const Rules& built) {
    RulesState& s = state();
    s.loaded = built;
    s.active = &s.loaded;
    s.generation = advanceProgramGeneration();
    RowView<SettingRow> settings = s.loaded.view<SettingRow>();
    if (s.projectMode && !settings.empty()) return refillTunables(settings);
    return {};
}

script::Arena& rulesArena() { return *state().arena; }

Result<std::string_view> keepRulesSource(std::string text) {
    RulesState& s = state();
    // Each string has its own heap object, so growing the vector moves only pointers and earlier
    // views stay valid, even for short texts stored inside the string.
    s.sources.push_back(std::make_unique<std::string>(std::move(text)));
    return std::string_view(*s.sources.back());
}

RulesBuilder& rulesBuilder() { return state().builder; }
ExtraRulesBuilder& extraRulesBuilder() { return state().extraBuilder; }

namespace {
// A reset keeps the generation going up, so caches built before it rebuild.
const bool rulesReset = registerProgramStateReset(resetRules);
}  // namespace

}  // namespace halvren::rules
