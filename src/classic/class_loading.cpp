/*
 * Turns a class path into a linked runtime class. A load first looks in the runtime's class map;
 * on a miss it parses the file and walks its items in order, merging included files in place and
 * copying declarations and functions from inherited classes. A class is listed before its items
 * are read, so an inherit cycle finds the half-made entry instead of recursing. One work budget
 * runs through a load and its parents, while include depth and expansions start afresh for each
 * class file. The last functions map path extensions to object kinds and set up object records.
 */
#include "classic/class_loading.h"

#include <new>
#include <string>
#include <vector>

#include "base/memory_boundary.h"
#include "base/text.h"

namespace halvren::classic {

using script::runtime::ScriptClass;
using script::runtime::ScriptRuntime;

namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (text::lowerAscii(a[i]) != text::lowerAscii(b[i])) return false;
    return true;
}

std::string_view lastComponent(std::string_view path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// Looks only at the file name: "scripts/Actor.s" has the stem "Actor" and gives the actor group,
// while "actor.itm" gives none.
std::optional<ClassicHostGroup> baseFileGroup(std::string_view path) {
    const std::string_view file = lastComponent(path);
    // The size test comes first because size() - 2 would wrap for a shorter name and make substr
    // throw.
    if (file.size() < 2 || !equalsNoCase(file.substr(file.size() - 2), ".s")) return std::nullopt;
    const std::string_view stem = file.substr(0, file.size() - 2);
    struct Row {
        std::string_view stem;
        ClassicHostGroup group;
    };
    static constexpr Row kRows[] = {
        {"item", ClassicHostGroup::item},
        {"level", ClassicHostGroup::level},
        {"actor", ClassicHostGroup::actor},
        {"weapon", ClassicHostGroup::weapon},
        {"fighter", ClassicHostGroup::fighter},
        {"gameobject", ClassicHostGroup::object},
        {"activearea", ClassicHostGroup::area},
        {"combatlevel", ClassicHostGroup::battle},
        {"bitmapanimation", ClassicHostGroup::anim},
        {"activebitmapanimation", ClassicHostGroup::active_anim},
    };
    for (const Row& row : kRows)
        if (equalsNoCase(row.stem, stem)) return row.group;
    return std::nullopt;
}

// The deeper group wins; on a tie the one the class has stays.
void offerGroup(ScriptClass& cls, ClassicHostGroup group) {
    // hostGroup is read only once groupKnown is set; before that, the first group offered is taken
    // whatever its depth.
    if (cls.groupKnown && groupDepth(static_cast<ClassicHostGroup>(cls.hostGroup)) >= groupDepth(group)) return;
    cls.hostGroup = static_cast<std::uint8_t>(group);
    cls.groupKnown = true;
}

// Shared by a class load and every parent it loads.
struct LoadWork {
    std::uint64_t left = kMaxClassLoadWork;
    bool spend(std::uint64_t units) {
        // Compared before subtracting, so `left` cannot wrap below zero; a refused request leaves
        // the budget as it was.
        if (units > left) return false;
        left -= units;
        return true;
    }
};

Result<ScriptClass*> loadClassAt(ScriptRuntime& runtime, std::string_view path, std::uint32_t chain, LoadWork& work);

// `path` is the file whose items are read, which inside an include is not the class's own path.
// `chain` passes through includes unchanged, since an include adds no class; `expansions` is one
// counter for the whole class file.
Status loadFileAt(ScriptRuntime& runtime, ScriptClass& cls, const ParsedClassicScript& script, std::string_view path,
                  std::uint32_t depth, std::uint32_t chain, std::uint32_t& expansions, LoadWork& work) {
    // The class file itself is depth 0, so with a limit of 17 the deepest file that loads is at
    // depth 16.
    if (depth >= kMaxIncludeDepth) return Error::IncludeCycle;
    // Done for every merged file, so a class also gets its group from a base file it merely
    // includes.
    if (auto group = baseFileGroup(path)) offerGroup(cls, *group);
    for (const ClassicItem& item : script.items) {
        if (!work.spend(1)) return Error::IncludeCycle;
        switch (item.kind) {
            case ClassicItemKind::inherit: {
                HV_TRY_ASSIGN(std::string_view parentPath, classScriptName(runtime.arena, item.name));
                // May return a class that is still loading, even `cls` itself, when the inherit
                // lines form a cycle.
                HV_TRY_ASSIGN(ScriptClass * parent, loadClassAt(runtime, parentPath, chain + 1, work));
                // Charged before the copy is made, so a declaration list that doubles at every
                // level stops before it takes the memory.
                if (!work.spend(std::uint64_t{parent->declaredVars.size()} + parent->functions.size()))
                    return Error::IncludeCycle;
                // A class still loading is not linked, which keeps a cycle of inherit lines from
                // becoming a cycle of parent links. With several inherit lines the last finished
                // parent is the link, though all of them add declarations and functions.
                if (!parent->loading) cls.parent = parent;
                if (parent->groupKnown) offerGroup(cls, static_cast<ClassicHostGroup>(parent->hostGroup));
                if (parent == &cls) {
                    // A copy first: inserting a vector into itself may reallocate under the range.
                    const std::vector<script::runtime::ClassicDeclaration> inherited = parent->declaredVars;
                    cls.declaredVars.insert(cls.declaredVars.end(), inherited.begin(), inherited.end());
                } else {
                    cls.declaredVars.insert(cls.declaredVars.end(), parent->declaredVars.begin(),
                                            parent->declaredVars.end());
                }
                // Names the class already has are skipped, so an earlier definition wins over an
                // inherited one. The slots are shared, not cloned: an inherited function keeps the
                // parent's slot and its owner.
                std::vector<std::pair<script::SymbolId, script::runtime::FunctionSlot*>> functions;
                parent->functions.forEach([&](script::SymbolId id, script::runtime::FunctionSlot* slot) {
                    if (cls.functions.find(id) == nullptr) functions.emplace_back(id, slot);
                });
                for (const auto& [id, slot] : functions) cls.functions.put(id, slot);
                break;
            }
            case ClassicItemKind::include: {
                // The included name is used as written, not relative to the including file. The
                // parse is cached, but the items are merged again at every include.
                auto included = parseClassicFunctions(runtime, item.name);
                if (!included) {
                    const Error e = included.error();
                    // These two errors come without a parse message, so the diagnostic is left
                    // alone. For the others the parser has cleared the source, and the failing
                    // file is named here.
                    if (e != Error::OutOfMemory && e != Error::ScriptNotFound)
                        runtime.diagnostic.source = text::toLowerAscii(item.name);
                    return e;
                }
                if (++expansions > kMaxIncludeExpansions) return Error::IncludeCycle;
                HV_TRY(loadFileAt(runtime, cls, **included, (*included)->path, depth + 1, chain, expansions, work));
                break;
            }
            // No duplicate check: a name declared here and in a parent is listed twice, in the
            // order met.
            case ClassicItemKind::declaration: cls.declaredVars.push_back(item.declaration); break;
            case ClassicItemKind::function: {
                // The name is recorded even if the class keeps an earlier slot below. The
                // generation moves at most once per name, and only when a native has it too.
                HV_TRY_ASSIGN(script::SymbolId id, script::internName(item.name));
                // Code compiled before typed calls of this name by the native.
                if (runtime.classicFunctionNames.insert(id).second && runtime.natives.find(id) != nullptr)
                    ++runtime.generation;
                // The first definition in item order stays, whether it came from this file, an
                // include or an earlier inherit line.
                if (cls.functions.find(id) != nullptr) break;
                script::runtime::FunctionSlot* slot = runtime.newSlot();
                slot->declaration = item.function;
                // The source is the file that holds the text, perhaps an include; the owner is the
                // class being built.
                slot->sourcePath = path;
                slot->owner = &cls;
                slot->generation = 0;
                cls.functions.put(id, slot);
                break;
            }
            case ClassicItemKind::statement: break;
        }
    }
    return {};
}

Result<ScriptClass*> loadClassAt(ScriptRuntime& runtime, std::string_view path, std::uint32_t chain, LoadWork& work) {
    std::string lowered = text::toLowerAscii(path);
    auto found = runtime.classMap.find(lowered);
    // Also returns an entry still marked as loading, which is what ends an inherit cycle.
    if (found != runtime.classMap.end()) return found->second;
    // Tested after the lookup, so a class already listed passes at any depth. The outer class
    // counts as 1: 64 classes in a chain load, the 65th fails.
    if (chain > kMaxInheritChain) return Error::IncludeCycle;
    ScriptClass* cls = runtime.newClass();
    cls->sourcePath = runtime.arena.copyText(lowered);
    cls->loading = true;
    // The key is copied, not moved, because the guard below and the error branch still read
    // `lowered`.
    runtime.classMap.emplace(lowered, cls);
    // A load that fails, out of memory included, takes the half-made class
    // back out, so that the next load of the path starts again.
    struct Listed {
        ScriptRuntime& runtime;
        const std::string& key;
        bool kept = false;
        ~Listed() {
            if (!kept) runtime.classMap.erase(key);
        }
    } listed{runtime, lowered};
    auto script = parseClassicFunctions(runtime, path);
    if (!script) {
        const Error e = script.error();
        if (e != Error::OutOfMemory && e != Error::ScriptNotFound) runtime.diagnostic.source = lowered;
        return e;
    }
    std::uint32_t expansions = 0;
    HV_TRY(loadFileAt(runtime, *cls, **script, (*script)->path, 0, chain, expansions, work));
    // Cleared only after every item is merged; from here on a child may link to this class as its
    // parent.
    cls->loading = false;
    listed.kept = true;
    return cls;
}

}  // namespace

