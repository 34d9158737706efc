/*
 * Turns coded shorthand in effect rows into plain data: a step that names a coded effect is
 * replaced by that effect's step list, and a launch code by the fields it presets.
 * expandEffectRows goes through the builder's weapon rows and then its fighter rows, and expandAll
 * passes each to a row function that works on a copy. Lists that change get new arrays in the
 * arena, while unchanged ones go on sharing the old array.
 */
#include "rules/rows/fx_expand.h"

#include <cstddef>
#include <limits>
#include <new>

#include "rules/rows/dispatch.h"

namespace halvren::rules {

namespace {

FxNumber tuned(std::string_view adj, float d) {
    FxNumber n = fxNumberOf(d);
    n.adj = adj;
    return n;
}

// A launch code's preset fields; the code becomes none.
Result<FxLaunch> expandLaunch(script::Arena& arena, FxLaunch launch) {
    switch (launch.code) {
        case LaunchCode::none: return launch;
        case LaunchCode::ball:
            launch.startAt = FxAnchor{};
            launch.startAt.kind = FxAnchorKind::self;
            launch.hasStartAt = true;
            launch.hold = {"kula1", "kula2"};
            launch.hasHold = true;
            launch.grow = tuned("attack_ball_ds", 0.08F);
            launch.hasGrow = true;
            launch.look = LaunchLook::ball;
            break;
        case LaunchCode::orbital: {
            launch.startAt = FxAnchor{};
            launch.startAt.kind = FxAnchorKind::sky;
            launch.startAt.h = tuned("rv2_h", 1400);
            launch.startAt.dist = tuned("attack_rv2_dist", 6000);
            launch.hasStartAt = true;
            // The sum wraps to 0 when the set already holds the largest 32-bit count, so that case
            // is tested beside the byte limit. The entries move to a new array with one slot more,
            // which takes the appended trail_period; the row's old array is left as it was.
            const std::uint32_t count = launch.set.count + 1;
            if (count == 0 || count > std::numeric_limits<std::uint32_t>::max() / sizeof(FxSetEntry))
                return Error::OutOfMemory;
            script::Span<FxSetEntry> set;
            set.data = static_cast<FxSetEntry*>(arena.allocate(sizeof(FxSetEntry) * count, alignof(FxSetEntry)));
            for (const FxSetEntry& e : launch.set) new (&set.data[set.count++]) FxSetEntry(e);
            new (&set.data[set.count++])
                FxSetEntry{ProjectileField::trail_period, tuned("rv2_trail_update_speed", 1)};
            launch.set = set;
            break;
        }
    }
    // With the code reset, a second expansion returns the launch unchanged; otherwise an orbital
    // launch would gain another trail_period entry each time.
    launch.code = LaunchCode::none;
    return launch;
}

Result<FxStepList> expandList(script::Arena& arena, FxStepList list) {
    // Counted in 64 bits so the sum cannot wrap before the limit check. A plain step, a code with
    // three built-in steps and a code that names no effect give 1 + 3 + 1 = 5.
    std::uint64_t count = 0;
    bool coded = false;
    for (const FxStep& step : list) {
        const FxStepList* steps = step.kind == FxStepKind::code ? codedEffectSteps(step.code) : nullptr;
        count += steps ? steps->count : 1;
        coded = coded || steps;
    }
    if (!coded) return list;
    if (count > std::numeric_limits<std::uint32_t>::max() / sizeof(FxStep)) return Error::OutOfMemory;
    FxStepList out;
    // Reached when each step is a code whose built-in list is empty; nothing is allocated then.
    if (count == 0) return out;
    out.data = static_cast<FxStep*>(arena.allocate(sizeof(FxStep) * count, alignof(FxStep)));
    for (const FxStep& step : list) {
        const FxStepList* steps = step.kind == FxStepKind::code ? codedEffectSteps(step.code) : nullptr;
        if (!steps) {
            new (&out.data[out.count++]) FxStep(step);
            continue;
        }
        // Built-in steps are copied as they stand: a code step among them would not be looked up
        // again.
        for (const FxStep& s : *steps) new (&out.data[out.count++]) FxStep(s);
    }
    return out;
}

// The list holds raw bytes, so Row must be the type its slot was built with, or the stride is
// wrong. A row is overwritten only once its expansion succeeded; after a failure the earlier rows
// stay expanded and the later ones untouched.
template <class Row, Result<Row> (*Expand)(script::Arena&, const Row&)>
Status expandAll(script::Arena& arena, BuilderList& list) {
    for (std::uint32_t i = 0; i < list.count; ++i) {
        Row* row = reinterpret_cast<Row*>(list.data + static_cast<std::size_t>(i) * sizeof(Row));
        HV_TRY_ASSIGN(Row expanded, Expand(arena, *row));
        *row = expanded;
    }
    return {};
}

}  // namespace

Result<WeaponFxRow> expandWeaponFxRow(script::Arena& arena, const WeaponFxRow& row) {
    WeaponFxRow out = row;
    HV_TRY_ASSIGN(out.pre, expandList(arena, row.pre));
    HV_TRY_ASSIGN(out.shot, expandList(arena, row.shot));
    HV_TRY_ASSIGN(out.flash, expandList(arena, row.flash));
    HV_TRY_ASSIGN(out.hit, expandList(arena, row.hit));
    if (row.launch.present) {
        HV_TRY_ASSIGN(out.launch.value, expandLaunch(arena, row.launch.value));
    }
    return out;
}

Result<FighterFxRow> expandFighterFxRow(script::Arena& arena, const FighterFxRow& row) {
    FighterFxRow out = row;
    HV_TRY_ASSIGN(out.pre, expandList(arena, row.pre));
    HV_TRY_ASSIGN(out.hit, expandList(arena, row.hit));
    HV_TRY_ASSIGN(out.second, expandList(arena, row.second));
    return out;
}

Status expandEffectRows(script::Arena& arena, ExtraRulesBuilder& builder) {
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    HV_TRY((expandAll<WeaponFxRow, expandWeaponFxRow>(arena, builder.list(ExtraSlot::WeaponFx))));
    return expandAll<FighterFxRow, expandFighterFxRow>(arena, builder.list(ExtraSlot::FighterFx));
}

}  // namespace halvren::rules
