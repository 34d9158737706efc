#include "rules/rows/fx_launch.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "base/text.h"
#include "rules/rows/fx_print.h"
#include "rules/rows/row_forms.h"
#include "rules/script_source.h"

namespace halvren::rules {

namespace {

using script::NamedArg;

enum class PrKind : std::uint8_t { u32, vec3, f32, optF32, flag, text, u8, ball, owner, links };

struct PrField {
    std::string_view name;
    PrKind kind;
    std::uint16_t offset;
    std::uint16_t presentOffset = 0;
};

#define HV_PR(name, kind, member) {name, PrKind::kind, offsetof(FxProjectile, member)}
#define HV_PR_OPT(name, kind, member, flag) \
    {name, PrKind::kind, offsetof(FxProjectile, member), offsetof(FxProjectile, flag)}
const PrField kPrFields[projectileFieldCount] = {
    HV_PR("id", u32, id),
    HV_PR("pos", vec3, pos),
    HV_PR("start", vec3, start),
    HV_PR("target", vec3, target),
    HV_PR("dir", vec3, dir),
    HV_PR("speed", f32, speed),
    HV_PR("max_speed", f32, maxSpeed),
    HV_PR("accel", f32, accel),
    HV_PR("accel_delay", u32, accelDelay),
    HV_PR_OPT("angle", optF32, angle, hasAngle),
    HV_PR_OPT("ball_ms", optF32, ballMs, hasBallMs),
    HV_PR("arc", flag, arc),
    HV_PR("floor", f32, floor),
    HV_PR("light_range", f32, lightRange),
    HV_PR("light_rgb", vec3, lightRgb),
    HV_PR("t", f32, t),
    HV_PR("flight", f32, flight),
    HV_PR("vh", f32, vh),
    HV_PR("vz", f32, vz),
    HV_PR("speed_scale", f32, speedScale),
    HV_PR("ticks", u32, ticks),
    HV_PR("mesh", text, mesh),
    HV_PR("mesh_scale", f32, meshScale),
    HV_PR("spin", f32, spin),
    HV_PR("roll", f32, roll),
    HV_PR("effect", text, effect),
    HV_PR("size", f32, size),
    HV_PR("flame", flag, flame),
    HV_PR("trail", text, trail),
    HV_PR("trail_len", u8, trailLen),
    HV_PR("trail_size", f32, trailSize),
    HV_PR("trail_size_fade", f32, trailSizeFade),
    HV_PR("trail_fade", f32, trailFade),
    HV_PR("trail_disp", f32, trailDisp),
    HV_PR("trail_period", u32, trailPeriod),
    HV_PR("trail_rgb", vec3, trailRgb),
    HV_PR("trail_back", f32, trailBack),
    HV_PR("trail_as", f32, trailAs),
    HV_PR("rocket", flag, rocket),
    HV_PR("bullet", flag, bullet),
    HV_PR("hold", u32, hold),
    HV_PR("grow", f32, grow),
    HV_PR("k", f32, k),
    HV_PR_OPT("ball", ball, ball, hasBall),
    HV_PR("owner", owner, owner),
    HV_PR("hold_links", links, holdLinks),
    HV_PR("charge", flag, charge),
    HV_PR("lying", flag, lying),
    HV_PR("done", flag, done),
};
#undef HV_PR
#undef HV_PR_OPT

constexpr RowWord kLookWords[] = {{"plain", 0}, {"ball", 1}};
constexpr RowWordTable kLookTable{kLookWords, 2};
constexpr RowWord kCodeWords[] = {{"none", 0}, {"ball", 1}, {"orbital", 2}};
constexpr RowWordTable kCodeTable{kCodeWords, 3};

bool is(std::string_view name, std::string_view word) { return text::equalsNoCase(name, word); }

template <class T>
T& at(void* base, std::uint16_t offset) {
    return *reinterpret_cast<T*>(static_cast<unsigned char*>(base) + offset);
}
template <class T>
const T& at(const void* base, std::uint16_t offset) {
    return *reinterpret_cast<const T*>(static_cast<const unsigned char*>(base) + offset);
}

Result<std::string_view> readString(const ExprNode& value, RowError& code) {
    if (!isStringLiteral(value)) return rowFail(code, RowError::expectedString);
    return value.ops.literal.payload.s;
}

Result<std::uint32_t> readUnsigned(const ExprNode& value, RowError& code) {
    HV_TRY_ASSIGN(std::int32_t n, readRowInt(value, code));
    if (n < 0) return rowFail(code, RowError::outOfRange);
    return static_cast<std::uint32_t>(n);
}

// The fields a `set` entry may give a number: the scalar ones. Texts,
// vectors, the ball, the owner and the link pair would be overwritten with
// a number by whoever applies the entry.
bool settable(PrKind kind) {
    return kind == PrKind::u32 || kind == PrKind::f32 || kind == PrKind::optF32 || kind == PrKind::flag ||
           kind == PrKind::u8;
}

Status readPrField(const PrField& f, const ExprNode& value, FxProjectile& pr, RowError& code) {
    switch (f.kind) {
        case PrKind::u32: {
            HV_TRY_ASSIGN(at<std::uint32_t>(&pr, f.offset), readUnsigned(value, code));
            return {};
        }
        case PrKind::vec3: {
            HV_TRY_ASSIGN(at<RowVec3>(&pr, f.offset), readRowVec3(value, code));
            return {};
        }
        case PrKind::f32: {
            HV_TRY_ASSIGN(at<float>(&pr, f.offset), readRowFloat(value, code));
            return {};
        }
        case PrKind::optF32: {
            HV_TRY_ASSIGN(at<float>(&pr, f.offset), readRowFloat(value, code));
            at<bool>(&pr, f.presentOffset) = true;
            return {};
        }
        case PrKind::flag: {
            HV_TRY_ASSIGN(at<bool>(&pr, f.offset), readRowBool(value, code));
            return {};
        }
        case PrKind::text: {
            HV_TRY_ASSIGN(at<std::string_view>(&pr, f.offset), readString(value, code));
            return {};
        }
        case PrKind::u8: {
            HV_TRY_ASSIGN(std::int32_t n, readRowInt(value, code));
            if (n < 0 || n > 255) return rowFail(code, RowError::outOfRange);
            at<std::uint8_t>(&pr, f.offset) = static_cast<std::uint8_t>(n);
            return {};
        }
        case PrKind::ball: {
            HV_TRY_ASSIGN(pr.ball, parseFxBall(value, code));
            pr.hasBall = true;
            return {};
        }
        case PrKind::links: {
            HV_TRY_ASSIGN(pr.holdLinks, readLinkPair(value, code));
            return {};
        }
        case PrKind::owner: break;
    }
    return rowFail(code, RowError::unknownField);
}

Result<FxProjectile> readProjectile(const ExprNode& value, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<NamedArg>* named, readRecordArgs(value, true, code));
    FxProjectile pr;
    bool pos = false, start = false, target = false;
    for (const NamedArg& arg : *named) {
        const PrField* field = nullptr;
        for (const PrField& f : kPrFields)
            if (is(arg.name, f.name)) field = &f;
        if (!field) return rowFail(code, RowError::unknownField);
        HV_TRY(readPrField(*field, *arg.value, pr, code));
        pos = pos || field->offset == offsetof(FxProjectile, pos);
        start = start || field->offset == offsetof(FxProjectile, start);
        target = target || field->offset == offsetof(FxProjectile, target);
    }
    if (!pos || !start || !target) return rowFail(code, RowError::missingField);
    return pr;
}

Result<FxSetEntry> readSetEntry(const ExprNode& value, script::Arena& arena, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<NamedArg>* named, readRecordArgs(value, true, code));
    FxSetEntry entry;
    bool f = false, v = false;
    for (const NamedArg& arg : *named) {
        if (is(arg.name, "f")) {
            HV_TRY_ASSIGN(std::string_view name, readWordText(*arg.value, code));
            const PrField* field = nullptr;
            for (const PrField& p : kPrFields)
                if (p.name == name) field = &p;
            if (!field || !settable(field->kind)) return rowFail(code, RowError::unknownName);
            entry.field = static_cast<ProjectileField>(field - kPrFields);
            f = true;
        } else if (is(arg.name, "v")) {
            HV_TRY_ASSIGN(entry.value, readFxNumberForm(*arg.value, arena, code));
            v = true;
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    if (!f || !v) return rowFail(code, RowError::missingField);
    return entry;
}

Result<script::Span<FxSetEntry>> readSetList(const ExprNode& value, script::Arena& arena, RowError& code) {
    const script::Span<ExprNode*>* items = rowListItems(value);
    if (!items) return rowFail(code, RowError::expectedList);
    script::Span<FxSetEntry> set;
    if (items->count == 0) return set;
    set.data = static_cast<FxSetEntry*>(arena.allocate(sizeof(FxSetEntry) * items->count, alignof(FxSetEntry)));
    for (std::uint32_t i = 0; i < items->count; ++i) {
        HV_TRY_ASSIGN(FxSetEntry entry, readSetEntry(*(*items)[i], arena, code));
        new (&set.data[i]) FxSetEntry(entry);
        set.count = i + 1;
    }
    return set;
}

bool sameVec(const RowVec3& a, const RowVec3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void writeVec(std::string& out, const RowVec3& v) {
    out += "[";
    writeRowFloat(out, v.x);
    out += ", ";
    writeRowFloat(out, v.y);
    out += ", ";
    writeRowFloat(out, v.z);
    out += "]";
}

void writeLinks(std::string& out, const FxLinkPair& links) {
    out += "[";
    (void)writeQuotedText(out, links.first);
    out += ", ";
    (void)writeQuotedText(out, links.second);
    out += "]";
}

// A projectile field as source; false when it holds its default.
bool writePrField(std::string& out, const PrField& f, const FxProjectile& pr, const FxProjectile& d, bool required) {
    switch (f.kind) {
        case PrKind::u32:
            if (at<std::uint32_t>(&pr, f.offset) == at<std::uint32_t>(&d, f.offset)) return false;
            out += std::to_string(at<std::uint32_t>(&pr, f.offset));
            return true;
        case PrKind::u8:
            if (at<std::uint8_t>(&pr, f.offset) == at<std::uint8_t>(&d, f.offset)) return false;
            out += std::to_string(at<std::uint8_t>(&pr, f.offset));
            return true;
        case PrKind::vec3:
            if (!required && sameVec(at<RowVec3>(&pr, f.offset), at<RowVec3>(&d, f.offset))) return false;
            writeVec(out, at<RowVec3>(&pr, f.offset));
            return true;
        case PrKind::f32: {
            const float v = at<float>(&pr, f.offset);
            const float dv = at<float>(&d, f.offset);
            if (std::memcmp(&v, &dv, sizeof v) == 0) return false;
            writeRowFloat(out, v);
            return true;
        }
        case PrKind::optF32:
            if (!at<bool>(&pr, f.presentOffset)) return false;
            writeRowFloat(out, at<float>(&pr, f.offset));
            return true;
        case PrKind::flag:
            if (at<bool>(&pr, f.offset) == at<bool>(&d, f.offset)) return false;
            out += at<bool>(&pr, f.offset) ? "true" : "false";
            return true;
        case PrKind::text:
            if (at<std::string_view>(&pr, f.offset).empty()) return false;
            (void)writeQuotedText(out, at<std::string_view>(&pr, f.offset));
            return true;
        case PrKind::ball: {
            if (!pr.hasBall) return false;
            const FxBall& b = pr.ball;
            out += "Ball(a = ";
            writeRowFloat(out, b.a);
            out += ", da = ";
            writeRowFloat(out, b.da);
            out += ", b = ";
            writeRowFloat(out, b.b);
            out += ", db = ";
            writeRowFloat(out, b.db);
            out += ", f1 = " + std::to_string(b.f1) + ", f2 = " + std::to_string(b.f2) + ")";
            return true;
        }
        case PrKind::links:
            if (pr.holdLinks.first == d.holdLinks.first && pr.holdLinks.second == d.holdLinks.second) return false;
            writeLinks(out, pr.holdLinks);
            return true;
        case PrKind::owner: return false;
    }
    return false;
}

}  // namespace

std::string_view projectileFieldName(ProjectileField field) {
    const auto i = static_cast<std::size_t>(field);
    return i < projectileFieldCount ? kPrFields[i].name : std::string_view{};
}

Result<FxBall> parseFxBall(const ExprNode& value, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<NamedArg>* named, readRecordArgs(value, false, code));
    FxBall ball;
    for (const NamedArg& arg : *named) {
        const ExprNode& v = *arg.value;
        if (is(arg.name, "a")) {
            HV_TRY_ASSIGN(ball.a, readRowFloat(v, code));
        } else if (is(arg.name, "da")) {
            HV_TRY_ASSIGN(ball.da, readRowFloat(v, code));
        } else if (is(arg.name, "b")) {
            HV_TRY_ASSIGN(ball.b, readRowFloat(v, code));
        } else if (is(arg.name, "db")) {
            HV_TRY_ASSIGN(ball.db, readRowFloat(v, code));
        } else if (is(arg.name, "f1")) {
            HV_TRY_ASSIGN(ball.f1, readUnsigned(v, code));
        } else if (is(arg.name, "f2")) {
            HV_TRY_ASSIGN(ball.f2, readUnsigned(v, code));
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    return ball;
}

Result<FxLinkPair> readLinkPair(const ExprNode& value, RowError& code) {
    const script::Span<ExprNode*>* items = rowListItems(value);
    if (!items) return rowFail(code, RowError::expectedList);
    if (items->count != 2) return rowFail(code, RowError::listItemCount);
    FxLinkPair pair;
    HV_TRY_ASSIGN(pair.first, readString(*(*items)[0], code));
    HV_TRY_ASSIGN(pair.second, readString(*(*items)[1], code));
    return pair;
}

Result<FxLaunch> parseFxLaunch(script::Arena& arena, const ExprNode& value, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<NamedArg>* named, readRecordArgs(value, true, code));
    FxLaunch launch;
    bool pr = false;
    for (const NamedArg& arg : *named) {
        const ExprNode& v = *arg.value;
        if (is(arg.name, "pr")) {
            HV_TRY_ASSIGN(launch.pr, readProjectile(v, code));
            pr = true;
        } else if (is(arg.name, "start")) {
            HV_TRY_ASSIGN(launch.start, parseFxVector(v, arena, code));
            launch.hasStart = true;
        } else if (is(arg.name, "start2")) {
            HV_TRY_ASSIGN(launch.start2, parseFxVector(v, arena, code));
            launch.hasStart2 = true;
        } else if (is(arg.name, "set")) {
            HV_TRY_ASSIGN(launch.set, readSetList(v, arena, code));
        } else if (is(arg.name, "trail_rgb")) {
            HV_TRY_ASSIGN(launch.trailRgb, parseTunableColor(v, code));
            launch.hasTrailRgb = true;
        } else if (is(arg.name, "start_at")) {
            HV_TRY_ASSIGN(launch.startAt, parseFxAnchor(v, arena, code));
            launch.hasStartAt = true;
        } else if (is(arg.name, "hold")) {
            HV_TRY_ASSIGN(launch.hold, readLinkPair(v, code));
            launch.hasHold = true;
        } else if (is(arg.name, "grow")) {
            HV_TRY_ASSIGN(launch.grow, readFxNumberForm(v, arena, code));
            launch.hasGrow = true;
        } else if (is(arg.name, "grow_from")) {
            HV_TRY_ASSIGN(launch.growFrom, readRowFloat(v, code));
        } else if (is(arg.name, "rocket_trail")) {
            HV_TRY_ASSIGN(launch.rocketTrail, readRowBool(v, code));
        } else if (is(arg.name, "look")) {
            HV_TRY_ASSIGN(std::int32_t look, readRowWord(v, kLookTable, code));
            launch.look = static_cast<LaunchLook>(look);
        } else if (is(arg.name, "code")) {
            HV_TRY_ASSIGN(std::int32_t word, readRowWord(v, kCodeTable, code));
            launch.code = static_cast<LaunchCode>(word);
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    if (!pr) return rowFail(code, RowError::missingField);
    return launch;
}

void writeFxLaunch(std::string& out, const FxLaunch& launch) {
    const FxProjectile defaults;
    out += "Launch(pr = Pr(";
    bool first = true;
    for (const PrField& f : kPrFields) {
        std::string value;
        const bool required = f.offset == offsetof(FxProjectile, pos) || f.offset == offsetof(FxProjectile, start) ||
                              f.offset == offsetof(FxProjectile, target);
        if (!writePrField(value, f, launch.pr, defaults, required)) continue;
        out += first ? "" : ", ";
        out += f.name;
        out += " = ";
        out += value;
        first = false;
    }
    out += ")";
    if (launch.hasStart) {
        out += ", start = ";
        writeFxVector(out, launch.start);
    }
    if (launch.hasStart2) {
        out += ", start2 = ";
        writeFxVector(out, launch.start2);
    }
    if (!launch.set.empty()) {
        out += ", set = [";
        for (std::uint32_t i = 0; i < launch.set.count; ++i) {
            out += i ? ", " : "";
            out += "S(f = ";
            out += projectileFieldName(launch.set[i].field);
            out += ", v = ";
            writeFxNumber(out, launch.set[i].value);
            out += ")";
        }
        out += "]";
    }
    if (launch.hasTrailRgb) {
        out += ", trail_rgb = ";
        writeTunableColor(out, launch.trailRgb);
    }
    if (launch.hasStartAt) {
        out += ", start_at = ";
        writeFxAnchor(out, launch.startAt);
    }
    if (launch.hasHold) {
        out += ", hold = ";
        writeLinks(out, launch.hold);
    }
    if (launch.hasGrow) {
        out += ", grow = ";
        writeFxNumber(out, launch.grow);
    }
    out += ", grow_from = ";
    writeRowFloat(out, launch.growFrom);
    if (launch.rocketTrail) out += ", rocket_trail = true";
    if (launch.look != LaunchLook::plain) out += ", look = ball";
    if (launch.code != LaunchCode::none) out += launch.code == LaunchCode::ball ? ", code = ball" : ", code = orbital";
    out += ")";
}

}  // namespace halvren::rules
