/*
 * Describes four kinds of rows as data: music for fixed moments, music by district, video
 * placement and stock animations. Each kind has a defaults row, a field table that maps script
 * names to member offsets, and a spec that joins the two with size and alignment. The last lines
 * attach the built-in rows to the specs. The one function with logic compares the keys of two
 * district rows.
 */
#include "rules/rows/music_rows.h"

#include <cstddef>

#include "rules/rows/row_forms.h"
#include "rules/rows/row_kind.h"

namespace halvren::rules {

namespace {

using F = FieldReader;
using U = FieldUse;

constexpr ExeMusicRow kExeMusicDefaults{};
// The first two tracks must be given; the others may be left out, and the defaults row holds an
// empty text for them. The table's length is repeated by hand in the spec below.
const FieldSpec kExeMusicFields[] = {
    {"level_up", F::string, U::required, false, offsetof(ExeMusicRow, levelUp)},
    {"battle_enter", F::string, U::required, false, offsetof(ExeMusicRow, battleEnter)},
    {"victory", F::string, U::defaulted, false, offsetof(ExeMusicRow, victory)},
    {"game_over", F::string, U::defaulted, false, offsetof(ExeMusicRow, gameOver)},
    {"statistics", F::string, U::defaulted, false, offsetof(ExeMusicRow, statistics)},
    {"battle", F::string, U::defaulted, false, offsetof(ExeMusicRow, battle)},
    {"boss", F::string, U::defaulted, false, offsetof(ExeMusicRow, boss)},
    {"enemy_suffix", F::string, U::defaulted, false, offsetof(ExeMusicRow, enemySuffix)},
};
constexpr RowKindSpec kExeMusicSpec{"ExeMusic",      sizeof(ExeMusicRow), alignof(ExeMusicRow), &kExeMusicDefaults,
                                kExeMusicFields, 8};

constexpr DistrictMusicRow kDistrictMusicDefaults{};
// The two fields flagged true are the ones districtMusicKeyEqual compares, so a change to one
// should be matched in the other.
const FieldSpec kDistrictMusicFields[] = {
    {"prefix", F::exactString, U::defaulted, true, offsetof(DistrictMusicRow, prefix)},
    {"level", F::exactString, U::defaulted, true, offsetof(DistrictMusicRow, level)},
    {"track", F::string, U::required, false, offsetof(DistrictMusicRow, track)},
};
constexpr RowKindSpec kDistrictMusicSpec{"DistrictMusic",      sizeof(DistrictMusicRow), alignof(DistrictMusicRow),
                                     &kDistrictMusicDefaults, kDistrictMusicFields, 3};

constexpr ExeVideoRow kExeVideoDefaults{};
// The script name double is a C++ keyword, so the member it fills is called doubled.
const FieldSpec kExeVideoFields[] = {
    {"name", F::exactString, U::required, true, offsetof(ExeVideoRow, name)},
    {"x", F::int32, U::required, false, offsetof(ExeVideoRow, x)},
    {"y", F::int32, U::required, false, offsetof(ExeVideoRow, y)},
    {"double", F::boolean, U::required, false, offsetof(ExeVideoRow, doubled)},
    {"caption", F::boolean, U::defaulted, false, offsetof(ExeVideoRow, caption)},
};
constexpr RowKindSpec kExeVideoSpec{"ExeVideo",      sizeof(ExeVideoRow), alignof(ExeVideoRow), &kExeVideoDefaults,
                                kExeVideoFields, 5};

constexpr ExeAnimsRow kExeAnimsDefaults{};
const FieldSpec kExeAnimsFields[] = {
    {"fight_look", F::string, U::defaulted, false, offsetof(ExeAnimsRow, fightLook)},
    {"fight_look_two_handed", F::string, U::defaulted, false, offsetof(ExeAnimsRow, fightLookTwoHanded)},
    {"hide_back", F::string, U::defaulted, false, offsetof(ExeAnimsRow, hideBack)},
};
constexpr RowKindSpec kExeAnimsSpec{"ExeAnims",      sizeof(ExeAnimsRow), alignof(ExeAnimsRow), &kExeAnimsDefaults,
                                kExeAnimsFields, 3};

// Filled by position from eight members of one type, so the order must follow ExeMusicRow. The
// sixth text, for battle, holds two words in one string, and nothing here splits it.
constexpr ExeMusicRow kBuiltinExeMusic{"upgradeparameters", "screenoff4",    "victory", "gameover",
                                       "statistics",        "battle battle2", "battle3", "_enemy"};
constexpr DistrictMusicRow kBuiltinDistrictMusic[] = {{"03_museum_", "", "03_museum"}, {"01_port_", "", "01_port"}};
// The values are name, x, y, doubled and caption. The second entry uses videoCentreX, a marker of
// -1000, in place of a real x.
constexpr ExeVideoRow kBuiltinExeVideos[] = {
    {"introkon.avi", 0, 60, true, true},         {"logo1.avi", videoCentreX, 0, false, false},
    {"quorvane.avi", 0, 67, false, false},       {"brelkin.avi", 0, 80, false, false},
    {"logo.avi", 80, 100, false, false},         {"presents.avi", 160, 160, false, false},
    {"intro.avi", 0, 60, true, false},
};
constexpr ExeAnimsRow kBuiltinExeAnims{"fightlook", "g_fightlook", "hide_back"};

}  // namespace

// The track is left out, so two rows with the same prefix and level but different tracks count as
// equal. An empty level equals just another empty level and isn't a wildcard.
bool districtMusicKeyEqual(const DistrictMusicRow& a, const DistrictMusicRow& b) {
    return a.prefix == b.prefix && a.level == b.level;
}

// A single row and an array both go through builtinList, so adding rows to an array needs no
// change here.
constexpr RowKindSpec exeMusicKind = withBuiltins(kExeMusicSpec, builtinList<kBuiltinExeMusic>),
                      districtMusicKind = withBuiltins(kDistrictMusicSpec, builtinList<kBuiltinDistrictMusic>),
                      exeVideoKind = withBuiltins(kExeVideoSpec, builtinList<kBuiltinExeVideos>),
                      exeAnimsKind = withBuiltins(kExeAnimsSpec, builtinList<kBuiltinExeAnims>);

}  // namespace halvren::rules
