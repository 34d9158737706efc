/*
 * Keeps the wording of the battle commands' answers in one place, as small writers that append to
 * `out` through writeParts and return its Status. Most of them write a finished line. The plan
 * pieces and writeJoinedName add no newline, so their caller joins them and ends the line where
 * one is wanted. actionWord and fixedFloat turn values into text for these writers and for the
 * listings.
 */
#include "console/commands/battle_messages.h"

#include <array>
#include <charconv>
#include <cmath>

namespace halvren::console {

using battle::state::BattleActionKind;
using battle::state::BattlePhase;

// The enum's number is the index, so the words must stay in the order of the enum's values. A
// number past the table, such as 5, gives "?" instead of reading beyond it.
std::string_view actionWord(BattleActionKind action) {
    static constexpr std::string_view kWords[] = {"none", "walk", "attack", "settle", "push"};
    const auto index = static_cast<std::size_t>(action);
    return index < std::size(kWords) ? kWords[index] : "?";
}

// Fixed notation whatever the locale: 1.5 with two decimals gives "1.50", and 12.4 with none gives
// "12".
std::string fixedFloat(float value, int decimals) {
    std::array<char, 24> buffer{};
    // Infinity and NaN get the same placeholder as a number that does not fit.
    if (!std::isfinite(value)) return "(float)";
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    // The buffer holds 24 characters. A value like 1e30 needs 31 digits in fixed notation, so
    // to_chars reports an error and the placeholder is used.
    if (written.ec != std::errc()) return "(float)";
    // to_chars writes no terminating zero, so the end must come from written.ptr.
    return std::string(buffer.data(), written.ptr);
}

// With an empty syntax, as battleSyntax gives for a command it does not know, only "usage: " is
// left on the line.
Status writeUsageLine(std::string& out, std::string_view syntax) { return writeParts(out, "usage: ", syntax, "\n"); }
Status writeNameTextLine(std::string& out, std::string_view a, std::string_view b) { return writeParts(out, a, ": ", b, "\n"); }
Status writeCannotCreateLine(std::string& out, std::string_view what) { return writeParts(out, "cannot create ", what, "\n"); }
// Adds the newline itself, so the text passed in must not end with one.
Status writeLine(std::string& out, std::string_view line) { return writeParts(out, line, "\n"); }

Status writeDefendLine(std::string& out, std::string_view name) { return writeParts(out, "defend ", name, "\n"); }
Status writeNoSuchHeroLine(std::string& out) { return writeLine(out, "no such hero"); }
Status writeClickTileLine(std::string& out, std::int32_t x, std::int32_t y) {
    return writeParts(out, "click tile ", x, ",", y, "\n");
}
// The newline sits inside the literal here, so the line is complete without a further part.
Status writeExplodesLine(std::string& out, std::string_view name) { return writeParts(out, name, " explodes\n"); }
Status writeNotExplosiveLine(std::string& out) { return writeLine(out, "not explosive"); }
Status writeNoObjectLine(std::string& out) { return writeLine(out, "no object"); }
Status writeNotAFighterLine(std::string& out) { return writeLine(out, "not a fighter"); }
Status writeCannotSpawnLine(std::string& out, std::string_view file, std::int32_t x, std::int32_t y) {
    return writeParts(out, "cannot spawn ", file, " at ", x, ",", y, "\n");
}
Status writeMovedToLine(std::string& out, std::string_view name, std::int32_t x, std::int32_t y) {
    return writeParts(out, name, " -> ", x, ",", y, "\n");
}
// Same arrow form as writeMovedToLine with the outcome after a colon, as in "Rat -> 4,5:
// occupied".
Status writePutLine(std::string& out, std::string_view name, std::int32_t x, std::int32_t y, std::string_view outcome) {
    return writeParts(out, name, " -> ", x, ",", y, ": ", outcome, "\n");
}
Status writeTileStateLine(std::string& out, std::string_view word, std::int32_t x, std::int32_t y, std::uint8_t turns) {
    // std::uint8_t is normally a character type; the cast makes 3 come out as a number and not as
    // a character.
    return writeParts(out, word, " at ", x, ",", y, " for ", static_cast<unsigned>(turns), "\n");
}
Status writeAttacksWithLine(std::string& out, std::string_view hero, std::string_view weapon) {
    return writeParts(out, hero, " attacks with ", weapon, "\n");
}
Status writeCannotAttackLine(std::string& out) { return writeLine(out, "cannot attack"); }
Status writeNoTargetLine(std::string& out, std::string_view word) { return writeParts(out, "no target ", word, "\n"); }
Status writeNoHeroLine(std::string& out) { return writeLine(out, "no hero"); }
Status writeHitFxLine(std::string& out, std::int32_t weapon) { return writeParts(out, "hit fx ", weapon, "\n"); }
Status writeProjectileLine(std::string& out, std::uint32_t n) { return writeParts(out, "projectile ", n, "\n"); }
Status writeNoSelectedHeroLine(std::string& out) { return writeLine(out, "no selected hero"); }
Status writeCannotUseLine(std::string& out, BattleActionKind busy, BattlePhase phase) {
    // The action and the phase are both shown, as in "cannot use (walk, ...)", since either can
    // explain the refusal.
    return writeParts(out, "cannot use (", actionWord(busy), ", ", battle::state::phaseWord(phase), ")\n");
}
// The caller must read `before` ahead of the change, because this only prints the two numbers: "hp
// 10 -> 25".
Status writeHpChangeLine(std::string& out, std::string_view item, std::string_view hero, std::int32_t before,
                         std::int32_t after) {
    return writeParts(out, item, " -> ", hero, ": hp ", before, " -> ", after, "\n");
}
Status writeMedicineLine(std::string& out, const MedicineLine& line) {
    return writeParts(out, line.item, " -> ", line.hero, ": hp ", line.before, " -> ", line.after, ", rage ", line.rage,
                      ", sleep ", line.sleep, ", gas ", line.gas, ", acted ", line.acted, "\n");
}
// Leaves the line open. writePlanAim may follow, then writePathWord, the steps and writeNewline.
Status writePlanHead(std::string& out, std::string_view fighter, std::int32_t score, std::string_view weapon) {
    return writeParts(out, fighter, ": score ", score, ", weapon ", weapon);
}
Status writePlanAim(std::string& out, std::int32_t x, std::int32_t y, std::uint64_t step) {
    // Starts with a space because it continues straight after the weapon's name.
    return writeParts(out, " at ", x, ",", y, " from step ", step);
}
// No space after the word: each step brings its own in front, so a plan without steps ends in ",
// path".
Status writePathWord(std::string& out) { return writeParts(out, ", path"); }
Status writeNewline(std::string& out) { return writeParts(out, "\n"); }
// Builds a name, not a line: "a" and "b" append "a_b". Text already in `out` stays in front of it,
// so a bare name needs an empty string.
Status writeJoinedName(std::string& out, std::string_view first, std::string_view second) {
    return writeParts(out, first, "_", second);
}

}  // namespace halvren::console
