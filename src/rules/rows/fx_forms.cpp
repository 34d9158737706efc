/*
 * Reads and writes the small value forms of effect rows: numbers, vectors, colours and anchors.
 * Each form is a reader and writer pair wrapped in a codec, or a field table wrapped in a record
 * kind, and the larger ones build on the smaller: an anchor uses vectors and numbers, and a vector
 * is three numbers. Tagged values go through readTagged, which finds the form by the call's name
 * and returns its index, and writeTagged, which prints from the same form. The field tables take
 * the address of codecs defined further down, which works because the header declares them.
 */
#include "rules/rows/fx_forms.h"

#include "base/text.h"
#include "rules/rows/row_forms.h"

namespace halvren::rules {

using namespace fx;

namespace {

// N(...): everything but d is printed only when it moves the number.
const FxNumber kNumberDefaults{};
constexpr FieldSpec kNumberFields[] = {
    field("d", F::float32, U::required, offsetof(FxNumber, d)),
    ifChanged(field("adj", F::string, U::defaulted, offsetof(FxNumber, adj))),
    ifChanged(field("div", F::float32, U::defaulted, offsetof(FxNumber, div))),
    ifChanged(field("int", F::boolean, U::defaulted, offsetof(FxNumber, isInt))),
    ifChanged(field("trunc", F::boolean, U::defaulted, offsetof(FxNumber, trunc))),
    ifChanged(field("sum", F::list, U::defaulted, offsetof(FxNumber, sum), fxNumberCodec)),
};

// Must test every field except d. A field missed here would be dropped by writeNumber, which
// prints a plain number as d alone.
bool plain(const FxNumber& n) { return n.adj.empty() && n.sum.empty() && n.div == 1 && !n.isInt && !n.trunc; }

// A call is read as an N record and anything else as a bare number, so 3 gives d = 3 with the
// other fields at their defaults.
Result<FxNumber> readNumber(script::Arena& arena, const ExprNode& value, RowError& code) {
    FxNumber n;
    if (value.kind == script::ExprKind::call) {
        HV_TRY(readRecordBySpec(fxNumberKind, arena, value, &n, code));
        return n;
    }
    HV_TRY_ASSIGN(n.d, readRowFloat(value, code));
    return n;
}

void writeNumber(std::string& out, const FxNumber& n) {
    if (plain(n)) writeRowFloat(out, n.d);
    else (void)writeRowText(out, fxNumberKind, &n);
}

Result<FxVector> readVector(script::Arena& arena, const ExprNode& value, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<ExprNode*>* items, readFixedRowList(value, 3, code));
    FxVector v;
    // The order of the pointers ties list items 0, 1 and 2 to x, y and z; writeVector goes through
    // the same order.
    FxNumber* parts[3] = {&v.x, &v.y, &v.z};
    for (std::uint32_t i = 0; i < 3; ++i) {
        HV_TRY_ASSIGN(*parts[i], readNumber(arena, *(*items)[i], code));
    }
    return v;
}

void writeVector(std::string& out, const FxVector& v) {
    for (const FxNumber* n : {&v.x, &v.y, &v.z}) {
        // The first component is recognised by its address, not its value, so [0, 0, 0] still gets
        // one opening bracket and two commas.
        out += n == &v.x ? "[" : ", ";
        writeNumber(out, *n);
    }
    out += "]";
}

const FxAnchor kAnchorDefaults{};
constexpr FieldSpec kTowardFields[] = {
    field("r", U::required, offsetof(FxAnchor, r), fxNumberCodec),
    field("up", U::required, offsetof(FxAnchor, up), fxNumberCodec),
};
constexpr FieldSpec kSkyFields[] = {
    field("h", U::required, offsetof(FxAnchor, h), fxNumberCodec),
    field("dist", U::required, offsetof(FxAnchor, dist), fxNumberCodec),
};
constexpr FieldSpec kChainFields[] = {
    field("lift", F::float32, U::defaulted, offsetof(FxAnchor, lift)),
    field("n", F::count, U::defaulted, offsetof(FxAnchor, n)),
    field("delay", F::count, U::defaulted, offsetof(FxAnchor, delay)),
};
// The kind names repeat the tags in kAnchorForms on purpose: writeTagged prints a form without a
// value from its kind alone and never looks at the form's name.
constexpr RowKindSpec kTowardKind = kind("toward", kAnchorDefaults, kTowardFields);
constexpr RowKindSpec kSkyKind = kind("sky", kAnchorDefaults, kSkyFields);
constexpr RowKindSpec kChainKind = kind("chain", kAnchorDefaults, kChainFields);
// The single value of self, and below it that of target and each_hit, is positional, hence the
// empty field name. The lift member also serves chain, so what it belongs to depends on the
// anchor's kind.
constexpr FieldSpec kOffsetValue = field("", U::required, offsetof(FxAnchor, offset), fxVectorCodec);
constexpr FieldSpec kLiftValue = field("", F::float32, U::required, offsetof(FxAnchor, lift));

// By FxAnchorKind.
constexpr FxForm kAnchorForms[] = {
    {"self", nullptr, &kOffsetValue},  {"toward", &kTowardKind, nullptr}, {"target", nullptr, &kLiftValue},
    {"each_hit", nullptr, &kLiftValue}, {"sky", &kSkyKind, nullptr},      {"chain", &kChainKind, nullptr},
};

Result<FxAnchor> readAnchor(script::Arena& arena, const ExprNode& value, RowError& code) {
    FxAnchor a;
    HV_TRY_ASSIGN(std::size_t i, readTagged(kAnchorForms, std::size(kAnchorForms), arena, value, &a, code));
    // No field table covers the kind, so it comes from the index of the matched form: sky is entry
    // 4 and becomes kind 4. The form table and FxAnchorKind must therefore keep the same order,
    // which writeAnchor relies on as well when it indexes the table by kind.
    a.kind = static_cast<FxAnchorKind>(i);
    return a;
}

void writeAnchor(std::string& out, const FxAnchor& a) {
    writeTagged(out, kAnchorForms[static_cast<std::size_t>(a.kind)], &a);
}

const TunableColor kColorDefaults{};
constexpr FieldSpec kColorFields[] = {
    field("d", F::rgb, U::required, offsetof(TunableColor, red)),
    ifChanged(field("adj", F::string, U::defaulted, offsetof(TunableColor, adj))),
};

}  // namespace

