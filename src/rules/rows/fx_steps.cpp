#include "rules/rows/fx_steps.h"

#include <cmath>
#include <limits>
#include <new>

#include "app/config/tuning.h"
#include "base/text.h"
#include "rules/rows/row_forms.h"

namespace halvren::rules {

namespace {

using script::NamedArg;

constexpr RowWord kCodedWords[] = {
    {"ion", 0},    {"blaster", 1},       {"current", 2},      {"cloud", 3},
    {"pain_god", 4}, {"stinger_flame", 5}, {"flamethrower", 6}, {"spin", 7},
};
constexpr RowWordTable kCodedTable{kCodedWords, 8};

bool is(std::string_view name, std::string_view word) { return text::equalsNoCase(name, word); }

template <class T>
Result<T*> allocateArray(script::Arena& arena, std::uint32_t count) {
    return static_cast<T*>(arena.allocate(sizeof(T) * count, alignof(T)));
}

// One positional argument and no named one: the form of shake, code, self...
const ExprNode* soleArgument(const ExprNode& call) {
    if (call.ops.call.args.count != 1 || !call.ops.call.named.empty()) return nullptr;
    return call.ops.call.args[0];
}

// The fields of a step or record: either one record literal as the sole
// argument, or the call's own named arguments.
Result<const ExprNode*> recordOf(const ExprNode& call, RowError& code) {
    if (const ExprNode* only = soleArgument(call)) {
        if (only->kind != script::ExprKind::call) return rowFail(code, RowError::expectedRecord);
        return only;
    }
    return &call;
}

// Named fields only, at least one (0, 2).
Result<const script::Span<NamedArg>*> namedFields(const ExprNode& call, RowError& code) {
    return readRecordArgs(call, true, code);
}

Result<std::string_view> readString(const ExprNode& value, RowError& code) {
    if (!isStringLiteral(value)) return rowFail(code, RowError::expectedString);
    return value.ops.literal.payload.s;
}

Result<std::int32_t> readTicks(const ExprNode& value, RowError& code) {
    HV_TRY_ASSIGN(std::int32_t ticks, readRowInt(value, code));
    if (ticks < 0) return rowFail(code, RowError::outOfRange);
    return ticks;
}

// Toward zero, saturating; NaN is 0.
std::int64_t truncToInt64(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

std::int64_t termNumber(const AdjustTerm& term, FxTunableLookup lookup, const void* context) {
    std::int64_t n = term.fallback;
    if (lookup) {
        FxTunable t = lookup(term.name, context);
        if (t.kind == FxTunable::Kind::integer) n = t.integer;
        else if (t.kind == FxTunable::Kind::real) n = truncToInt64(t.real);
    }
    return n < 1 ? 0 : n;
}

}  // namespace

const RowWordTable& codedEffectWords() { return kCodedTable; }

Result<FxNumber> parseFxNumber(const ExprNode& call, script::Arena& arena, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<NamedArg>* named, namedFields(call, code));
    FxNumber n;
    bool hasD = false;
    for (const NamedArg& arg : *named) {
        const ExprNode& value = *arg.value;
        if (is(arg.name, "d")) {
            HV_TRY_ASSIGN(n.d, readRowFloat(value, code));
            hasD = true;
        } else if (is(arg.name, "adj")) {
            HV_TRY_ASSIGN(n.adj, readString(value, code));
        } else if (is(arg.name, "int")) {
            HV_TRY_ASSIGN(n.isInt, readRowBool(value, code));
        } else if (is(arg.name, "div")) {
            HV_TRY_ASSIGN(n.div, readRowFloat(value, code));
        } else if (is(arg.name, "trunc")) {
            HV_TRY_ASSIGN(n.trunc, readRowBool(value, code));
        } else if (is(arg.name, "sum")) {
            const script::Span<ExprNode*>* items = rowListItems(value);
            if (!items) return rowFail(code, RowError::expectedList);
            script::Span<FxNumber> terms;
            if (items->count) {
                HV_TRY_ASSIGN(terms.data, allocateArray<FxNumber>(arena, items->count));
                for (std::uint32_t i = 0; i < items->count; ++i) {
                    HV_TRY_ASSIGN(FxNumber term, readFxNumberForm(*(*items)[i], arena, code));
                    new (&terms.data[i]) FxNumber(term);
                    terms.count = i + 1;
                }
            }
            n.sum = terms;
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    if (!hasD) return rowFail(code, RowError::missingField);
    return n;
}

Result<FxNumber> readFxNumberForm(const ExprNode& value, script::Arena& arena, RowError& code) {
    if (value.kind == script::ExprKind::call) return parseFxNumber(value, arena, code);
    HV_TRY_ASSIGN(float d, readRowFloat(value, code));
    return fxNumberOf(d);
}

Result<FxVector> parseFxVector(const ExprNode& value, script::Arena& arena, RowError& code) {
    const script::Span<ExprNode*>* items = rowListItems(value);
    if (!items) return rowFail(code, RowError::expectedList);
    if (items->count != 3) return rowFail(code, RowError::listItemCount);
    FxVector v;
    HV_TRY_ASSIGN(v.x, readFxNumberForm(*(*items)[0], arena, code));
    HV_TRY_ASSIGN(v.y, readFxNumberForm(*(*items)[1], arena, code));
    HV_TRY_ASSIGN(v.z, readFxNumberForm(*(*items)[2], arena, code));
    return v;
}

Result<FxAnchor> parseFxAnchor(const ExprNode& value, script::Arena& arena, RowError& code) {
    if (value.kind != script::ExprKind::call) return rowFail(code, RowError::expectedTag);
    std::string_view name = value.ops.call.name;
    FxAnchor a;
    if (is(name, "sky")) a.kind = FxAnchorKind::sky;
    else if (is(name, "self")) a.kind = FxAnchorKind::self;
    else if (is(name, "toward")) a.kind = FxAnchorKind::toward;
    else if (is(name, "target")) a.kind = FxAnchorKind::target;
    else if (is(name, "each_hit")) a.kind = FxAnchorKind::eachHit;
    else if (is(name, "chain")) a.kind = FxAnchorKind::chain;
    else return rowFail(code, RowError::unknownKind);

    if (a.kind == FxAnchorKind::self || a.kind == FxAnchorKind::target || a.kind == FxAnchorKind::eachHit) {
        const ExprNode* only = soleArgument(value);
        if (!only) return rowFail(code, RowError::expectedTagValue);
        if (a.kind == FxAnchorKind::self) {
            HV_TRY_ASSIGN(a.offset, parseFxVector(*only, arena, code));
        } else {
            HV_TRY_ASSIGN(a.lift, readRowFloat(*only, code));
        }
        return a;
    }
    HV_TRY_ASSIGN(const ExprNode* record, recordOf(value, code));
    if (!record->ops.call.args.empty()) return rowFail(code, RowError::positional);
    bool first = false, second = false;
    for (const NamedArg& arg : record->ops.call.named) {
        const ExprNode& v = *arg.value;
        if (a.kind == FxAnchorKind::toward && is(arg.name, "r")) {
            HV_TRY_ASSIGN(a.r, readFxNumberForm(v, arena, code));
            first = true;
        } else if (a.kind == FxAnchorKind::toward && is(arg.name, "up")) {
            HV_TRY_ASSIGN(a.up, readFxNumberForm(v, arena, code));
            second = true;
        } else if (a.kind == FxAnchorKind::sky && is(arg.name, "h")) {
            HV_TRY_ASSIGN(a.h, readFxNumberForm(v, arena, code));
            first = true;
        } else if (a.kind == FxAnchorKind::sky && is(arg.name, "dist")) {
            HV_TRY_ASSIGN(a.dist, readFxNumberForm(v, arena, code));
            second = true;
        } else if (a.kind == FxAnchorKind::chain && is(arg.name, "lift")) {
            HV_TRY_ASSIGN(a.lift, readRowFloat(v, code));
        } else if (a.kind == FxAnchorKind::chain && is(arg.name, "n")) {
            HV_TRY_ASSIGN(a.n, readRowCount(v, code));
        } else if (a.kind == FxAnchorKind::chain && is(arg.name, "delay")) {
            HV_TRY_ASSIGN(a.delay, readRowCount(v, code));
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    if (a.kind != FxAnchorKind::chain && !(first && second)) return rowFail(code, RowError::missingField);
    return a;
}

Result<TunableColor> parseTunableColor(const ExprNode& value, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<NamedArg>* named, readRecordArgs(value, true, code));
    TunableColor c;
    bool hasD = false;
    for (const NamedArg& arg : *named) {
        if (is(arg.name, "d")) {
            HV_TRY_ASSIGN(RowRgb rgb, readRowRgb(*arg.value, code));
            c.red = rgb.red;
            c.green = rgb.green;
            c.blue = rgb.blue;
            hasD = true;
        } else if (is(arg.name, "adj")) {
            HV_TRY_ASSIGN(c.adj, readString(*arg.value, code));
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    if (!hasD) return rowFail(code, RowError::missingField);
    return c;
}

Result<SoundStep> parseSoundStep(const ExprNode& call, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<NamedArg>* named, namedFields(call, code));
    SoundStep s;
    bool hasName = false, hasTicks = false;
    for (const NamedArg& arg : *named) {
        if (is(arg.name, "name")) {
            HV_TRY_ASSIGN(s.name, readString(*arg.value, code));
            hasName = true;
        } else if (is(arg.name, "ticks")) {
            HV_TRY_ASSIGN(s.ticks, readTicks(*arg.value, code));
            hasTicks = true;
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    if (!hasName || !hasTicks) return rowFail(code, RowError::missingField);
    return s;
}

Result<LightStep> parseLightStep(const ExprNode& call, script::Arena& arena, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<NamedArg>* named, namedFields(call, code));
    LightStep l;
    bool hasAt = false, hasRange = false, hasTicks = false;
    for (const NamedArg& arg : *named) {
        const ExprNode& v = *arg.value;
        if (is(arg.name, "at")) {
            HV_TRY_ASSIGN(l.at, parseFxVector(v, arena, code));
            hasAt = true;
        } else if (is(arg.name, "rgb")) {
            HV_TRY_ASSIGN(l.rgb, parseTunableColor(v, code));
        } else if (is(arg.name, "color")) {
            HV_TRY_ASSIGN(l.color, readRowVec3(v, code));
            l.hasColor = true;
        } else if (is(arg.name, "toward")) {
            HV_TRY_ASSIGN(l.toward, parseFxAnchor(v, arena, code));
            l.hasToward = true;
        } else if (is(arg.name, "ahead")) {
            HV_TRY_ASSIGN(l.ahead, readRowFloat(v, code));
        } else if (is(arg.name, "range")) {
            HV_TRY_ASSIGN(l.range, readRowFloat(v, code));
            hasRange = true;
        } else if (is(arg.name, "range_as")) {
            HV_TRY_ASSIGN(l.rangeAs, readRowBool(v, code));
        } else if (is(arg.name, "ticks")) {
            HV_TRY_ASSIGN(l.ticks, readTicks(v, code));
            hasTicks = true;
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    if (!hasAt || !hasRange || !hasTicks) return rowFail(code, RowError::missingField);
    return l;
}

Result<CloudStep> parseCloudStep(const ExprNode& call, script::Arena& arena, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<NamedArg>* named, namedFields(call, code));
    CloudStep c;
    bool hasAt = false;
    for (const NamedArg& arg : *named) {
        const ExprNode& v = *arg.value;
        if (is(arg.name, "at")) {
            HV_TRY_ASSIGN(c.at, parseFxAnchor(v, arena, code));
            hasAt = true;
        } else if (is(arg.name, "rand_draws")) {
            HV_TRY_ASSIGN(c.randDraws, readRowCount(v, code));
        } else if (is(arg.name, "c")) {
            HV_TRY_ASSIGN(const script::Span<NamedArg>* fields, readRecordArgs(v, false, code));
            CloudStep p;  // c() gives every default
            for (const NamedArg& f : *fields) {
                const ExprNode& fv = *f.value;
                if (is(f.name, "size")) {
                    HV_TRY_ASSIGN(p.size, readRowFloat(fv, code));
                } else if (is(f.name, "ticks")) {
                    HV_TRY_ASSIGN(p.ticks, readRowCount(fv, code));
                } else if (is(f.name, "fading")) {
                    HV_TRY_ASSIGN(p.fading, readRowCount(fv, code));
                } else if (is(f.name, "effect")) {
                    HV_TRY_ASSIGN(p.effect, readString(fv, code));
                } else if (is(f.name, "fade_in")) {
                    HV_TRY_ASSIGN(p.fadeIn, readRowCount(fv, code));
                } else if (is(f.name, "material")) {
                    HV_TRY_ASSIGN(p.material, readString(fv, code));
                } else if (is(f.name, "fade_out")) {
                    HV_TRY_ASSIGN(p.fadeOut, readRowCount(fv, code));
                } else if (is(f.name, "pos")) {
                    HV_TRY_ASSIGN(p.pos, readRowVec3(fv, code));
                } else {
                    return rowFail(code, RowError::unknownField);
                }
            }
            c.effect = p.effect;
            c.material = p.material;
            c.pos = p.pos;
            c.size = p.size;
            c.fadeIn = p.fadeIn;
            c.fadeOut = p.fadeOut;
            c.ticks = p.ticks;
            c.fading = p.fading;
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    if (!hasAt) return rowFail(code, RowError::missingField);
    return c;
}

Result<FxStepList> parseFxSteps(const ExprNode& value, script::Arena& arena, RowError& code) {
    const script::Span<ExprNode*>* items = rowListItems(value);
    if (!items) return rowFail(code, RowError::expectedList);
    FxStepList steps;
    if (items->count == 0) return steps;
    HV_TRY_ASSIGN(steps.data, allocateArray<FxStep>(arena, items->count));
    for (std::uint32_t i = 0; i < items->count; ++i) {
        const ExprNode& item = *(*items)[i];
        if (item.kind != script::ExprKind::call) return rowFail(code, RowError::expectedTag);
        std::string_view name = item.ops.call.name;
        FxStep step;
        bool known = false;
        switch (name.size()) {
        case 4:
            known = true;
            if (is(name, "beam")) step.kind = FxStepKind::beam;
            else if (is(name, "mesh")) step.kind = FxStepKind::mesh;
            else if (is(name, "code")) step.kind = FxStepKind::code;
            else known = false;
            break;
        case 5:
            known = true;
            if (is(name, "light")) step.kind = FxStepKind::light;
            else if (is(name, "sound")) step.kind = FxStepKind::sound;
            else if (is(name, "shake")) step.kind = FxStepKind::shake;
            else if (is(name, "cloud")) step.kind = FxStepKind::cloud;
            else known = false;
            break;
        case 6:
            known = true;
            if (is(name, "bitmap")) step.kind = FxStepKind::bitmap;
            else if (is(name, "attach")) step.kind = FxStepKind::attach;
            else if (is(name, "ribbon")) step.kind = FxStepKind::ribbon;
            else known = false;
            break;
        case 7:
            known = is(name, "emitter");
            step.kind = FxStepKind::emitter;
            break;
        case 9:
            known = is(name, "explosion");
            step.kind = FxStepKind::explosion;
            break;
        default:
            break;
        }
        if (!known) return rowFail(code, RowError::unknownKind);

        const ExprNode* only = soleArgument(item);
        if (step.kind == FxStepKind::shake) {
            if (!only) return rowFail(code, RowError::expectedTagValue);
            HV_TRY_ASSIGN(step.shake, readAdjustValue(*only, code));
        } else if (step.kind == FxStepKind::code) {
            if (!only) return rowFail(code, RowError::expectedTagValue);
            HV_TRY_ASSIGN(std::int32_t word, readRowWord(*only, kCodedTable, code));
            step.code = static_cast<CodedEffect>(word);
        } else if (step.kind == FxStepKind::explosion) {
            if (only) {
                HV_TRY_ASSIGN(step.explosion, readFxNumberForm(*only, arena, code));
            } else {
                HV_TRY_ASSIGN(step.explosion, parseFxNumber(item, arena, code));
            }
        } else {
            HV_TRY_ASSIGN(const ExprNode* record, recordOf(item, code));
            if (step.kind == FxStepKind::sound) {
                HV_TRY_ASSIGN(step.sound, parseSoundStep(*record, code));
            } else if (step.kind == FxStepKind::light) {
                HV_TRY_ASSIGN(step.light, parseLightStep(*record, arena, code));
            } else if (step.kind == FxStepKind::cloud) {
                HV_TRY_ASSIGN(step.cloud, parseCloudStep(*record, arena, code));
            } else if (step.kind == FxStepKind::bitmap) {
                HV_TRY_ASSIGN(step.bitmap, parseBitmapStep(*record, arena, code));
            } else if (step.kind == FxStepKind::attach) {
                HV_TRY_ASSIGN(step.attach, parseAttachStep(*record, code));
            } else if (step.kind == FxStepKind::beam) {
                HV_TRY_ASSIGN(step.beam, parseBeamStep(*record, arena, code));
            } else if (step.kind == FxStepKind::emitter) {
                HV_TRY_ASSIGN(step.emitter, parseEmitterStep(*record, arena, code));
            } else if (step.kind == FxStepKind::ribbon) {
                HV_TRY_ASSIGN(step.ribbon, parseRibbonStep(*record, arena, code));
            } else {
                HV_TRY_ASSIGN(step.mesh, parseMeshStep(*record, arena, code));
            }
        }
        new (&steps.data[i]) FxStep(step);
        steps.count = i + 1;
    }
    return steps;
}

FxTunable tuningTableTunable(std::string_view name, const void* table) {
    const config::TuningTable& t = table ? *static_cast<const config::TuningTable*>(table) : config::tuningTable();
    FxTunable out;
    const config::TunableValue* v = t.find(config::TunableKey(name));
    if (!v) return out;
    switch (v->kind) {
        case config::TunableKind::intValue:
            out.kind = FxTunable::Kind::integer;
            out.integer = v->asInt();
            break;
        case config::TunableKind::floatValue:
            out.kind = FxTunable::Kind::real;
            out.real = v->asFloat();
            break;
        case config::TunableKind::color: {
            out.kind = FxTunable::Kind::colour;
            const config::TunableColor c = v->asColor();
            out.red = c.red;
            out.green = c.green;
            out.blue = c.blue;
            break;
        }
    }
    return out;
}

float fxNumberValue(const FxNumber& number, FxTunableLookup lookup, const void* context) {
    double v = number.d;
    if (!number.adj.empty()) {
        FxTunable t = lookup ? lookup(number.adj, context) : FxTunable{};
        if (!number.isInt) {
            if (t.kind == FxTunable::Kind::integer) v = static_cast<double>(t.integer);
            else if (t.kind == FxTunable::Kind::real) v = t.real;
        } else {
            std::int64_t i = truncToInt64(v);
            if (t.kind == FxTunable::Kind::integer) i = t.integer;
            else if (t.kind == FxTunable::Kind::real) i = std::isfinite(t.real) && std::fabs(t.real) < 9.2e18 ? truncToInt64(t.real) : 0;
            v = static_cast<double>(i);
        }
    }
    if (number.div != 0) v /= number.div;  // a zero divisor leaves the number undivided
    if (number.trunc && std::isfinite(v)) v = std::trunc(v);
    float out = static_cast<float>(v);
    for (const FxNumber& term : number.sum) out += fxNumberValue(term, lookup, context);
    return out;
}

RowRgb tunableColorValue(const TunableColor& color, FxTunableLookup lookup, const void* context) {
    if (!color.adj.empty() && lookup) {
        FxTunable t = lookup(color.adj, context);
        if (t.kind == FxTunable::Kind::colour) return {t.red, t.green, t.blue};
    }
    return {color.red, color.green, color.blue};
}

std::int32_t shakeCounter(const AdjustValue& value, FxTunableLookup lookup, const void* context) {
    std::int64_t total = value.constant;
    for (const AdjustTerm* term : {&value.first, &value.second}) {
        if (!term->present) continue;
        std::int64_t n = termNumber(*term, lookup, context);
        if (n > std::numeric_limits<std::int32_t>::max()) n = std::numeric_limits<std::int32_t>::max();
        total += term->negated ? -n : n;
    }
    if (total < 1) return 0;
    return total > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                             : static_cast<std::int32_t>(total);
}

}  // namespace halvren::rules
