/*
 * Defines the records an effect step can hold, the number, anchor and colour forms inside them,
 * and the functions that parse, write and evaluate them. Parsing fills an FxStep, whose kind says
 * which union member is live. Values a tunable may supply stay unresolved in the record until an
 * evaluator is called with a lookup function and its context. Member initialisers double as the
 * defaults for fields a row leaves out, except in a given EmitterLook, so editing one changes how
 * existing rows read.
 */
#pragma once

// Effect step lists of the fighter and weapon effect rows, the number,
// vector and anchor forms they share, and the steps read here.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "rules/rows/material_rows.h"
#include "rules/rows/row_call.h"

namespace halvren::rules {

// A number that a tunable may supply.
struct FxNumber {
    // Name of the tunable; when empty, `d` is the number. Otherwise `d` is the fallback for a
    // lookup that finds no integer or real.
    std::string_view adj;
    script::Span<FxNumber> sum;
    float d = 0;
    float div = 1;
    // Has an effect only together with `adj`, whereas `trunc` also acts on a plain number.
    bool isInt = false;  // `int`
    bool trunc = false;
};

constexpr FxNumber fxNumberOf(float d) {
    FxNumber n;
    n.d = d;
    return n;
}

struct FxVector {
    FxNumber x;
    FxNumber y;
    FxNumber z;
};

enum class FxAnchorKind : std::uint8_t { self = 0, toward = 1, target = 2, eachHit = 3, sky = 4, chain = 5 };

// One flat record for all kinds, with no union. EmitterStep fills it by position, so inserting a
// member before `lift` would shift its values.
struct FxAnchor {
    FxAnchorKind kind = FxAnchorKind::self;
    FxVector offset;     // self
    FxNumber r;          // toward
    FxNumber up;         // toward
    FxNumber h;          // sky
    FxNumber dist;       // sky
    float lift = 0;      // target, each_hit, chain
    std::int32_t n = 0;  // chain
    std::int32_t delay = 0;
};

enum class CodedEffect : std::uint8_t {
    ion = 0, blaster = 1, current = 2, cloud = 3, painGod = 4, stingerFlame = 5, flamethrower = 6, spin = 7,
};

// A colour a tunable may replace at the point of use.
struct TunableColor {
    // When empty, the components below are the colour. They also serve when the tunable is missing
    // or is not a colour.
    std::string_view adj;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

struct SoundStep {
    std::string_view name;
    std::int32_t ticks = 0;
};

struct LightStep {
    FxVector at;
    TunableColor rgb{"shot_light_color", 255, 128, 64};
    FxAnchor toward;
    bool hasToward = false;
    RowVec3 color;
    bool hasColor = false;
    float ahead = 0;
    float range = 0;
    std::int32_t ticks = 0;
    bool rangeAs = false;
};

// Member order matters: `effect` to `fading` are read and written as one nested record whose size
// is measured up to `randDraws`. Keep them together with `randDraws` right behind, and put new
// members of the step itself outside that run.
struct CloudStep {
    FxAnchor at;
    std::string_view effect;
    std::string_view material;
    RowVec3 pos;
    float size = 780;
    std::int32_t fadeIn = 15;
    std::int32_t fadeOut = 30;
    std::int32_t ticks = 0;
    std::int32_t fading = 0;
    std::int32_t randDraws = 0;
};

// The channel of a look that was not given: every number zero.
inline constexpr MaterialChannel kZeroChannel{0, 0, 0, 0, 0, 0, 0, false};

enum class BitmapSite : std::uint8_t { muzzle = 0, target = 1 };

struct BitmapParams {
    std::string_view effect;
    std::string_view material;
    RowVec3 pos;
    float size = 0;
    float step = 0;
    float acc = 0;
    float alpha = 1;
    RowVec3 rgb{1, 1, 1};
    std::int32_t delay = 0;
    float flashRate = 0;
    std::int32_t frames = 20;
    bool flashDown = false;
};

struct BitmapStep {
    BitmapParams b;
    FxNumber size;
    bool hasSize = false;
    TunableColor rgb;
    bool hasRgb = false;
    float lift = 0;
    BitmapSite at = BitmapSite::target;
};

enum class AttachRotationForm : std::uint8_t { matrix = 0, xyz = 1, zy = 2 };

// The form tells how many entries of `v` count, from the front: nine for matrix, three for xyz,
// two for zy.
struct AttachRotation {
    float v[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    AttachRotationForm form = AttachRotationForm::matrix;
};

struct AttachStep {
    std::string_view effect;
    std::string_view link;
    AdjustValue ticks{{}, {}, 5};
    RowVec3 offset;
    AttachRotation rotation;
    float scale = 0.5F;
};

enum class BeamKind : std::uint8_t { billboards = 0, ion = 1, laser = 2, current = 3, lightning = 4 };

struct BeamChainSlot {
    float start = 0;
    float step = 0;
    std::int32_t n = 0;
};

struct BeamParams {
    std::string_view effect;
    std::string_view link;
    std::string_view link2;
    std::string_view material;
    RowVec3 from;
    RowVec3 to;
    float size = 0;
    std::int32_t left = 0;
    std::int32_t div = 2;
    std::int32_t ticks = 0;
    BeamChainSlot chains[4];
    std::int32_t delay = 0;
    RowVec3 dir{1, 0, 0};
    float turn = 0;
    BeamKind kind = BeamKind::billboards;
};

struct BeamChain {
    FxNumber start;
    float step = 0;
    std::int32_t n = 0;
};

struct BeamStep {
    BeamParams b;
    FxAnchor from;
    bool hasFrom = false;
    FxAnchor to;
    bool hasTo = false;
    // Its length is set by the row, unlike the four fixed slots in `b`.
    script::Span<BeamChain> chains;
    FxNumber size;
    bool hasSize = false;
    AdjustValue ticks;
    bool hasTicks = false;
    float lift = 0;
    bool actor = false;
};

// The zeros stand for a look the row did not give; `present` tells that case from a look whose
// numbers happen to be zero.
struct EmitterLook {
    std::string_view sprite;
    std::int32_t frames = 0;
    MaterialChannel size = kZeroChannel;
    MaterialChannel rgb[3] = {kZeroChannel, kZeroChannel, kZeroChannel};
    MaterialChannel alpha = kZeroChannel;
    bool add = false;
    bool present = false;
};

struct EmitterStep {
    FxAnchor at;
    // The 164 is `lift`; the five empty braces before it pass over offset, r, up, h and dist.
    FxAnchor aim{FxAnchorKind::target, {}, {}, {}, {}, {}, 164};
    FxNumber ahead;
    FxNumber speed = fxNumberOf(35);
    FxNumber timer = fxNumberOf(90);
    FxNumber max = fxNumberOf(74);
    FxNumber life = fxNumberOf(16);
    std::string_view link;
    std::string_view link2;
    EmitterLook look;
    std::string_view material;
    float rot = 0;
    std::int32_t delay = 0;
    float spread = 0;
    float gravity = 0;
    float drag = 0;
    bool holdsAttack = false;
};

struct RibbonLook {
    std::string_view effect = "blaster";
    std::string_view material;
    float step = 60;
    std::int32_t maxPoints = 100;
    std::int32_t life = 120;
    std::int32_t jitter[3] = {10, 4, 4};
    float width = 80;
    std::int32_t taperN = 6;
    float taper = 0.15F;
    float uvStep = 0.08F;
};

struct RibbonStep {
    FxAnchor from;
    FxAnchor to;
    RibbonLook look;
    std::int32_t delay = 0;
};

// The wrap is two pi as a float, a full turn in radians. Members not set here keep
// MaterialChannel's own initial values, which need not be those of kZeroChannel.
constexpr MaterialChannel meshSpinChannel() {
    MaterialChannel c;
    c.rate = 0.05F;
    c.wrap = 6.2831855F;
    return c;
}

constexpr MaterialChannel meshAlphaChannel() {
    MaterialChannel c;
    c.rate = 0.2F;
    c.max = 1;
    c.flipAt = 60;
    c.hasKillBelow = true;
    return c;
}

struct MeshParams {
    std::string_view mesh = "beam";
    std::string_view material;
    RowVec3 pos;
    float scale = 8;
    MaterialChannel spin = meshSpinChannel();
    MaterialChannel alpha = meshAlphaChannel();
    std::int32_t left = 200;
    std::int32_t delay = 0;
    std::int32_t ticks = 0;
    bool done = false;
};

struct MeshStep {
    FxAnchor at;
    MeshParams s;
};

// Each value is an index into kStepForms, in reading as in writing. A new kind needs its row at
// the same position there and a member in the union of FxStep.
enum class FxStepKind : std::uint8_t {
    attach = 0, bitmap = 1, explosion = 2, light = 3, beam = 4, sound = 5,
    shake = 6, emitter = 7, ribbon = 8, mesh = 9, cloud = 10, code = 11,
};

// One step: its kind and that kind's record.
struct FxStep {
    FxStepKind kind = FxStepKind::code;
    // The members must stay trivially copyable and destructible: FxStep is returned by value, and
    // a member such as std::string would delete its copy operations and destructor.
    union {
        AttachStep attach;
        BitmapStep bitmap;
        FxNumber explosion;
        LightStep light;
        BeamStep beam;
        SoundStep sound;
        AdjustValue shake;
        EmitterStep emitter;
        RibbonStep ribbon;
        MeshStep mesh;
        CloudStep cloud;
        CodedEffect code;
    };
    // Has to be written out, because members with default initialisers would leave an implicit
    // default constructor deleted. It sets the member that the initial `kind` names, so a new step
    // is consistent.
    FxStep() : code(CodedEffect::ion) {}
};

using FxStepList = script::Span<FxStep>;

Result<FxStepList> parseFxSteps(const ExprNode& value, script::Arena& arena, RowError& code);
Result<FxNumber> parseFxNumber(const ExprNode& call, script::Arena& arena, RowError& code);
Result<FxAnchor> parseFxAnchor(const ExprNode& value, script::Arena& arena, RowError& code);
// "[step, ...]", in the form parseFxSteps reads back.
void writeFxSteps(std::string& out, const FxStepList& steps);

// What the tuning table holds under a name, as the evaluators need it.
struct FxTunable {
    // The kind decides which members carry a value: `integer`, `real` or the three colour bytes.
    // With `none`, none of them do.
    enum class Kind : std::uint8_t { none, integer, real, colour } kind = Kind::none;
    std::int64_t integer = 0;
    double real = 0;
    std::uint8_t red = 0, green = 0, blue = 0;
};
using FxTunableLookup = FxTunable (*)(std::string_view name, const void* context);

// A lookup over an config::TuningTable given as the context (null: the
// program-wide table).
FxTunable tuningTableTunable(std::string_view name, const void* table);

// The play-time value of a number; a null lookup finds no tunable.
float fxNumberValue(const FxNumber& number, FxTunableLookup lookup, const void* context);
// The colour at its point of use.
RowRgb tunableColorValue(const TunableColor& color, FxTunableLookup lookup, const void* context);
// The shake counter a shake step sets.
std::int32_t shakeCounter(const AdjustValue& value, FxTunableLookup lookup, const void* context);

}  // namespace halvren::rules