// A namespace constexpr variable is normally local to its source file; the earlier extern
// declarations in the header are what let other files link to these.
constexpr FieldCodec fxNumberCodec = fieldCodec<FxNumber, readNumber, writeNumber>();
constexpr RowKindSpec fxNumberKind = kind("N", kNumberDefaults, kNumberFields);
constexpr FieldCodec fxVectorCodec = fieldCodec<FxVector, readVector, writeVector>();
constexpr FieldCodec fxAnchorCodec = fieldCodec<FxAnchor, readAnchor, writeAnchor>();
constexpr RowKindSpec tunableColorKind = kind("C", kColorDefaults, kColorFields);

const ExprNode* soleArgument(const ExprNode& call) {
    // Reads the call member without checking the kind, so the expression must already be known to
    // be a call; readTagged checks this before it gets here.
    if (call.ops.call->args.count != 1 || !call.ops.call->named.empty()) return nullptr;
    return call.ops.call->args[0];
}

Status readCallRecord(const RowKindSpec& spec, script::Arena& arena, const ExprNode& call, void* out, RowError& code) {
    if (const ExprNode* only = soleArgument(call)) return readRecordBySpec(spec, arena, *only, out, code);
    return spec.parseRow(arena, call, nullptr, out, code);
}

Result<std::size_t> readTagged(const FxForm* forms, std::size_t count, script::Arena& arena, const ExprNode& call,
                               void* record, RowError& code) {
    if (call.kind != script::ExprKind::call) return rowFail(code, RowError::expectedTag);
    for (std::size_t i = 0; i < count; ++i) {
        const FxForm& form = forms[i];
        if (!text::equalsNoCase(form.name, call.ops.call->name)) continue;
        // Without a value the fields are read. With one, a sole positional argument wins, even if
        // the form also has fields; other argument shapes fall through to the fields, or fail with
        // expectedTagValue when there are none.
        if (!form.value) {
            HV_TRY(readCallRecord(*form.fields, arena, call, record, code));
        } else if (const ExprNode* only = soleArgument(call)) {
            HV_TRY(readRowField(*form.value, arena, *only, record, code));
        } else {
            if (!form.fields) return rowFail(code, RowError::expectedTagValue);
            HV_TRY(form.fields->parseRow(arena, call, nullptr, record, code));
        }
        return i;
    }
    return rowFail(code, RowError::unknownKind);
}

void writeTagged(std::string& out, const FxForm& form, const void* record) {
    if (!form.value) {
        (void)writeRowText(out, *form.fields, record);
        return;
    }
    out += form.name;
    out += "(";
    writeRowField(out, *form.value, record);
    out += ")";
}

// Has no bare number path, unlike readNumber: the expression goes straight to the N record reader.
Result<FxNumber> parseFxNumber(const ExprNode& call, script::Arena& arena, RowError& code) {
    FxNumber n;
    HV_TRY(readRecordBySpec(fxNumberKind, arena, call, &n, code));
    return n;
}

Result<FxAnchor> parseFxAnchor(const ExprNode& value, script::Arena& arena, RowError& code) {
    return readAnchor(arena, value, code);
}

}  // namespace halvren::rules
