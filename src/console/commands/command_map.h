#pragma once

// The console's 52 command words and the group that answers each.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace halvren::script::runtime {
struct ScriptObject;
}

namespace halvren::console {

// The player's battle input, which the event handler and the console share:
// the item held for use (or none) and whether the next battle click aims.
struct BattleClickState {
    script::runtime::ScriptObject*& heldItem;
    std::uint8_t& aimMode;
};

enum class ConsoleCommand : std::uint8_t {
    help = 0,
    clear = 1,
    close = 2,
    fighters = 3,
    put = 4,
    spawn = 5,
    plan = 6,
    medicine = 7,
    give = 8,
    godmode = 9,
    levelup = 10,
    exp = 11,
    popups = 12,
    heal = 13,
    ammo = 14,
    win = 15,
    lose = 16,
    map = 17,
    whereami = 18,
    level = 19,
    launch = 20,
    hitfx = 21,
    morph = 22,
    fxstate = 23,
    explode = 24,
    wait = 25,
    push = 26,
    targets = 27,
    tile = 28,
    skipscene = 29,
    skip = 30,
    aim = 31,
    attack = 32,
    endturn = 33,
    autoplay = 34,  // the word "auto"
    skills = 35,
    call = 36,
    scene = 37,
    playscene = 38,
    click = 39,
    hero = 40,
    defend = 41,
    get = 42,
    set = 43,
    items = 44,
    equip = 45,
    pick = 46,
    state = 47,
    fire = 48,
    gas = 49,
    where = 50,
    immunities = 51,
};

inline constexpr std::size_t kConsoleCommandCount = 52;

// Who answers a command: the runner itself, or one of the three groups.
enum class CommandGroup : std::uint8_t { runner, battle, hero, world };

struct CommandEntry {
    std::string_view word;  // lower case
    ConsoleCommand command;
    CommandGroup group;
};

// The map ordered by word length, and the first entry of each length from 3
// to 10 bytes (entry 8 of `kCommandLengthStart` is the map's end).
extern const CommandEntry kCommandMap[kConsoleCommandCount];
extern const std::uint8_t kCommandLengthStart[9];

// The command of a word of 3 to 10 bytes, ASCII case-insensitively; none for
// any other word.
std::optional<CommandEntry> lookupCommand(std::string_view word);

}  // namespace halvren::console
