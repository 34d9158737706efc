#include "rules/rows/fx_expand.h"

#include <cstddef>
#include <limits>
#include <new>

#include "rules/rows/dispatch.h"

namespace halvren::rules {

namespace {

FxStep builtinCloud() {
    FxStep step;
    step.kind = FxStepKind::cloud;
    step.cloud = CloudStep{};
    step.cloud.at.kind = FxAnchorKind::target;
    step.cloud.at.lift = 130;
    step.cloud.effect = "gas2";
    step.cloud.randDraws = 1;
    return step;
}

FxStep kCloudSteps[] = {builtinCloud()};
const FxStepList kCloud{kCloudSteps, 1};

Result<FxStepList> expandList(script::Arena& arena, FxStepList list) {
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
    if (count == 0) return out;
    try {
        out.data = static_cast<FxStep*>(arena.allocate(sizeof(FxStep) * count, alignof(FxStep)));
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    for (const FxStep& step : list) {
        const FxStepList* steps = step.kind == FxStepKind::code ? codedEffectSteps(step.code) : nullptr;
        if (!steps) {
            new (&out.data[out.count++]) FxStep(step);
            continue;
        }
        for (const FxStep& s : *steps) new (&out.data[out.count++]) FxStep(s);
    }
    return out;
}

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

const FxStepList* codedEffectSteps(CodedEffect effect) {
    return effect == CodedEffect::cloud ? &kCloud : nullptr;
}

Result<WeaponFxRow> expandWeaponFxRow(script::Arena& arena, const WeaponFxRow& row) {
    WeaponFxRow out = row;
    HV_TRY_ASSIGN(out.pre, expandList(arena, row.pre));
    HV_TRY_ASSIGN(out.shot, expandList(arena, row.shot));
    HV_TRY_ASSIGN(out.flash, expandList(arena, row.flash));
    HV_TRY_ASSIGN(out.hit, expandList(arena, row.hit));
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
    HV_TRY((expandAll<WeaponFxRow, expandWeaponFxRow>(arena, builder.list(ExtraSlot::WeaponFx))));
    return expandAll<FighterFxRow, expandFighterFxRow>(arena, builder.list(ExtraSlot::FighterFx));
}

}  // namespace halvren::rules
