/*
 * Finds the entry of a typed word by lowering its case and searching only the map entries of the
 * same length. The map and its start table describe the same order, so they must be changed
 * together.
 */
#include "console/commands/command_map.h"

#include <array>

#include "base/text.h"

namespace halvren::console {

namespace {
using C = ConsoleCommand;
constexpr CommandGroup R = CommandGroup::runner;
constexpr CommandGroup B = CommandGroup::battle;
constexpr CommandGroup H = CommandGroup::hero;
constexpr CommandGroup W = CommandGroup::world;
}  // namespace

// Entries must stay grouped by word length, shortest first; the order inside a length is free.
const CommandEntry kCommandMap[kConsoleCommandCount] = {
    // 3 bytes
    {"put", C::put, B}, {"exp", C::exp, H}, {"win", C::win, B}, {"map", C::map, W},
    {"aim", C::aim, B}, {"get", C::get, W}, {"set", C::set, W}, {"gas", C::gas, B},
    // 4 bytes
    {"help", C::help, R}, {"plan", C::plan, B}, {"give", C::give, H}, {"heal", C::heal, H},
    {"ammo", C::ammo, H}, {"lose", C::lose, B}, {"wait", C::wait, W}, {"push", C::push, B},
    {"tile", C::tile, B}, {"skip", C::skip, W}, {"auto", C::autoplay, B}, {"call", C::call, W},
    {"hero", C::hero, H}, {"pick", C::pick, H}, {"fire", C::fire, B},
    // 5 bytes
    {"clear", C::clear, R}, {"close", C::close, R}, {"spawn", C::spawn, B}, {"level", C::level, W},
    {"hitfx", C::hitfx, B}, {"morph", C::morph, W}, {"scene", C::scene, W}, {"click", C::click, W},
    {"items", C::items, H}, {"equip", C::equip, H}, {"state", C::state, B}, {"where", C::where, W},
    // 6 bytes
    {"popups", C::popups, B}, {"launch", C::launch, B}, {"attack", C::attack, B}, {"skills", C::skills, H},
    {"defend", C::defend, B},
    // 7 bytes
    {"godmode", C::godmode, H}, {"levelup", C::levelup, H}, {"fxstate", C::fxstate, W},
    {"explode", C::explode, B}, {"targets", C::targets, B}, {"endturn", C::endturn, B},
    // 8 bytes
    {"fighters", C::fighters, B}, {"medicine", C::medicine, B}, {"whereami", C::whereami, W},
    // 9 bytes
    {"skipscene", C::skipscene, W}, {"playscene", C::playscene, W},
    // 10 bytes
    {"immunities", C::immunities, W},
};

// Running totals of the groups above: 8 words of 3 bytes, then 15 of 4 bytes, so the 5-byte words
// start at 23. Adding a word raises every later number by one.
const std::uint8_t kCommandLengthStart[9] = {0, 8, 23, 35, 40, 46, 49, 51, 52};

std::optional<CommandEntry> lookupCommand(std::string_view word) {
    // Guards both the 10-byte buffer and the index into the start table.
    if (word.size() < 3 || word.size() > 10) return std::nullopt;
    std::array<char, 10> lowered{};
    for (std::size_t i = 0; i < word.size(); ++i) lowered[i] = text::lowerAscii(word[i]);
    const std::string_view key(lowered.data(), word.size());
    // A word of 4 bytes gives 1 and searches entries 8 to 22; one of 10 bytes gives 7, whose end
    // is the table's last number.
    const std::size_t length = word.size() - 3;
    for (std::size_t i = kCommandLengthStart[length]; i < kCommandLengthStart[length + 1]; ++i) {
        if (kCommandMap[i].word == key) return kCommandMap[i];
    }
    return std::nullopt;
}

}  // namespace halvren::console
