#pragma once

// Effect step lists of the fighter and weapon effect rows, the number,
// vector and anchor forms they share, and the steps read here.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "rules/rows/row_call.h"

namespace halvren::rules {

// A number that a tunable may supply.
struct FxNumber {
    std::string_view adj;
    script::Span<FxNumber> sum;
    float d = 0;
    float div = 1;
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
const RowWordTable& codedEffectWords();

// A colour a tunable may replace at the point of use.
struct TunableColor {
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

enum class FxStepKind : std::uint8_t {
    attach = 0, bitmap = 1, explosion = 2, light = 3, beam = 4, sound = 5,
    shake = 6, emitter = 7, ribbon = 8, mesh = 9, cloud = 10, code = 11,
};

// One step: its kind and that kind's record. Kinds whose record this layer
// does not read yet keep the record literal they were written with.
struct FxStep {
    FxStepKind kind = FxStepKind::code;
    union {
        FxNumber explosion;
        AdjustValue shake;
        CodedEffect code;
        SoundStep sound;
        LightStep light;
        CloudStep cloud;
        const ExprNode* record;
    };
    FxStep() : code(CodedEffect::ion) {}
};

using FxStepList = script::Span<FxStep>;

Result<FxStepList> parseFxSteps(const ExprNode& value, script::Arena& arena, RowError& code);
Result<FxNumber> parseFxNumber(const ExprNode& call, script::Arena& arena, RowError& code);
// A call read by parseFxNumber, anything else a plain number.
Result<FxNumber> readFxNumberForm(const ExprNode& value, script::Arena& arena, RowError& code);
Result<FxVector> parseFxVector(const ExprNode& value, script::Arena& arena, RowError& code);
Result<FxAnchor> parseFxAnchor(const ExprNode& value, script::Arena& arena, RowError& code);
Result<TunableColor> parseTunableColor(const ExprNode& value, RowError& code);
Result<SoundStep> parseSoundStep(const ExprNode& call, RowError& code);
Result<LightStep> parseLightStep(const ExprNode& call, script::Arena& arena, RowError& code);
Result<CloudStep> parseCloudStep(const ExprNode& call, script::Arena& arena, RowError& code);

// What the tuning table holds under a name, as the evaluators need it.
struct FxTunable {
    enum class Kind : std::uint8_t { none, integer, real, colour } kind = Kind::none;
    std::int64_t integer = 0;
    double real = 0;
    std::uint8_t red = 0, green = 0, blue = 0;
};
using FxTunableLookup = FxTunable (*)(std::string_view name, const void* context);

// A lookup over an app::TuningTable given as the context (null: the
// program-wide table).
FxTunable tuningTableTunable(std::string_view name, const void* table);

// The play-time value of a number; a null lookup finds no tunable.
float fxNumberValue(const FxNumber& number, FxTunableLookup lookup, const void* context);
// The colour at its point of use.
RowRgb tunableColorValue(const TunableColor& color, FxTunableLookup lookup, const void* context);
// The shake counter a shake step sets.
std::int32_t shakeCounter(const AdjustValue& value, FxTunableLookup lookup, const void* context);

}  // namespace halvren::rules
