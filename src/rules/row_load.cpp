/*
 * Carries script rows into the rules and prints rows and tunables back as text. Row calls are
 * parsed one by one into the shared builders, and installBuiltRows then puts the builders'
 * contents in force, so it belongs after the last dispatch. The writers share one path: a slot
 * gives its kind's spec and its rows, and writeList prints them. They append to the caller's
 * string, so a failure can leave partial text there.
 */
#include "rules/row_load.h"

#include <new>

#include "app/config/tuning.h"
#include "rules/row_warnings.h"
#include "rules/rows/dispatch.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/fx_expand.h"
#include "rules/rules.h"
#include "rules/script_source.h"
#include "rules/rows/row_spec.h"

namespace halvren::rules {

namespace {

// The rows are untyped here, so they are walked as bytes in steps of the spec's row size: with
// 24-byte rows, row 2 starts at byte 48. A null spec prints nothing and counts as success.
Status writeList(std::string& out, const RowKindSpec* spec, RowList list) {
    if (!spec) return {};
    const auto* rows = static_cast<const unsigned char*>(list.rows);
    for (std::size_t i = 0; i < list.count; ++i) {
        HV_TRY(writeRowText(out, *spec, rows + i * spec->rowSize));
        out += '\n';
    }
    return {};
}

Status writeRules(std::string& out, const Rules& rules) {
    for (std::size_t i = 0; i < ruleSlotCount; ++i) {
        auto slot = static_cast<RuleSlot>(i);
        HV_TRY(writeList(out, ruleKindSpec(slot), rules.slot(slot)));
    }
    return {};
}

}  // namespace

Status dispatchRowCall(const script::ExprNode& call, std::string_view file) {
    if (call.kind != script::ExprKind::call) return {};
    RowError code = RowError::notAValue;
    std::string_view kind = call.ops.call->name;
    Status done = isRuleRowKind(kind) ? parseRuleRow(rulesArena(), rulesBuilder(), call, code)
                                      : parseExtraRow(rulesArena(), extraRulesBuilder(), call, code);
    if (done) return {};
    // A bad row ends as a warning and a success, which lets the caller go on to the next row;
    // other errors are passed up.
    if (done.error() != Error::BadRow) return done.error();
    logRowWarning({file, call.line, {}, {}, kind, rowErrorText(code)});
    return {};
}

// The order matters: expansion and settling work on the builders, so both must be finished before
// their contents are installed.
Status installBuiltRows() {
    // Effect rows reach the store with their code steps replaced.
    HV_TRY(expandEffectRows(rulesArena(), extraRulesBuilder()));
    try {
        settleBuilderLists(rulesArena(), rulesBuilder());
        settleBuilderLists(rulesArena(), extraRulesBuilder());
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    // The status is held back rather than returned at once, so that the extra rows are installed
    // as well.
    Status installed = installRules(rulesBuilder().record());
    // The rules are in force even when the tunables' refill ran out of memory.
    installExtraRows(extraRulesBuilder());
    return installed;
}

Status writeActiveRows(std::string& out) {
    HV_TRY(writeRules(out, activeRules()));
    for (std::size_t i = 0; i < extraSlotCount; ++i) {
        auto slot = static_cast<ExtraSlot>(i);
        const RowKindSpec* spec = extraKindSpec(slot);
        if (extraKeep(slot) == ExtraKeep::currentRow) {
            // A slot of this sort holds one row or none, so the row is wrapped as a list of one
            // and a null row prints nothing.
            if (const void* row = extraRow(slot); row && spec) HV_TRY(writeList(out, spec, {row, 1}));
        } else {
            HV_TRY(writeList(out, spec, extraRowList(slot)));
        }
    }
    return {};
}

Status writeBuiltinRows(std::string& out) {
    HV_TRY(writeRules(out, builtinRules()));
    for (std::size_t i = 0; i < extraSlotCount; ++i) {
        auto slot = static_cast<ExtraSlot>(i);
        const RowKindSpec* spec = extraKindSpec(slot);
        switch (extraKeep(slot)) {
            case ExtraKeep::list: HV_TRY(writeList(out, spec, extraBuiltInLists()[i])); break;
            case ExtraKeep::installedList: HV_TRY(writeList(out, spec, extraBuiltIns().lists[i])); break;
            case ExtraKeep::currentRow:
                if (const void* row = extraBuiltIns().rows[i]; row && spec) HV_TRY(writeList(out, spec, {row, 1}));
                break;
        }
    }
    return {};
}

Status writeTunables(std::string& out) {
    const config::TuningTable& table = config::tuningTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const config::TunableValue& v = table.valueAt(i);
        out += table.nameAt(i);
        switch (v.kind) {
            case config::TunableKind::intValue: out += " int " + std::to_string(v.asInt()); break;
            case config::TunableKind::floatValue:
                out += " float ";
                // The line keeps its three parts even when writeFloatLiteral refuses the value.
                if (!writeFloatLiteral(out, v.asFloat())) out += "nan";
                break;
            case config::TunableKind::color: {
                config::TunableColor c = v.asColor();
                out += " rgb " + std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue);
                break;
            }
        }
        out += '\n';
    }
    return {};
}

}  // namespace halvren::rules
