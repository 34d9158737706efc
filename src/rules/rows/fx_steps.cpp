/*
 * Turns lists of effect steps into FxStep records and back into text, and works out the numbers,
 * colours and counters in them that a tunable may supply. Field tables pair names with byte
 * offsets and defaults, and the same tables serve reading and writing. parseFxSteps goes through
 * the list codec to readStep, which picks a row of kStepForms by tag and fills the step's union;
 * writeFxSteps goes the opposite way through writeStep. The evaluators at the end work on finished
 * records and fall back to the record's own values when the lookup gives nothing usable.
 */
#include "rules/rows/fx_steps.h"

#include <cmath>
#include <limits>
#include <new>

#include "app/config/tuning.h"
#include "base/text.h"
#include "rules/rows/fx_forms.h"
#include "rules/rows/material_rows.h"
#include "rules/rows/row_forms.h"

namespace halvren::rules {

using namespace fx;

namespace {

// The numbers are the CodedEffect values written out again, so a change to that enum has to be
// repeated here. One of them is the whole record of a `code` step.
constexpr RowWord kCodedWords[] = {
    {"ion", 0},    {"blaster", 1},       {"current", 2},      {"cloud", 3},
    {"pain_god", 4}, {"stinger_flame", 5}, {"flamethrower", 6}, {"spin", 7},
};
constexpr RowWordTable kCodedTable{kCodedWords, 8};
constexpr RowWord kSiteWords[] = {{"muzzle", 0}, {"target", 1}};
constexpr RowWordTable kSiteTable{kSiteWords, 2};
// The values follow BeamKind, not the position in this array: `billboards` stands last yet maps to
// 0, which is also the default kind of BeamParams.
constexpr RowWord kBeamKindWords[] = {
    {"ion", 1}, {"laser", 2}, {"current", 3}, {"lightning", 4}, {"billboards", 0},
};
constexpr RowWordTable kBeamKindTable{kBeamKindWords, 5};

// --- forms of the steps' own -------------------------------------------------

Result<AttachRotation> readRotation(script::Arena&, const ExprNode& value, RowError& code) {
    // A rotation is a call whose name picks the form and whose single argument is a list of
    // exactly as many numbers as that form has: `zy([0.5, 1])` takes two, `xyz` three, `matrix`
    // nine. Anything but a call fails as expectedTag, and a name outside the three as unknownKind.
    if (value.kind != script::ExprKind::call) return rowFail(code, RowError::expectedTag);
    AttachRotation r;
    std::string_view tag = value.ops.call->name;
    if (text::equalsNoCase(tag, "zy")) r.form = AttachRotationForm::zy;
    else if (text::equalsNoCase(tag, "xyz")) r.form = AttachRotationForm::xyz;
    else if (text::equalsNoCase(tag, "matrix")) r.form = AttachRotationForm::matrix;
    else return rowFail(code, RowError::unknownKind);
    const ExprNode* only = soleArgument(value);
    if (!only) return rowFail(code, RowError::expectedTagValue);
    const std::uint32_t count = r.form == AttachRotationForm::zy ? 2 : r.form == AttachRotationForm::xyz ? 3 : 9;
    HV_TRY_ASSIGN(const script::Span<ExprNode*>* items, readFixedRowList(*only, count, code));
    // r starts as the identity matrix, so with `xyz([1, 2, 3])` this loop replaces v[0] to v[2]
    // and leaves the 1s at v[4] and v[8] for the next loop to clear.
    for (std::uint32_t i = 0; i < count; ++i) {
        HV_TRY_ASSIGN(r.v[i], readRowFloat(*(*items)[i], code));
    }
    // The slots a form leaves unused hold nothing of the default matrix.
    for (std::uint32_t i = count; i < 9; ++i) r.v[i] = 0;
    return r;
}

void writeRotation(std::string& out, const AttachRotation& r) {
    // These counts must agree with those in readRotation, or a written rotation would not read
    // back.
    const std::uint32_t count = r.form == AttachRotationForm::zy ? 2 : r.form == AttachRotationForm::xyz ? 3 : 9;
    out += r.form == AttachRotationForm::zy ? "zy([" : r.form == AttachRotationForm::xyz ? "xyz([" : "matrix([";
    for (std::uint32_t i = 0; i < count; ++i) {
        out += i ? ", " : "";
        writeRowFloat(out, r.v[i]);
    }
    out += "])";
}

using Jitter = std::array<std::int32_t, 3>;
// Jitter stands in for the plain `std::int32_t[3]` of RibbonLook, since a function cannot return a
// built-in array. The codec is applied at that member's offset, so it relies on the std::array
// having the same size and layout as the three integers.
Result<Jitter> readJitter(script::Arena&, const ExprNode& value, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<ExprNode*>* items, readFixedRowList(value, 3, code));
    Jitter jitter;
    for (std::uint32_t i = 0; i < 3; ++i) {
        HV_TRY_ASSIGN(jitter[i], readRowCount(*(*items)[i], code));
    }
    return jitter;
}

void writeJitter(std::string& out, const Jitter& jitter) {
    out += text::cat("[", jitter[0], ", ", jitter[1], ", ", jitter[2], "]");
}

constexpr FieldCodec kRotationCodec = fieldCodec<AttachRotation, readRotation, writeRotation>();
constexpr FieldCodec kJitterCodec = fieldCodec<Jitter, readJitter, writeJitter>();

// --- the steps' records --------------------------------------------------------

#define HV_AT(Row, member) offsetof(Row, member)

const BitmapParams kBitmapParamsDefaults{};
// Offsets tie each entry to its member, so the order here need not follow the struct. The form
// does have to fit the member's type: F::count goes with std::int32_t, F::float32 with float,
// F::string with std::string_view.
constexpr FieldSpec kBitmapParamsFields[] = {
    field("effect", F::string, U::required, HV_AT(BitmapParams, effect)),
    ifChanged(field("material", F::string, U::defaulted, HV_AT(BitmapParams, material))),
    field("pos", F::vec3, U::required, HV_AT(BitmapParams, pos)),
    field("size", F::float32, U::required, HV_AT(BitmapParams, size)),
    field("step", F::float32, U::required, HV_AT(BitmapParams, step)),
    field("acc", F::float32, U::defaulted, HV_AT(BitmapParams, acc)),
    field("alpha", F::float32, U::defaulted, HV_AT(BitmapParams, alpha)),
    field("rgb", F::vec3, U::defaulted, HV_AT(BitmapParams, rgb)),
    field("delay", F::count, U::defaulted, HV_AT(BitmapParams, delay)),
    field("flash_rate", F::float32, U::defaulted, HV_AT(BitmapParams, flashRate)),
    field("frames", F::count, U::defaulted, HV_AT(BitmapParams, frames)),
    field("flash_down", F::boolean, U::defaulted, HV_AT(BitmapParams, flashDown)),
};
constexpr RowKindSpec kBitmapParamsKind = kind("B", kBitmapParamsDefaults, kBitmapParamsFields);

const BitmapStep kBitmapDefaults{};
// The step has a size and an rgb of its own beside those inside `b`. Both are wrapped in `given`
// with the offset of a bool, so that a value the row supplied can be told from the default, which
// is 0 for the size and black for the colour.
constexpr FieldSpec kBitmapFields[] = {
    field("b", F::record, U::required, HV_AT(BitmapStep, b), kBitmapParamsKind),
    field("lift", F::float32, U::defaulted, HV_AT(BitmapStep, lift)),
    given(field("size", U::defaulted, HV_AT(BitmapStep, size), fxNumberCodec), HV_AT(BitmapStep, hasSize)),
    given(field("rgb", F::record, U::defaulted, HV_AT(BitmapStep, rgb), tunableColorKind), HV_AT(BitmapStep, hasRgb)),
    field("at", U::defaulted, HV_AT(BitmapStep, at), kSiteTable),
};

const AttachStep kAttachDefaults{};
constexpr FieldSpec kAttachFields[] = {
    ifChanged(field("effect", F::string, U::defaulted, HV_AT(AttachStep, effect))),
    field("link", F::string, U::required, HV_AT(AttachStep, link)),
    field("ticks", F::adjust, U::defaulted, HV_AT(AttachStep, ticks)),
    field("offset", F::vec3, U::defaulted, HV_AT(AttachStep, offset)),
    field("rot", U::defaulted, HV_AT(AttachStep, rotation), kRotationCodec),
    field("scale", F::float32, U::defaulted, HV_AT(AttachStep, scale)),
};

const BeamChainSlot kSlotDefaults{};
constexpr FieldSpec kSlotFields[] = {
    field("start", F::float32, U::defaulted, HV_AT(BeamChainSlot, start)),
    field("step", F::float32, U::defaulted, HV_AT(BeamChainSlot, step)),
    field("n", F::count, U::defaulted, HV_AT(BeamChainSlot, n)),
};
constexpr RowKindSpec kSlotKind = kind("C", kSlotDefaults, kSlotFields);

const BeamParams kBeamParamsDefaults{};
// `chains` fills a fixed array, and the 4 at the end of its entry repeats the array length in
// BeamParams. The two must change together, as a larger number here would allow records past the
// end of the array.
constexpr FieldSpec kBeamParamsFields[] = {
    field("kind", U::defaulted, HV_AT(BeamParams, kind), kBeamKindTable),
    field("effect", F::string, U::required, HV_AT(BeamParams, effect)),
    ifChanged(field("link", F::string, U::defaulted, HV_AT(BeamParams, link))),
    ifChanged(field("link2", F::string, U::defaulted, HV_AT(BeamParams, link2))),
    ifChanged(field("material", F::string, U::defaulted, HV_AT(BeamParams, material))),
    field("from", F::vec3, U::required, HV_AT(BeamParams, from)),
    field("to", F::vec3, U::required, HV_AT(BeamParams, to)),
    field("size", F::float32, U::required, HV_AT(BeamParams, size)),
    field("left", F::count, U::required, HV_AT(BeamParams, left)),
    field("div", F::count, U::defaulted, HV_AT(BeamParams, div)),
    field("ticks", F::count, U::defaulted, HV_AT(BeamParams, ticks)),
    field("delay", F::count, U::defaulted, HV_AT(BeamParams, delay)),
    field("dir", F::vec3, U::defaulted, HV_AT(BeamParams, dir)),
    field("turn", F::float32, U::defaulted, HV_AT(BeamParams, turn)),
    field("chains", F::records, U::defaulted, HV_AT(BeamParams, chains), kSlotKind, 4),
};
constexpr RowKindSpec kBeamParamsKind = kind("B", kBeamParamsDefaults, kBeamParamsFields);

const BeamChain kChainDefaults{};
// Unlike the slots inside the beam's parameters, a chain here needs all three fields, and its
// start is an FxNumber that a tunable can supply.
constexpr FieldSpec kChainFields[] = {
    field("start", U::required, HV_AT(BeamChain, start), fxNumberCodec),
    field("step", F::float32, U::required, HV_AT(BeamChain, step)),
    field("n", F::count, U::required, HV_AT(BeamChain, n)),
};
constexpr RowKindSpec kChainKind = kind("C", kChainDefaults, kChainFields);

const BeamStep kBeamDefaults{};
// The bools matter because the defaults are ordinary values: without hasFrom, an omitted `from`
// would look the same as a `self` anchor with no offset.
constexpr FieldSpec kBeamFields[] = {
    field("b", F::record, U::required, HV_AT(BeamStep, b), kBeamParamsKind),
    given(field("from", U::defaulted, HV_AT(BeamStep, from), fxAnchorCodec), HV_AT(BeamStep, hasFrom)),
    given(field("to", U::defaulted, HV_AT(BeamStep, to), fxAnchorCodec), HV_AT(BeamStep, hasTo)),
    field("chains", F::list, U::defaulted, HV_AT(BeamStep, chains), kChainKind),
    given(field("size", U::defaulted, HV_AT(BeamStep, size), fxNumberCodec), HV_AT(BeamStep, hasSize)),
    given(field("ticks", F::adjust, U::defaulted, HV_AT(BeamStep, ticks)), HV_AT(BeamStep, hasTicks)),
    field("lift", F::float32, U::defaulted, HV_AT(BeamStep, lift)),
    field("actor", F::boolean, U::defaulted, HV_AT(BeamStep, actor)),
};

const LightStep kLightDefaults{};
constexpr FieldSpec kLightFields[] = {
    field("at", U::required, HV_AT(LightStep, at), fxVectorCodec),
    field("rgb", F::record, U::defaulted, HV_AT(LightStep, rgb), tunableColorKind),
    given(field("toward", U::defaulted, HV_AT(LightStep, toward), fxAnchorCodec), HV_AT(LightStep, hasToward)),
    given(field("color", F::vec3, U::defaulted, HV_AT(LightStep, color)), HV_AT(LightStep, hasColor)),
    field("ahead", F::float32, U::defaulted, HV_AT(LightStep, ahead)),
    field("range", F::float32, U::required, HV_AT(LightStep, range)),
    field("ticks", F::count, U::required, HV_AT(LightStep, ticks)),
    field("range_as", F::boolean, U::defaulted, HV_AT(LightStep, rangeAs)),
};

// The look an emitter draws with when its look record names nothing.
constexpr EmitterLook emitterLookDefaults() {
    // These values differ from the initialisers of EmitterLook, which are zeros and no sprite. A
    // step without a look therefore holds zeros and `present` false, while an empty look record
    // yields the flame2 sprite with 15 frames. `present` is left alone here because the `look`
    // entry of kEmitterFields names it as its flag.
    EmitterLook look;
    look.sprite = "flame2";
    look.frames = 15;
    look.size = materialChannelOf(8);
    look.size.rate = 1.6F;
    look.size.max = 160;
    for (MaterialChannel& c : look.rgb) c = materialChannelOf(1);
    look.alpha = materialChannelOf(1);
    look.add = true;
    return look;
}
const EmitterLook kLookDefaults = emitterLookDefaults();
constexpr FieldSpec kLookFields[] = {
    field("sprite", F::string, U::defaulted, HV_AT(EmitterLook, sprite)),
    field("frames", F::count, U::defaulted, HV_AT(EmitterLook, frames)),
    field("size", U::defaulted, HV_AT(EmitterLook, size), materialChannelCodec),
    field("rgb", U::defaulted, HV_AT(EmitterLook, rgb), materialRgbCodec),
    field("alpha", U::defaulted, HV_AT(EmitterLook, alpha), materialChannelCodec),
    field("add", F::boolean, U::defaulted, HV_AT(EmitterLook, add)),
};
constexpr RowKindSpec kLookKind = kind("L", kLookDefaults, kLookFields);

const EmitterStep kEmitterDefaults{};
// The presence flag of `look` lives inside the nested record, hence the sum of two offsets where
// other entries name a member of the step itself.
constexpr FieldSpec kEmitterFields[] = {
    field("at", U::required, HV_AT(EmitterStep, at), fxAnchorCodec),
    field("aim", U::defaulted, HV_AT(EmitterStep, aim), fxAnchorCodec),
    field("ahead", U::defaulted, HV_AT(EmitterStep, ahead), fxNumberCodec),
    field("speed", U::defaulted, HV_AT(EmitterStep, speed), fxNumberCodec),
    field("timer", U::defaulted, HV_AT(EmitterStep, timer), fxNumberCodec),
    field("max", U::defaulted, HV_AT(EmitterStep, max), fxNumberCodec),
    field("life", U::defaulted, HV_AT(EmitterStep, life), fxNumberCodec),
    ifChanged(field("link", F::string, U::defaulted, HV_AT(EmitterStep, link))),
    ifChanged(field("link2", F::string, U::defaulted, HV_AT(EmitterStep, link2))),
    given(field("look", F::record, U::defaulted, HV_AT(EmitterStep, look), kLookKind),
          HV_AT(EmitterStep, look) + HV_AT(EmitterLook, present)),
    ifChanged(field("material", F::string, U::defaulted, HV_AT(EmitterStep, material))),
    field("rot", F::float32, U::defaulted, HV_AT(EmitterStep, rot)),
    field("delay", F::count, U::defaulted, HV_AT(EmitterStep, delay)),
    field("spread", F::float32, U::defaulted, HV_AT(EmitterStep, spread)),
    field("gravity", F::float32, U::defaulted, HV_AT(EmitterStep, gravity)),
    field("drag", F::float32, U::defaulted, HV_AT(EmitterStep, drag)),
    field("holds_attack", F::boolean, U::defaulted, HV_AT(EmitterStep, holdsAttack)),
};

const RibbonLook kRibbonLookDefaults{};
constexpr FieldSpec kRibbonLookFields[] = {
    field("effect", F::string, U::defaulted, HV_AT(RibbonLook, effect)),
    ifChanged(field("material", F::string, U::defaulted, HV_AT(RibbonLook, material))),
    field("step", F::float32, U::defaulted, HV_AT(RibbonLook, step)),
    field("max_points", F::count, U::defaulted, HV_AT(RibbonLook, maxPoints)),
    field("life", F::count, U::defaulted, HV_AT(RibbonLook, life)),
    field("jitter", U::defaulted, HV_AT(RibbonLook, jitter), kJitterCodec),
    field("width", F::float32, U::defaulted, HV_AT(RibbonLook, width)),
    field("taper_n", F::count, U::defaulted, HV_AT(RibbonLook, taperN)),
    field("taper", F::float32, U::defaulted, HV_AT(RibbonLook, taper)),
    field("uv_step", F::float32, U::defaulted, HV_AT(RibbonLook, uvStep)),
};
constexpr RowKindSpec kRibbonLookKind = kind("L", kRibbonLookDefaults, kRibbonLookFields);

const RibbonStep kRibbonDefaults{};
constexpr FieldSpec kRibbonFields[] = {
    field("from", U::required, HV_AT(RibbonStep, from), fxAnchorCodec),
    field("to", U::required, HV_AT(RibbonStep, to), fxAnchorCodec),
    field("look", F::record, U::defaulted, HV_AT(RibbonStep, look), kRibbonLookKind),
    field("delay", F::count, U::defaulted, HV_AT(RibbonStep, delay)),
};

const MeshParams kMeshParamsDefaults{};
constexpr FieldSpec kMeshParamsFields[] = {
    field("mesh", F::string, U::defaulted, HV_AT(MeshParams, mesh)),
    ifChanged(field("material", F::string, U::defaulted, HV_AT(MeshParams, material))),
    field("pos", F::vec3, U::defaulted, HV_AT(MeshParams, pos)),
    field("scale", F::float32, U::defaulted, HV_AT(MeshParams, scale)),
    field("spin", U::defaulted, HV_AT(MeshParams, spin), materialChannelCodec),
    field("alpha", U::defaulted, HV_AT(MeshParams, alpha), materialChannelCodec),
    field("left", F::count, U::defaulted, HV_AT(MeshParams, left)),
    field("delay", F::count, U::defaulted, HV_AT(MeshParams, delay)),
    field("ticks", F::count, U::defaulted, HV_AT(MeshParams, ticks)),
    field("done", F::boolean, U::defaulted, HV_AT(MeshParams, done)),
};
constexpr RowKindSpec kMeshParamsKind = kind("S", kMeshParamsDefaults, kMeshParamsFields);

const MeshStep kMeshDefaults{};
constexpr FieldSpec kMeshFields[] = {
    field("at", U::required, HV_AT(MeshStep, at), fxAnchorCodec),
    field("s", F::record, U::defaulted, HV_AT(MeshStep, s), kMeshParamsKind),
};

// The cloud's look is the run of its members from `effect` to `fading`,
// read as one record from the step's defaults.
constexpr std::size_t kCloudLookAt = HV_AT(CloudStep, effect);
// Must be an object with static lifetime, because kCloudLookKind keeps a pointer into the middle
// of it.
const CloudStep kCloudDefaults{};
// Offsets count from the start of the look, not of the step, so kCloudLookAt is taken off each
// one. The field `c` of kCloudFields places the record at kCloudLookAt, which brings every member
// back to its true place in CloudStep.
constexpr FieldSpec kCloudLookFields[] = {
    ifChanged(field("effect", F::string, U::defaulted, HV_AT(CloudStep, effect) - kCloudLookAt)),
    ifChanged(field("material", F::string, U::defaulted, HV_AT(CloudStep, material) - kCloudLookAt)),
    field("pos", F::vec3, U::defaulted, HV_AT(CloudStep, pos) - kCloudLookAt),
    field("size", F::float32, U::defaulted, HV_AT(CloudStep, size) - kCloudLookAt),
    field("fade_in", F::count, U::defaulted, HV_AT(CloudStep, fadeIn) - kCloudLookAt),
    field("fade_out", F::count, U::defaulted, HV_AT(CloudStep, fadeOut) - kCloudLookAt),
    field("ticks", F::count, U::defaulted, HV_AT(CloudStep, ticks) - kCloudLookAt),
    field("fading", F::count, U::defaulted, HV_AT(CloudStep, fading) - kCloudLookAt),
};
// Spelled out because no struct stands for the look, so there is no object to hand to `kind`. The
// size is the distance from `effect` to `randDraws`; a member put between them would count as part
// of the look. The spec is const where the others are constexpr, since reinterpret_cast is not
// allowed in a constant expression.
const RowKindSpec kCloudLookKind{"C",
                                 HV_AT(CloudStep, randDraws) - kCloudLookAt,
                                 alignof(std::string_view),
                                 reinterpret_cast<const unsigned char*>(&kCloudDefaults) + kCloudLookAt,
                                 kCloudLookFields,
                                 std::size(kCloudLookFields)};
constexpr FieldSpec kCloudFields[] = {
    field("at", U::required, HV_AT(CloudStep, at), fxAnchorCodec),
    field("rand_draws", F::count, U::defaulted, HV_AT(CloudStep, randDraws)),
    field("c", F::record, U::defaulted, kCloudLookAt, kCloudLookKind),
};

const SoundStep kSoundDefaults{};
constexpr FieldSpec kSoundFields[] = {
    field("name", F::string, U::required, HV_AT(SoundStep, name)),
    field("ticks", F::count, U::required, HV_AT(SoundStep, ticks)),
};

#undef HV_AT

constexpr RowKindSpec kAttachKind = kind("attach", kAttachDefaults, kAttachFields);
constexpr RowKindSpec kBitmapKind = kind("bitmap", kBitmapDefaults, kBitmapFields);
constexpr RowKindSpec kLightKind = kind("light", kLightDefaults, kLightFields);
constexpr RowKindSpec kBeamKind = kind("beam", kBeamDefaults, kBeamFields);
constexpr RowKindSpec kSoundKind = kind("sound", kSoundDefaults, kSoundFields);
constexpr RowKindSpec kEmitterKind = kind("emitter", kEmitterDefaults, kEmitterFields);
constexpr RowKindSpec kRibbonKind = kind("ribbon", kRibbonDefaults, kRibbonFields);
constexpr RowKindSpec kMeshKind = kind("mesh", kMeshDefaults, kMeshFields);
constexpr RowKindSpec kCloudKind = kind("cloud", kCloudDefaults, kCloudFields);

// The one positional value of the value steps, at the start of the record.
constexpr FieldSpec kNumberValue = field("", U::required, 0, fxNumberCodec);
// The offset 0 is the start of the union, so `shake` fills its AdjustValue and `code` its
// CodedEffect directly. Neither has a record form in the table below, whereas `explosion` carries
// both a record form and a positional value.
constexpr FieldSpec kAdjustValue = field("", F::adjust, U::required, 0);
constexpr FieldSpec kCodedValue = field("", U::required, 0, kCodedTable);

// By FxStepKind; every kind's record starts the union.
constexpr FxForm kStepForms[] = {
    {"attach", &kAttachKind, nullptr},   {"bitmap", &kBitmapKind, nullptr}, {"explosion", &fxNumberKind, &kNumberValue},
    {"light", &kLightKind, nullptr},     {"beam", &kBeamKind, nullptr},     {"sound", &kSoundKind, nullptr},
    {"shake", nullptr, &kAdjustValue},   {"emitter", &kEmitterKind, nullptr}, {"ribbon", &kRibbonKind, nullptr},
    {"mesh", &kMeshKind, nullptr},       {"cloud", &kCloudKind, nullptr},   {"code", nullptr, &kCodedValue},
};

// readTagged returns the row of kStepForms that matched, and that index is the FxStepKind. The
// address of `attach` serves for every tag, because all members of a union share one address. The
// kind is stored only once the read has succeeded; a failed read returns early and the step is
// dropped.
Result<FxStep> readStep(script::Arena& arena, const ExprNode& item, RowError& code) {
    FxStep step;
    HV_TRY_ASSIGN(std::size_t i, readTagged(kStepForms, std::size(kStepForms), arena, item, &step.attach, code));
    step.kind = static_cast<FxStepKind>(i);
    return step;
}

// `kind` has to be one of the twelve enumerators and name the union member in use, since it alone
// decides which table row interprets the bytes.
void writeStep(std::string& out, const FxStep& step) {
    writeTagged(out, kStepForms[static_cast<std::size_t>(step.kind)], &step.attach);
}

constexpr FieldCodec kStepCodec = fieldCodec<FxStep, readStep, writeStep>();
// There is no name and the offset is 0, because the record passed to readRowField and
// writeRowField is the list itself, not a struct containing it.
constexpr FieldSpec kStepsField = field("", F::list, U::required, 0, kStepCodec);

// Toward zero, saturating; NaN is 0.
std::int64_t truncToInt64(double v) {
    // The cast at the end is defined only for values that fit an int64, so NaN and both ends are
    // dealt with first. In between, 2.9 gives 2 and -2.9 gives -2.
    if (std::isnan(v)) return 0;
    // The literal has no exact double and becomes 2^63, one more than the largest int64. Hence
    // `>=`: 2^63 itself must saturate, while the next double below it, 2^63 - 1024, still fits.
    if (v >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

// Gives the size of one term: the tunable if it is an integer or a real, otherwise the fallback,
// which also covers a colour, an unknown name and a null lookup. Results below 1 become 0, so a
// real 0.9 and an integer -3 both give 0, and a term's sign comes from `negated` alone.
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

constexpr FieldCodec fxStepCodec = kStepCodec;

const RowWordTable& codedEffectWords() { return kCodedTable; }

// HV_TRY returns on failure before `steps` does, so a caller gets a complete list or an error, not
// part of a list.
Result<FxStepList> parseFxSteps(const ExprNode& value, script::Arena& arena, RowError& code) {
    FxStepList steps;
    HV_TRY(readRowField(kStepsField, arena, value, &steps, code));
    return steps;
}

void writeFxSteps(std::string& out, const FxStepList& steps) { writeRowField(out, kStepsField, &steps); }

// Has the signature of FxTunableLookup, which is why the table arrives untyped. An unknown name
// returns the default FxTunable, of kind none, and the evaluators then keep their own value.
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

// The order is fixed: tunable or `d`, division, truncation, then the sum. With d 7, div 2, trunc
// set and one term of 1.5, the value goes 7, 3.5, 3, 4.5. Terms are added after truncation and so
// keep their fractions.
float fxNumberValue(const FxNumber& number, FxTunableLookup lookup, const void* context) {
    double v = number.d;
    if (!number.adj.empty()) {
        FxTunable t = lookup ? lookup(number.adj, context) : FxTunable{};
        if (!number.isInt) {
            if (t.kind == FxTunable::Kind::integer) v = static_cast<double>(t.integer);
            else if (t.kind == FxTunable::Kind::real) v = t.real;
        } else {
            // In integer mode the fallback is truncated too, so d 2.7 with an unknown tunable
            // gives 2. Without a tunable name this branch is not reached and 2.7 stays as it is.
            std::int64_t i = truncToInt64(v);
            // A real that is not finite or lies beyond the limit gives 0 here, not the saturated
            // end that truncToInt64 has for large values. The limit 9.2e18 sits just under 2^63,
            // about 9.223e18.
            if (t.kind == FxTunable::Kind::integer) i = t.integer;
            else if (t.kind == FxTunable::Kind::real) i = std::isfinite(t.real) && std::fabs(t.real) < 9.2e18 ? truncToInt64(t.real) : 0;
            // Back to double before the division, so integer mode does not mean integer division:
            // 5 with div 2 is 2.5 unless trunc is set.
            v = static_cast<double>(i);
        }
    }
    if (number.div != 0) v /= number.div;  // a zero divisor leaves the number undivided
    if (number.trunc && std::isfinite(v)) v = std::trunc(v);
    float out = static_cast<float>(v);
    // A term is a full FxNumber worked out by the same rules, with its own tunable, divisor and
    // nested sum. The recursion ends at an empty sum.
    for (const FxNumber& term : number.sum) out += fxNumberValue(term, lookup, context);
    return out;
}

RowRgb tunableColorValue(const TunableColor& color, FxTunableLookup lookup, const void* context) {
    // Only a tunable of kind colour replaces the record's colour; a number under that name is
    // ignored. The three components come from one source and are not mixed.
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
        // Capping a term at the int32 maximum keeps the terms from overflowing the 64-bit total. n
        // is not negative here, so negating it is always defined.
        if (n > std::numeric_limits<std::int32_t>::max()) n = std::numeric_limits<std::int32_t>::max();
        total += term->negated ? -n : n;
    }
    // Only the final total is held to the range, not the running one, so the order of the terms
    // does not matter: 2 minus 5 plus 10 gives 7, while 2 minus 5 alone gives 0.
    if (total < 1) return 0;
    return total > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                             : static_cast<std::int32_t>(total);
}

}  // namespace halvren::rules
