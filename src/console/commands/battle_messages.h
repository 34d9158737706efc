#pragma once

// The lines the battle commands write, byte for byte. Each writer appends
// one whole line (or, where it says so, a piece of one) to the output text
// and answers OutOfMemory when the text cannot grow; what it appended
// before stays.

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/text.h"
#include "battle/state/battle_state.h"

namespace halvren::console {

// Appends the parts as text::cat joins them.
template <class... Parts>
Status writeParts(std::string& out, const Parts&... parts) {
    try {
        (text::appendPart(out, parts), ...);
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    return {};
}

// "none", "walk", "attack", "settle", "push"; "?" past push.
std::string_view actionWord(battle::state::BattleActionKind action);

// A float in fixed notation with that many decimals (0: no point), to the
// nearest; "(float)" for one that is not finite or needs more than 24
// characters.
std::string fixedFloat(float value, int decimals);

// Shared with the hero and world groups.
Status writeUsageLine(std::string& out, std::string_view syntax);       // "usage: <syntax>"
Status writeNameTextLine(std::string& out, std::string_view a, std::string_view b);  // "<a>: <b>"
Status writeCannotCreateLine(std::string& out, std::string_view what);  // "cannot create <what>"

// A line without a value ("pushing", "aim on" ...).
Status writeLine(std::string& out, std::string_view line);

Status writeDefendLine(std::string& out, std::string_view name);
Status writeNoSuchHeroLine(std::string& out);
Status writeClickTileLine(std::string& out, std::int32_t x, std::int32_t y);
Status writeExplodesLine(std::string& out, std::string_view name);
Status writeNotExplosiveLine(std::string& out);
Status writeNoObjectLine(std::string& out);
Status writeNotAFighterLine(std::string& out);
Status writeCannotSpawnLine(std::string& out, std::string_view file, std::int32_t x, std::int32_t y);
Status writeMovedToLine(std::string& out, std::string_view name, std::int32_t x, std::int32_t y);
Status writePutLine(std::string& out, std::string_view name, std::int32_t x, std::int32_t y, std::string_view outcome);
Status writeTileStateLine(std::string& out, std::string_view word, std::int32_t x, std::int32_t y, std::uint8_t turns);
Status writeAttacksWithLine(std::string& out, std::string_view hero, std::string_view weapon);
Status writeCannotAttackLine(std::string& out);
Status writeNoTargetLine(std::string& out, std::string_view word);
Status writeNoHeroLine(std::string& out);
Status writeHitFxLine(std::string& out, std::int32_t weapon);
Status writeProjectileLine(std::string& out, std::uint32_t n);
Status writeNoSelectedHeroLine(std::string& out);
Status writeCannotUseLine(std::string& out, battle::state::BattleActionKind busy, battle::state::BattlePhase phase);
Status writeHpChangeLine(std::string& out, std::string_view item, std::string_view hero, std::int32_t before,
                         std::int32_t after);
struct MedicineLine {
    std::string_view item, hero;
    std::int32_t before = 0, after = 0, rage = 0, sleep = 0, gas = 0;
    bool acted = false;
};
Status writeMedicineLine(std::string& out, const MedicineLine& line);
// The pieces of a plan's line, without a newline.
Status writePlanHead(std::string& out, std::string_view fighter, std::int32_t score, std::string_view weapon);
Status writePlanAim(std::string& out, std::int32_t x, std::int32_t y, std::uint64_t step);
Status writePathWord(std::string& out);
Status writeNewline(std::string& out);
// "<first>_<second>", no newline.
Status writeJoinedName(std::string& out, std::string_view first, std::string_view second);

}  // namespace halvren::console
