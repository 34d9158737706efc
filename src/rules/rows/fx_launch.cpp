/*
 * Describes the launch record and its projectile as field tables, from which the generic row code
 * reads and prints them. The tables nest: a launch holds a projectile, which may hold a ball, and
 * a list of set entries, each pairing a projectile field with a number. The projectile table
 * doubles as the name list for set entries, so its order must match ProjectileField. parseFxLaunch
 * and writeFxLaunch both go through fxLaunchKind, which keeps the two directions in step.
 */
#include "rules/rows/fx_launch.h"

#include <cstddef>

#include "rules/rows/fx_forms.h"
#include "rules/rows/row_forms.h"
#include "rules/script_source.h"

namespace halvren::rules {

using namespace fx;

namespace {

// The numbers are the values of LaunchLook, and those in the next table of LaunchCode. They are
// stored as one byte straight into the enum member, so a changed enumerator needs the same change
// here. The count given to each table must match its number of words.
constexpr RowWord kLookWords[] = {{"plain", 0}, {"ball", 1}};
constexpr RowWordTable kLookTable{kLookWords, 2};
constexpr RowWord kCodeWords[] = {{"none", 0}, {"ball", 1}, {"orbital", 2}};
constexpr RowWordTable kCodeTable{kCodeWords, 3};

Result<std::uint8_t> readByte(script::Arena&, const ExprNode& value, RowError& code) {
    HV_TRY_ASSIGN(std::int32_t n, readRowInt(value, code));
    // Checked before the cast, which would otherwise wrap silently: 300 would be stored as 44.
    if (n < 0 || n > 255) return rowFail(code, RowError::outOfRange);
    return static_cast<std::uint8_t>(n);
}
// std::to_string promotes the byte to an integer and gives its digits; appending the byte itself
// would add a single character with that code.
void writeByte(std::string& out, const std::uint8_t& n) { out += std::to_string(n); }

// Takes a list of two strings, first then second. The pair holds views, so the text behind them
// must outlive it.
Result<FxLinkPair> readLinks(script::Arena&, const ExprNode& value, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<ExprNode*>* items, readFixedRowList(value, 2, code));
    FxLinkPair pair;
    HV_TRY_ASSIGN(pair.first, readRowString(*(*items)[0], code));
    HV_TRY_ASSIGN(pair.second, readRowString(*(*items)[1], code));
    return pair;
}
void writeLinks(std::string& out, const FxLinkPair& links) {
    out += "[";
    (void)writeQuotedText(out, links.first);
    out += ", ";
    (void)writeQuotedText(out, links.second);
    out += "]";
}
// Compares the characters, so equal names kept in different storage count as the same pair.
// Comparing the bytes of the two structs would compare pointers instead, and hold_links, which is
// skipped at its default, would be printed needlessly.
bool sameLinks(const FxLinkPair& a, const FxLinkPair& b) { return a.first == b.first && a.second == b.second; }

constexpr FieldCodec kByteCodec = fieldCodec<std::uint8_t, readByte, writeByte>();
constexpr FieldCodec kLinksCodec = fieldCodec<FxLinkPair, readLinks, writeLinks, sameLinks>();

#define HV_AT(Row, member) offsetof(Row, member)

const FxBall kBallDefaults{};
// None of these fields is marked to be skipped at its default, unlike the scalar fields of the
// projectile below.
constexpr FieldSpec kBallFields[] = {
    field("a", F::float32, U::defaulted, HV_AT(FxBall, a)),   field("da", F::float32, U::defaulted, HV_AT(FxBall, da)),
    field("b", F::float32, U::defaulted, HV_AT(FxBall, b)),   field("db", F::float32, U::defaulted, HV_AT(FxBall, db)),
    field("f1", F::count, U::defaulted, HV_AT(FxBall, f1)), field("f2", F::count, U::defaulted, HV_AT(FxBall, f2)),
};
constexpr RowKindSpec kBallKind = kind("Ball", kBallDefaults, kBallFields);

// The projectile's fields by ProjectileField; where one starts, pos,
// start and target, must be given, every other is printed when it differs
// from the projectile's defaults (or, for a flagged one, when given).
constexpr FieldSpec scalar(std::string_view name, FieldReader reader, std::size_t offset) {
    return ifChanged(field(name, reader, U::defaulted, offset));
}
const FxProjectile kPrDefaults{};
// Entry i describes ProjectileField number i: trail_period is entry 34 here and enumerator 34
// there. projectileFieldName and readSetField convert between the two by index alone, so a swapped
// pair would make set entries change the wrong member. An entry too many fails to compile, but one
// too few leaves an empty spec at the end without an error. The has flags get no entry of their
// own; given attaches them to their field and replaces the defaulted use passed in with optional.
constexpr FieldSpec kPrFields[projectileFieldCount] = {
    scalar("id", F::count, HV_AT(FxProjectile, id)),
    field("pos", F::vec3, U::required, HV_AT(FxProjectile, pos)),
    field("start", F::vec3, U::required, HV_AT(FxProjectile, start)),
    field("target", F::vec3, U::required, HV_AT(FxProjectile, target)),
    scalar("dir", F::vec3, HV_AT(FxProjectile, dir)),
    scalar("speed", F::float32, HV_AT(FxProjectile, speed)),
    scalar("max_speed", F::float32, HV_AT(FxProjectile, maxSpeed)),
    scalar("accel", F::float32, HV_AT(FxProjectile, accel)),
    scalar("accel_delay", F::count, HV_AT(FxProjectile, accelDelay)),
    given(field("angle", F::float32, U::defaulted, HV_AT(FxProjectile, angle)), HV_AT(FxProjectile, hasAngle)),
    given(field("ball_ms", F::float32, U::defaulted, HV_AT(FxProjectile, ballMs)), HV_AT(FxProjectile, hasBallMs)),
    scalar("arc", F::boolean, HV_AT(FxProjectile, arc)),
    scalar("floor", F::float32, HV_AT(FxProjectile, floor)),
    scalar("light_range", F::float32, HV_AT(FxProjectile, lightRange)),
    scalar("light_rgb", F::vec3, HV_AT(FxProjectile, lightRgb)),
    scalar("t", F::float32, HV_AT(FxProjectile, t)),
    scalar("flight", F::float32, HV_AT(FxProjectile, flight)),
    scalar("vh", F::float32, HV_AT(FxProjectile, vh)),
    scalar("vz", F::float32, HV_AT(FxProjectile, vz)),
    scalar("speed_scale", F::float32, HV_AT(FxProjectile, speedScale)),
    scalar("ticks", F::count, HV_AT(FxProjectile, ticks)),
    scalar("mesh", F::string, HV_AT(FxProjectile, mesh)),
    scalar("mesh_scale", F::float32, HV_AT(FxProjectile, meshScale)),
    scalar("spin", F::float32, HV_AT(FxProjectile, spin)),
    scalar("roll", F::float32, HV_AT(FxProjectile, roll)),
    scalar("effect", F::string, HV_AT(FxProjectile, effect)),
    scalar("size", F::float32, HV_AT(FxProjectile, size)),
    scalar("flame", F::boolean, HV_AT(FxProjectile, flame)),
    scalar("trail", F::string, HV_AT(FxProjectile, trail)),
    ifChanged(field("trail_len", U::defaulted, HV_AT(FxProjectile, trailLen), kByteCodec)),
    scalar("trail_size", F::float32, HV_AT(FxProjectile, trailSize)),
    scalar("trail_size_fade", F::float32, HV_AT(FxProjectile, trailSizeFade)),
    scalar("trail_fade", F::float32, HV_AT(FxProjectile, trailFade)),
    scalar("trail_disp", F::float32, HV_AT(FxProjectile, trailDisp)),
    scalar("trail_period", F::count, HV_AT(FxProjectile, trailPeriod)),
    scalar("trail_rgb", F::vec3, HV_AT(FxProjectile, trailRgb)),
    scalar("trail_back", F::float32, HV_AT(FxProjectile, trailBack)),
    scalar("trail_as", F::float32, HV_AT(FxProjectile, trailAs)),
    scalar("rocket", F::boolean, HV_AT(FxProjectile, rocket)),
    scalar("bullet", F::boolean, HV_AT(FxProjectile, bullet)),
    scalar("hold", F::count, HV_AT(FxProjectile, hold)),
    scalar("grow", F::float32, HV_AT(FxProjectile, grow)),
    scalar("k", F::float32, HV_AT(FxProjectile, k)),
    given(field("ball", F::record, U::defaulted, HV_AT(FxProjectile, ball), kBallKind), HV_AT(FxProjectile, hasBall)),
    field("owner", F::int32, U::note, HV_AT(FxProjectile, owner)),
    ifChanged(field("hold_links", U::defaulted, HV_AT(FxProjectile, holdLinks), kLinksCodec)),
    scalar("charge", F::boolean, HV_AT(FxProjectile, charge)),
    scalar("lying", F::boolean, HV_AT(FxProjectile, lying)),
    scalar("done", F::boolean, HV_AT(FxProjectile, done)),
};
constexpr RowKindSpec kPrKind = kind("Pr", kPrDefaults, kPrFields);

// The fields a `set` entry may give a number: the scalar ones. Texts,
// vectors, the ball, the owner and the link pair would be overwritten with
// a number by whoever applies the entry.
bool settable(const FieldSpec& f) {
    // trail_len is read through a custom codec, so its reader does not mark it as a number and it
    // is recognised by the codec's address instead. The link pair also has a custom codec and
    // stays excluded. A new numeric field with another reader must be added here before set
    // entries can name it.
    return f.use != U::note &&
           (f.reader == F::count || f.reader == F::float32 || f.reader == F::boolean || f.codec == &kByteCodec);
}

// A projectile field by its exact name.
Result<ProjectileField> readSetField(script::Arena&, const ExprNode& value, RowError& code) {
    HV_TRY_ASSIGN(std::string_view name, readWordText(value, code));
    // The comparison is case-sensitive, unlike that of tags in readTagged. The name speed gives
    // field 5, while mesh exists but is not settable and so fails with unknownName, just like a
    // misspelt name.
    for (std::size_t i = 0; i < projectileFieldCount; ++i)
        if (kPrFields[i].name == name && settable(kPrFields[i])) return static_cast<ProjectileField>(i);
    return rowFail(code, RowError::unknownName);
}
// Prints the name from the same table readSetField searches, so a settable field reads back as the
// same number.
void writeSetField(std::string& out, const ProjectileField& field) { out += projectileFieldName(field); }
constexpr FieldCodec kSetFieldCodec = fieldCodec<ProjectileField, readSetField, writeSetField>();

const FxSetEntry kSetDefaults{};
// Both parts are required, so an entry cannot fall back to the default field, id, by leaving out
// the name. The value may be a full N record, not just a plain number.
constexpr FieldSpec kSetFields[] = {
    field("f", U::required, HV_AT(FxSetEntry, field), kSetFieldCodec),
    field("v", U::required, HV_AT(FxSetEntry, value), fxNumberCodec),
};
constexpr RowKindSpec kSetKind = kind("S", kSetDefaults, kSetFields);

const FxLaunch kLaunchDefaults{};
// Only pr is required. Fields wrapped in given carry a flag, so a start of [0, 0, 0] that the row
// wrote differs from no start at all. The code field is left out when it is none, so a launch that
// went through expandLaunch prints the fields its code stood for and not the code. grow_from has
// neither a flag nor the skip mark, so it is not left out for being at its default.
constexpr FieldSpec kLaunchFields[] = {
    field("pr", F::record, U::required, HV_AT(FxLaunch, pr), kPrKind),
    given(field("start", U::defaulted, HV_AT(FxLaunch, start), fxVectorCodec), HV_AT(FxLaunch, hasStart)),
    given(field("start2", U::defaulted, HV_AT(FxLaunch, start2), fxVectorCodec), HV_AT(FxLaunch, hasStart2)),
    ifChanged(field("set", F::list, U::defaulted, HV_AT(FxLaunch, set), kSetKind)),
    given(field("trail_rgb", F::record, U::defaulted, HV_AT(FxLaunch, trailRgb), tunableColorKind),
          HV_AT(FxLaunch, hasTrailRgb)),
    given(field("start_at", U::defaulted, HV_AT(FxLaunch, startAt), fxAnchorCodec), HV_AT(FxLaunch, hasStartAt)),
    given(field("hold", U::defaulted, HV_AT(FxLaunch, hold), kLinksCodec), HV_AT(FxLaunch, hasHold)),
    given(field("grow", U::defaulted, HV_AT(FxLaunch, grow), fxNumberCodec), HV_AT(FxLaunch, hasGrow)),
    field("grow_from", F::float32, U::defaulted, HV_AT(FxLaunch, growFrom)),
    ifChanged(field("rocket_trail", F::boolean, U::defaulted, HV_AT(FxLaunch, rocketTrail))),
    ifChanged(field("look", U::defaulted, HV_AT(FxLaunch, look), kLookTable)),
    ifChanged(field("code", U::defaulted, HV_AT(FxLaunch, code), kCodeTable)),
};

#undef HV_AT

}  // namespace

constexpr RowKindSpec fxLaunchKind = kind("Launch", kLaunchDefaults, kLaunchFields);

std::string_view projectileFieldName(ProjectileField field) {
    const auto i = static_cast<std::size_t>(field);
    // A number past the last field gives an empty name and not a read beyond the table.
    return i < projectileFieldCount ? kPrFields[i].name : std::string_view{};
}

Result<FxLaunch> parseFxLaunch(script::Arena& arena, const ExprNode& value, RowError& code) {
    // Starts from the member defaults, the same ones kLaunchDefaults holds for printing, so a
    // field skipped by the writer comes back with its value.
    FxLaunch launch;
    HV_TRY(readRecordBySpec(fxLaunchKind, arena, value, &launch, code));
    return launch;
}

void writeFxLaunch(std::string& out, const FxLaunch& launch) { (void)writeRowText(out, fxLaunchKind, &launch); }

}  // namespace halvren::rules
