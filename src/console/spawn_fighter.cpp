/*
 * Puts a new fighter on a tile of the running battle, from a class path, a packaged block or the
 * bare name of a script snippet. The spawn checks the tile, settles class and name, creates the
 * object, runs its script functions, arms it, sets its side, and only then stands it on the grid
 * and enlists it. A request that cannot be met answers a null object, while failed calls such as
 * an allocation come back as errors. Scripts run between the steps and may change the world, so
 * names are copied first and the battle is looked up again afterwards. A fighter that cannot be
 * placed or enlisted is disabled, not removed.
 */
#include "console/spawn_fighter.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "battle/controls/tile_placement.h"
#include "battle/state/battle_state.h"
#include "classic/class_loading.h"
#include "console/commands/battle_messages.h"
#include "core/abilities/ability_components.h"
#include "core/blocks/block_lookup.h"
#include "core/item_queries.h"
#include "data/archive/safe_path.h"
#include "script/runtime/item_places.h"
#include "script/runtime/trait_calls.h"
#include "script/symbols.h"
#include "world/interact/object_vars.h"
#include "world/objects/block_objects.h"
#include "world/objects/enlistment.h"
#include "world/objects/object_startup.h"
#include "world/objects/world_objects.h"

namespace halvren::console {

namespace {

using battle::state::BattleState;
using script::ScriptValue;
using script::runtime::ScriptClass;
using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;
using script::runtime::VarSlot;
using world::state::World;

// Limits only names that uniqueName has numbered; a free name is taken at its full length.
constexpr std::size_t kFighterNameBytes = 64;
constexpr std::size_t kWeaponNameBytes = 96;
constexpr std::size_t kKindredWeapons = 8;
constexpr std::int32_t kPlaceInHand = script::runtime::kHandPlace;
constexpr std::int32_t kPlaceCarried = 10;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The last path component, trailing separators ignored.
std::string_view baseOf(std::string_view path) {
    while (!path.empty() && isSeparator(path.back())) path.remove_suffix(1);
    const std::size_t cut = path.find_last_of("/\\");
    // The result is a view into the same storage as `path`, which withoutExtension relies on when
    // it subtracts the two pointers.
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// From the base's last dot; none without a dot or with only a leading one.
std::string_view extensionOf(std::string_view path) {
    const std::string_view base = baseOf(path);
    const std::size_t dot = base.rfind('.');
    // A name such as ".ftr" is all base and has no extension.
    if (dot == std::string_view::npos || dot == 0) return {};
    return base.substr(dot);
}

// The path without its extension, directories kept.
std::string_view withoutExtension(std::string_view path) {
    const std::string_view extension = extensionOf(path);
    if (extension.empty()) return path;
    // The base ends where the trailing separators begin.
    const std::size_t end = static_cast<std::size_t>(baseOf(path).data() - path.data()) + baseOf(path).size();
    // For "chars/orc.ftr/" the base ends at 13, and taking off the 4 bytes of ".ftr" leaves
    // "chars/orc".
    return path.substr(0, end - extension.size());
}

bool hasControlByte(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // char may be signed, and then bytes from 0x80 up would compare as negative and count as
        // control bytes.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// `lowered` must already be in lower case. Null means either that no such symbol exists or that
// the object lacks the variable.
VarSlot* variable(ScriptObject& object, std::string_view lowered) {
    const auto id = script::lookupSymbol(lowered);
    return id ? script::runtime::findObjectVariable(object, *id) : nullptr;
}

// An object counts as a fighter when it has a `walk_range` variable, whatever its class or kind.
// The cache is shared by all calls.
bool isFighter(ScriptObject& object) {
    static script::runtime::VarNameCache walkRange;
    return script::runtime::cachedObjectVariable(object, walkRange, "walk_range") != nullptr;
}

// An object without an engine record counts as enabled.
bool disabled(const ScriptObject& object) { return object.engine != nullptr && object.engine->disabled != 0; }

std::string_view classNameOf(ScriptRuntime& runtime, ScriptObject& object) {
    return object.cls != nullptr ? script::runtime::objectClassName(runtime, object.cls) : std::string_view();
}

// The text of the `owner` variable, or the name of the object it refers to.
std::string_view ownerName(ScriptObject& object) {
    // Both forms occur because the variable can hold a name or a reference. The view belongs to
    // the variable or the object, so it must be used before either changes.
    const VarSlot* owner = script::runtime::ownerSlot(object);
    if (owner == nullptr) return {};
    if (owner->value.kind == script::ValueKind::string) return owner->value.payload.s;
    if (ScriptObject* held = script::runtime::objectOfValue(owner->value)) return held->name;
    return {};
}

// The battle object alone is not enough: `inBattle` must be set as well. A pointer from here
// should not be kept across a script call.
BattleState* spawnRunningBattle(World& world) { return world.inBattle ? world.battle.get() : nullptr; }

// The grid test comes first so that the other two look up only tiles inside it. The 64-bit
// coordinates let a caller add a footprint without overflow.
bool tileFree(const BattleState& battle, std::int64_t x, std::int64_t y) {
    return battle::tileInGrid(battle.grid, x, y) && !battle::tileBlocked(battle.grid, x, y) &&
           battle::state::occupantAt(battle.grid, x, y) == battle::state::kFreeTile;
}

// name, then name_2, name_3 ... until no object has it; none when a numbered
// name does not fit its 64 bytes.
std::optional<std::string> uniqueName(ScriptRuntime& runtime, std::string_view name) {
    if (script::runtime::objectByName(runtime, name) == nullptr) return std::string(name);
    for (std::uint64_t n = 2;; ++n) {
        std::string numbered = text::cat(name, "_", n);
        // This also ends the loop, since the number keeps growing longer. A taken name of 63 bytes
        // fails at once, as "_2" makes it 65, while one of 62 just fits.
        if (numbered.size() > kFighterNameBytes) return std::nullopt;
        if (script::runtime::objectByName(runtime, numbered) == nullptr) return numbered;
    }
}

// fighter + "_" + word, none past 96 bytes or when an object has it.
Result<std::optional<std::string>> freeWeaponName(ScriptRuntime& runtime, std::string_view fighter, std::string_view word) {
    // "orc_2" and "axe" give "orc_2_axe". Unlike a fighter's name, a taken weapon name is not
    // numbered; the callers skip that weapon.
    if (fighter.size() + 1 + word.size() > kWeaponNameBytes) return std::optional<std::string>();
    std::string joined;
    HV_TRY(writeJoinedName(joined, fighter, word));
    if (script::runtime::objectByName(runtime, joined) != nullptr) return std::optional<std::string>();
    return std::optional<std::string>(std::move(joined));
}

Status callFunction(ScriptRuntime& runtime, ScriptObject& object, std::string_view name) {
    HV_TRY(script::runtime::callObjectFunction(runtime, object, name, nullptr, 0));
    return {};
}

// The class of a path, or none with the warning "spawn <path>: <error>".
Result<ScriptClass*> loadOrWarn(ScriptRuntime& runtime, std::string_view path) {
    auto cls = classic::loadClass(runtime, path);
    if (cls) return *cls;
    // Running out of memory must stop the spawn, so it is passed on and not reduced to a warning.
    if (cls.error() == Error::OutOfMemory) return Error::OutOfMemory;
    logWarningf("spawn ", path, ": ", errorName(cls.error()));
    return static_cast<ScriptClass*>(nullptr);
}

std::vector<std::string> weaponWords(ScriptObject& fighter) {
    std::vector<std::string> words;
    const VarSlot* weapons = variable(fighter, "weapons");
    if (weapons == nullptr || weapons->value.kind != script::ValueKind::string) return words;
    const std::string_view list = weapons->value.payload.s;
    std::size_t at = 0;
    while (at < list.size()) {
        // The min turns npos into the list's length, so the last word needs no separator after it.
        const std::size_t end = std::min(list.find_first_of(" \t,;", at), list.size());
        // Separators in a row give no empty words: in "axe, bow" the comma ends "axe" at 3, the
        // blank at 4 is an empty run, and "bow" starts at 5.
        if (end > at) words.emplace_back(list.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// Step 7: the weapons the fighter's `weapons` list names; answers how many were made.
Result<std::size_t> makeListedWeapons(World& world, ScriptObject& fighter, bool fromClass) {
    ScriptRuntime& runtime = *world.runtime;
    // Copies: the calls below run scripts, which may change the list and the name.
    const std::string fighterName(fighter.name);
    std::vector<std::string> words;
    HV_TRY(withMemoryBoundary([&]() -> Status {
        words = weaponWords(fighter);
        return {};
    }));
    std::size_t made = 0;
    for (const std::string& word : words) {
        // Only the object's name drops the extension; the class is loaded by the word as listed.
        // "axe.wpn" for "orc_2" makes "orc_2_axe".
        HV_TRY_ASSIGN(const std::optional<std::string> name, freeWeaponName(runtime, fighterName, withoutExtension(word)));
        if (!name) continue;
        HV_TRY_ASSIGN(ScriptClass * cls, loadOrWarn(runtime, word));
        if (cls == nullptr) continue;
        // `made` counts weapons created, not words read. If the first word is skipped, the next
        // one that works goes into the hand. For a packaged fighter each listed weapon is carried.
        const std::int32_t place = fromClass && made == 0 ? kPlaceInHand : kPlaceCarried;
        HV_TRY(createOwnedItem(world, *name, cls, fighterName, place));
        ++made;
    }
    return made;
}

// Step 8: copies of the weapons of the first other fighter of the same class.
Status copyKindredWeapons(World& world, ScriptObject& fighter) {
    ScriptRuntime& runtime = *world.runtime;
    const std::string fighterName(fighter.name);
    const std::string className(classNameOf(runtime, fighter));
    struct Copy {
        std::string name;
        ScriptClass* cls = nullptr;
        std::int32_t place = 0;
    };
    // The copies are gathered before any is created, because createOwnedItem runs scripts and adds
    // to the world, which must not happen while the loops walk `runtime.objects`.
    std::vector<Copy> copies;
    HV_TRY(withMemoryBoundary([&]() -> Status {
        ScriptObject* kin = nullptr;
        for (const auto& owned : runtime.objects) {
            ScriptObject& other = *owned;
            // Disabled fighters are passed over, so one left behind by a failed spawn does not
            // serve as the model.
            if (&other == &fighter || disabled(other) || !isFighter(other)) continue;
            if (!text::equalsNoCase(classNameOf(runtime, other), className)) continue;
            kin = &other;
            break;
        }
        // Without another fighter of the class there is nothing to copy, and the new one simply
        // stays without these weapons.
        if (kin == nullptr) return {};
        for (const auto& owned : runtime.objects) {
            ScriptObject& weapon = *owned;
            // Takes the first eight enabled weapons in object order and leaves the rest.
            if (copies.size() == kKindredWeapons) break;
            if (weapon.engine == nullptr || weapon.engine->kind != world::state::ObjectKind::weapon || disabled(weapon)) continue;
            if (!text::equalsNoCase(ownerName(weapon), kin->name)) continue;
            copies.push_back({std::string(weapon.name), weapon.cls, core::placeValue(weapon)});
        }
        return {};
    }));
    for (const Copy& copy : copies) {
        // The other weapon's whole name is appended, so "orc_axe" copied for "orc_2" becomes
        // "orc_2_orc_axe". Its place is copied too, so a weapon held in the hand is held again.
        HV_TRY_ASSIGN(const std::optional<std::string> name, freeWeaponName(runtime, fighterName, copy.name));
        if (!name) continue;
        HV_TRY(createOwnedItem(world, *name, copy.cls, fighterName, copy.place));
    }
    return {};
}

Status setAiMode(ScriptObject& fighter) {
    if (VarSlot* mode = variable(fighter, "ai_mode")) {
        // An existing variable keeps its kind, so a float one gets 2.0; a missing one is added as
        // an integer.
        mode->value = mode->kind == script::VarKind::float_ ? ScriptValue::ofFloat(2.0f) : ScriptValue::ofInt(2);
        return {};
    }
    return script::runtime::setObjectVar(fighter, "ai_mode", {ScriptValue::ofInt(2), script::VarKind::int_});
}

// Turns a tile count into the side of a square: 3 tiles give 1, 4 to 8 give 2, and 9 or more give
// 3.
std::uint8_t footprintOf(ScriptObject& fighter) {
    const std::int32_t tiles = script::runtime::footprintTilesValue(fighter);
    return tiles < 4 ? 1 : tiles <= 8 ? 2 : 3;
}

// Step 11: the fighter at the centre of its footprint from (x, y); false when
// the footprint does not fit or there is no combat grid.
bool standOnGrid(World& world, const BattleState& battle, ScriptObject& fighter, std::int32_t x, std::int32_t y) {
    if (!world.geometry.grid.present) return false;
    const std::uint8_t size = footprintOf(fighter);
    // Counted in 64 bits so that y + size cannot overflow near the largest coordinate. All tiles
    // are tested before the fighter is touched.
    for (std::int64_t row = y; row < std::int64_t{y} + size; ++row)
        for (std::int64_t column = x; column < std::int64_t{x} + size; ++column)
            if (!tileFree(battle, column, row)) return false;
    // A fighter of size 2 at (5, 7) stands at (6, 8), the corner its four tiles share; one of size
    // 1 stands at (5.5, 7.5).
    const float half = static_cast<float>(size) / 2.0f;
    const auto at = battle::tilePoint(world, static_cast<float>(x) + half, static_cast<float>(y) + half);
    if (!at) return false;
    script::runtime::setPosition(fighter, {at->x, at->y, at->z});
    if (fighter.engine != nullptr) fighter.engine->placed = 1;
    return true;
}

// Compares the object's address, not its name, so it finds exactly this fighter. An empty result
// means it was not enlisted.
std::optional<std::size_t> slotOf(const BattleState& battle, const ScriptObject& fighter) {
    for (std::size_t i = 0; i < battle.fighters.size(); ++i)
        if (battle.fighters[i].object == &fighter) return i;
    return std::nullopt;
}

// The object stays in the world's list, but disabled() now holds for it.
void takeOutOfPlay(ScriptObject& fighter) {
    if (fighter.engine != nullptr) fighter.engine->disabled = 1;
    fighter.active = 0;
}

}  // namespace

// A control byte is refused because the name is written into a generated script, where a newline
// would split its #include line.
bool usableClassPath(std::string_view path) { return data::isSafeRelativePath(path) && !hasControlByte(path); }

// Answers the name of a generated class, without loading it. For "orc" it looks for "orc.ss" and
// registers the text under "hv_spawn_orc.ftr", which the later class load then asks for.
Result<std::optional<std::string>> compileSpawnClass(World& world, std::string_view name) {
    if (!usableClassPath(name)) return std::optional<std::string>();
    return withMemoryBoundary([&]() -> Result<std::optional<std::string>> {
        const std::string snippet = text::cat(name, ".ss");
        ScriptRuntime& runtime = *world.runtime;
        if (runtime.readScript == nullptr) return std::optional<std::string>();
        // The snippet is read only to learn whether it exists; its text enters the class through
        // the #include below.
        auto text = runtime.readScript(runtime.readScriptContext, snippet);
        if (!text) {
            if (text.error() == Error::OutOfMemory) return Error::OutOfMemory;
            return std::optional<std::string>();
        }
        if (!*text) return std::optional<std::string>();
        std::string className = text::cat("hv_spawn_", name, ".ftr");
        // Spawning the same name again replaces the entry with the same text. The snippet becomes
        // the body of `init`, so it has to hold statements and not whole functions.
        world.class_texts.insert_or_assign(className,
                                           text::cat("#include Fighter.s\n\nfunction init()\n{\n#include ", snippet, "\n};\n"));
        return std::optional<std::string>(std::move(className));
    });
}

Result<ScriptObject*> createOwnedItem(World& world, std::string_view name, ScriptClass* cls, std::string_view owner,
                                      std::int32_t place) {
    ScriptRuntime& runtime = *world.runtime;
    world::state::WorldObject record;
    // The kind comes from this fixed extension and not from the class's own path.
    classic::setKindFromPath(record, ".wpn");
    HV_TRY_ASSIGN(ScriptObject * item, world::createObject(world, name, cls, record));
    // class_init has to run before init. Owner and place are set after both, so values the scripts
    // give them do not last.
    HV_TRY(callFunction(runtime, *item, "class_init"));
    HV_TRY(callFunction(runtime, *item, "init"));
    // An item whose class has no `owner` variable is left without one.
    if (VarSlot* slot = script::runtime::ownerSlot(*item)) {
        (void)slot;
        HV_TRY_ASSIGN(const script::SymbolId id, script::internLowered("owner"));
        HV_TRY(withMemoryBoundary([&]() -> Status {
            // The variable refers to its text, so the text is copied into the runtime's arena,
            // where it outlives the caller's string.
            const std::string_view copy = runtime.arena.copyText(owner);
            return script::runtime::storeVariable(runtime, *item, *item->vars.indexOf(id), ScriptValue::ofString(copy));
        }));
    }
    script::runtime::setPlaceValue(*item, place);
    return item;
}

Result<ScriptObject*> spawnFighter(World& world, std::string_view argument, std::int32_t x, std::int32_t y, std::int32_t side,
                                   bool dummy) {
    ScriptObject* const none = nullptr;
    // 1. Silent preconditions.
    BattleState* battle = spawnRunningBattle(world);
    // Only the tile (x, y) is tested here, before anything is created. The whole footprint is
    // known and tested later, in standOnGrid.
    if (battle == nullptr || !tileFree(*battle, x, y)) return none;
    ScriptRuntime& runtime = *world.runtime;

    // 2, 3. The route and the object's name.
    const std::string_view extension = extensionOf(argument);
    // All three conditions count: without a qualified name on the data source, an argument with
    // "::" is taken as a snippet name instead.
    const bool packageRoute = extension.empty() && !world.data_source.qualifiedName.empty() &&
                              argument.find("::") != std::string_view::npos;
    std::string classPath;
    std::string_view baseName;
    if (!extension.empty()) {
        if (!usableClassPath(argument)) return none;
        classPath = std::string(argument);
        // Directories stay in the name, so "chars/orc.ftr" asks for an object called "chars/orc".
        baseName = withoutExtension(argument);
    } else if (packageRoute) {
        // The part after the last "::" names the object: "pack::orc" gives "orc".
        baseName = argument.substr(argument.rfind("::") + 2);
    } else {
        HV_TRY_ASSIGN(std::optional<std::string> generated, compileSpawnClass(world, argument));
        if (!generated) return none;
        classPath = std::move(*generated);
        baseName = argument;
    }

    // 4. A free name.
    std::optional<std::string> name;
    HV_TRY(withMemoryBoundary([&]() -> Status {
        name = uniqueName(runtime, baseName);
        return {};
    }));
    if (!name) return none;

    // 5. The object.
    world::state::WorldObject record;
    classic::setKindFromPath(record, ".ftr");
    ScriptObject* fighter = nullptr;
    if (packageRoute) {
        static constexpr std::array<std::string_view, 2> kForms = {"fighter ", "fighter characters::"};
        const std::optional<script::BlockMatch> found = core::resolveBlockPath(world.registry, argument, kForms);
        if (!found) return none;
        HV_TRY_ASSIGN(fighter, world::createObjectFromBlock(world, found->module, *found->block, {}, *name, &record));
        if (fighter == nullptr) return none;
        // Children are created under the fighter's final name, which may be a numbered one, so the
        // fighter has to exist first.
        HV_TRY(world::createChildObjects(world, found->module, *found->block, fighter->name, false));
    } else {
        HV_TRY_ASSIGN(ScriptClass * cls, loadOrWarn(runtime, classPath));
        if (cls == nullptr) return none;
        record.from_class_file = 1;
        HV_TRY_ASSIGN(fighter, world::createObject(world, *name, cls, record));
    }

    // 6 to 9. Its class functions and weapons.
    HV_TRY(callFunction(runtime, *fighter, "init"));
    HV_TRY(world::finishActor(world, *fighter));
    HV_TRY_ASSIGN(const std::size_t listed, makeListedWeapons(world, *fighter, !packageRoute));
    // Also applies when the list had words but none of them produced a weapon. Packaged fighters
    // do not copy from others.
    if (!packageRoute && listed == 0) HV_TRY(copyKindredWeapons(world, *fighter));
    HV_TRY(callFunction(runtime, *fighter, "post_init"));

    // 10. Side and AI.
    if (fighter->engine != nullptr) fighter->engine->battle_side = static_cast<std::uint8_t>(side & 3);
    if (dummy) HV_TRY(setAiMode(*fighter));

    // 11, 12. On the grid, then into the battle. The scripts above may have ended it.
    battle = spawnRunningBattle(world);
    // The tiles are tested again here, since a script may have put something on them in the
    // meantime.
    if (battle == nullptr || !standOnGrid(world, *battle, *fighter, x, y)) {
        takeOutOfPlay(*fighter);
        return none;
    }
    // Fighters from this index on are the ones added by the enlisting below.
    const std::size_t before = battle->fighters.size();
    HV_TRY(world::enlistFighters(*battle, world));
    battle = spawnRunningBattle(world);
    if (battle != nullptr) {
        // The facing of every fighter the set-up added, nested spawns' among them.
        for (std::size_t i = before; i < battle->fighters.size(); ++i) core::chooseStandAngle(*battle, world, i, false);
        // Success is answered only when the fighter really has a slot in the battle that is
        // running now.
        if (slotOf(*battle, *fighter)) return fighter;
    }
    takeOutOfPlay(*fighter);
    return none;
}

}  // namespace halvren::console