Result<ScriptClass*> loadClass(ScriptRuntime& runtime, std::string_view path) {
    // A class load is a boundary.
    return withMemoryBoundary([&]() -> Result<ScriptClass*> {
        LoadWork work;
        return loadClassAt(runtime, path, 1, work);
    });
}

// Starts with its own counters and budget and leaves the class map and the loading flag alone.
// What was merged before an error stays in `cls`.
Status loadClassFile(ScriptRuntime& runtime, ScriptClass& cls, const ParsedClassicScript& script,
                     std::string_view path, std::uint32_t depth) {
    return withMemoryBoundary([&]() -> Status {
        std::uint32_t expansions = 0;
        LoadWork work;
        return loadFileAt(runtime, cls, script, path, depth, 1, expansions, work);
    });
}

// "actor" becomes "actor.s" and "dir.x/base" becomes "dir.x/base.s", since only the last component
// counts; ".base" becomes ".base.s", because a leading dot is no extension. "base.itm" comes back
// as the caller's own view, without an arena copy.
Result<std::string_view> classScriptName(script::Arena& arena, std::string_view name) {
    std::string_view last = name;
    while (!last.empty() && (last.back() == '/' || last.back() == '\\')) last.remove_suffix(1);
    last = lastComponent(last);
    if (last.size() > 1 && last.find('.', 1) != std::string_view::npos) return name;
    std::string withSuffix(name);
    withSuffix += ".s";
    return arena.copyText(withSuffix);
}

std::optional<ClassicHostGroup> classGroup(const ScriptClass& cls) {
    if (!cls.groupKnown) return std::nullopt;
    return static_cast<ClassicHostGroup>(cls.hostGroup);
}

// The dot is part of the result, as the table of objectKindByExtension expects. "a.b/c" gives an
// empty extension, because the dot is in a directory name.
std::string_view classPathExtension(std::string_view path) {
    const std::string_view file = lastComponent(path);
    const std::size_t dot = file.find_last_of('.');
    return dot == std::string_view::npos ? std::string_view() : file.substr(dot);
}

world::state::ObjectKind objectKindByExtension(std::string_view extension) {
    using world::state::ObjectKind;
    struct Row {
        std::string_view extension;
        ObjectKind kind;
    };
    static constexpr Row kRows[] = {
        {".lev", ObjectKind::level}, {".ba", ObjectKind::anim},    {".aba", ObjectKind::active_anim},
        {".are", ObjectKind::area},  {".itm", ObjectKind::item},   {".obs", ObjectKind::actor},
        {".obs_i", ObjectKind::actor}, {".act", ObjectKind::actor}, {".ftr", ObjectKind::actor},
        {".hro", ObjectKind::actor}, {".wpn", ObjectKind::weapon},
    };
    for (const Row& row : kRows)
        if (equalsNoCase(row.extension, extension)) return row.kind;
    return ObjectKind::other;
}

// The words stand in the order of the ObjectKind values, so a new or moved kind needs the same
// change here. A value past the table reads as "other".
std::string_view objectKindWord(world::state::ObjectKind kind) {
    static constexpr std::string_view kWords[] = {"level", "anim",   "active_anim", "area", "item",
                                                  "actor", "weapon", "ambient",     "other"};
    const auto at = static_cast<std::size_t>(kind);
    return at < std::size(kWords) ? kWords[at] : std::string_view("other");
}

void setKindFromPath(world::state::WorldObject& object, std::string_view extension) {
    // Replaces the whole record, so it must come first: anything set on the object earlier is
    // lost.
    object = world::state::freshWorldObject();
    object.kind = objectKindByExtension(extension);
    const bool hero = equalsNoCase(extension, ".hro");
    object.hero = hero ? 1 : 0;
    // A ".hro" object is both hero and fighter, a ".ftr" object only a fighter; both have the kind
    // actor.
    object.fighter = hero || equalsNoCase(extension, ".ftr") ? 1 : 0;
    object.obstacle = equalsNoCase(extension, ".obs") || equalsNoCase(extension, ".obs_i") ? 1 : 0;
    object.drawn = 1;
    object.disabled = 0;
    object.from_class_file = 0;
}

}  // namespace halvren::classic
