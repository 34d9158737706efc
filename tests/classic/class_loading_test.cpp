/*
 * Loads classic class scripts from in-memory files and checks the resulting ScriptClass: its
 * functions and variables, their owner and source, its parent and its group. A test adds texts to
 * a Loader, loads a path, then looks at the class, the runtime's diagnostic or the fixture's read
 * counters. Directives take effect in file order, so moving a line in a test script changes the
 * result. A runtime keeps loaded classes by path, while a failed load leaves no entry. The mapping
 * from extensions to object kinds is checked without loading a class.
 */
#include "classic/class_loading.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "support/classic_tree.h"

namespace halvren::classic {
namespace {

using script::runtime::ScriptClass;

// The constructor installs the files first, since a runtime without a file hook finds no scripts.
// Adding a path a second time replaces its text.
struct Loader {
    script::runtime::ScriptRuntime runtime;
    testing::ClassicFiles files;
    Loader() { files.install(runtime); }
    Loader& add(std::string_view path, std::string_view text) {
        files.add(path, text);
        return *this;
    }
    // A failed load marks the test as failed without ending it and returns nullptr, so check the
    // result before using it. Where an error is expected, call loadClass directly.
    ScriptClass* load(std::string_view path) {
        auto cls = loadClass(runtime, path);
        EXPECT_TRUE(cls) << path << ": " << (cls ? "" : errorName(cls.error())) << " " << runtime.diagnostic.source
                         << ":" << runtime.diagnostic.line << ": " << runtime.diagnostic.message;
        return cls ? *cls : nullptr;
    }
};

std::string varsOf(const ScriptClass& cls) {
    std::string out;
    for (const auto& var : cls.declaredVars) out += (out.empty() ? "" : " ") + std::string(var.name);
    return out;
}

// A nullptr means either that the class lacks the function or that the name is not a known symbol.
// Symbols ignore case: "fire" finds a function declared as FIRE.
const script::runtime::FunctionSlot* functionOf(const ScriptClass& cls, std::string_view name) {
    auto id = script::lookupSymbol(name);
    return id ? cls.functions.find(*id) : nullptr;
}

std::string groupOf(const ScriptClass& cls) {
    auto group = classGroup(cls);
    return group ? std::string(groupWord(*group)) : "none";
}

TEST(ClassLoading, OneClassPerLowerCasedPath) {
    Loader l;
    l.add("classes/enemy.ftr", "int hp;\nfunction init() {}");
    ScriptClass* first = l.load("Classes/Enemy.FTR");
    ScriptClass* second = l.load("classes/enemy.ftr");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->sourcePath, "classes/enemy.ftr");
    EXPECT_FALSE(first->loading);
    EXPECT_EQ(l.files.reads, 1u);
    EXPECT_EQ(l.runtime.classMap.at("classes/enemy.ftr"), first);
    const script::runtime::FunctionSlot* init = functionOf(*first, "init");
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->sourcePath, "classes/enemy.ftr");
    EXPECT_EQ(init->owner, first);
    EXPECT_EQ(init->compiled, nullptr);
    EXPECT_EQ(init->declaration->name, "init");
}

// The base files added below are empty apart from their own includes, so the group can come only
// from file names. Order does not decide between weapon and item: weapon wins both ways round. An
// include inside an include counts (nested.s gives fighter), and the extension must match, so
// weapon.txt gives none.
TEST(ClassLoading, GroupFromBaseFileNames) {
    const struct {
        const char* classText;
        const char* group;
    } cases[] = {
        {"#include Weapon.s", "weapon"},
        {"#include Item.s\n#include weapon.s", "weapon"},
        {"#include weapon.s\n#include item.s", "weapon"},
        {"#include Actor.s\n#include Item.s", "actor"},
        {"#include Level.s\n#include lib\\CombatLevel.S", "battle"},
        {"#include lib/nested.s", "fighter"},
        {"#include ActiveArea.s\n#include GameObject.s", "area"},
        {"#include weapon.txt", "none"},
        {"#include plain.s", "none"},
        {"#inherit Anim\n#include item.s", "active_anim"},
        {"#include Level.s\n#inherit Anim", "active_anim"},
        {"", "none"},
    };
    for (const auto& c : cases) {
        // The rows share the path c.cls, so with one runtime the second row would get the first
        // row's class back.
        Loader l;
        l.add("weapon.s", "").add("item.s", "").add("actor.s", "").add("level.s", "").add("gameobject.s", "");
        l.add("lib/combatlevel.s", "").add("activearea.s", "").add("weapon.txt", "").add("plain.s", "");
        l.add("lib/nested.s", "#include fighter.s").add("fighter.s", "");
        // Anim takes its group from its own include and passes it on. It wins over an item
        // included after it and over a level included before it.
        l.add("anim.s", "#include ActiveBitmapAnimation.s").add("activebitmapanimation.s", "");
        l.add("c.cls", c.classText);
        ScriptClass* cls = l.load("c.cls");
        ASSERT_NE(cls, nullptr) << c.classText;
        EXPECT_EQ(groupOf(*cls), c.group) << c.classText;
    }
    Loader direct;
    direct.add("Classes/Weapon.s", "");
    EXPECT_EQ(groupOf(*direct.load("classes\\weapon.s")), "weapon");
}

// An #inherit name without an extension gets ".s". A leading dot is not an extension, so ".hidden"
// becomes ".hidden.s", and a dot in a directory is not one either: "dir.v1/Base" becomes
// "dir.v1/Base.s". A bare trailing dot does count, so "a." stays unchanged.
TEST(ClassLoading, InheritSuffix) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"Fighter", "Fighter.s"},   {"base.ftr", "base.ftr"},     {".hidden", ".hidden.s"},
        {"dir.v1/Base", "dir.v1/Base.s"}, {"dir\\b.c\\", "dir\\b.c\\"}, {"a.", "a."},
    };
    script::Arena arena;
    for (const auto& c : cases) EXPECT_EQ(*classScriptName(arena, c.name), c.path) << c.name;

    Loader l;
    l.add("c.cls", "#inherit Fighter\n#inherit base.ftr\n#inherit .hidden");
    l.add("fighter.s", "").add("base.ftr", "").add(".hidden.s", "");
    ScriptClass* cls = l.load("c.cls");
    ASSERT_NE(cls, nullptr);
    // Reads are counted under the spelling asked for, which shows the suffix added to the name as
    // written. Parents that are replaced later are still read.
    EXPECT_EQ(l.files.readsByPath["Fighter.s"], 1u);
    EXPECT_EQ(l.files.readsByPath["base.ftr"], 1u);
    EXPECT_EQ(l.files.readsByPath[".hidden.s"], 1u);
    // A later #inherit replaces an earlier parent; includes get no suffix.
    EXPECT_EQ(cls->parent->sourcePath, ".hidden.s");
    Loader noSuffix;
    noSuffix.add("c.cls", "#include Weapon").add("weapon.s", "");
    EXPECT_EQ(loadClass(noSuffix.runtime, "c.cls").error(), Error::ScriptNotFound);
}

// FIRE stands before the include and beats the fire in Weapon.s. init and reload arrive with the
// include and beat the later ones from gun.wpn and parent.s. own stands before #inherit and beats
// the parent's, while Aim arrives with the parent and beats the aim below it.
TEST(ClassLoading, FirstDefinitionInFileOrderWins) {
    Loader l;
    l.add("weapon.s", "int ammo;\nfunction init() {}\nfunction fire() {}\nfunction reload() {}");
    l.add("parent.s", "int hp;\nfunction reload() {}\nfunction Aim() {}\nfunction own() {}");
    l.add("gun.wpn",
          "function FIRE() {}\n#include Weapon.s\nint ammo;\nfunction init() {}\n"
          "function own() {}\n#inherit parent\nfunction aim() {}\nint last;");
    ScriptClass* gun = l.load("gun.wpn");
    ASSERT_NE(gun, nullptr);
    ScriptClass* parent = l.runtime.classMap.at("parent.s");
    EXPECT_EQ(gun->parent, parent);
    EXPECT_EQ(functionOf(*gun, "fire")->sourcePath, "gun.wpn");
    EXPECT_EQ(functionOf(*gun, "fire")->declaration->name, "FIRE");
    EXPECT_EQ(functionOf(*gun, "init")->sourcePath, "weapon.s");
    // Included code belongs to the class that includes it, although sourcePath still names
    // weapon.s. An inherited function keeps the parent as its owner.
    EXPECT_EQ(functionOf(*gun, "init")->owner, gun);
    EXPECT_EQ(functionOf(*gun, "reload")->sourcePath, "weapon.s");
    EXPECT_EQ(functionOf(*gun, "own")->sourcePath, "gun.wpn");
    // Inherited: the parent's own entry.
    EXPECT_EQ(functionOf(*gun, "aim"), functionOf(*parent, "aim"));
    EXPECT_EQ(functionOf(*gun, "aim")->owner, parent);
    EXPECT_EQ(functionOf(*gun, "aim")->declaration->name, "Aim");
    EXPECT_EQ(gun->functions.size(), 5u);
    // Variables are not merged by name as functions are: ammo is listed once from Weapon.s and
    // once from gun.wpn.
    EXPECT_EQ(varsOf(*gun), "ammo ammo hp last");
    EXPECT_EQ(groupOf(*gun), "weapon");
    for (const char* name : {"fire", "init", "reload", "aim", "own"})
        EXPECT_EQ(l.runtime.classicFunctionNames.count(*script::lookupSymbol(name)), 1u) << name;
}

// a.s reaches "#inherit b" with only a1 declared. b then inherits the half-loaded a: it copies a1
// but gets no parent, which keeps the parent chain free of loops, and it misses fa, declared
// further down. Back in a, b's "b1 a1" follows a1, and a2 comes last: "a1 b1 a1 a2".
TEST(ClassLoading, MutualAndSelfInheritanceLoad) {
    Loader l;
    l.add("a.s", "int a1;\n#inherit b\nint a2;\nfunction fa() {}");
    l.add("b.s", "int b1;\n#include Item.s\n#inherit a\nfunction fb() {}");
    l.add("item.s", "");
    l.add("self.s", "int s;\n#inherit self\nfunction f() {}");
    ScriptClass* a = l.load("a.s");
    ASSERT_NE(a, nullptr);
    ScriptClass* b = l.runtime.classMap.at("b.s");
    EXPECT_EQ(a->parent, b);
    EXPECT_EQ(b->parent, nullptr);
    EXPECT_FALSE(b->loading);
    EXPECT_EQ(varsOf(*a), "a1 b1 a1 a2");
    EXPECT_EQ(varsOf(*b), "b1 a1");
    EXPECT_EQ(groupOf(*a), "item");
    EXPECT_NE(functionOf(*a, "fb"), nullptr);
    EXPECT_EQ(functionOf(*b, "fa"), nullptr);

    ScriptClass* self = l.load("self.s");
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->parent, nullptr);
    // The class copies its own list as it stands at the #inherit line, so s appears twice.
    EXPECT_EQ(varsOf(*self), "s s");
}

// An #include that returns to a file still being expanded is an error, unlike a circular #inherit.
// Excess depth and excess work report the same IncludeCycle, so that error does not prove a real
// cycle.
TEST(ClassLoading, CyclesAndDepthLimits) {
    Loader l;
    l.add("self.s", "#include Self.s").add("x.s", "#include y.s").add("y.s", "#include x.s");
    std::string chain;
    for (int i = 0; i < 16; ++i) l.add("inc" + std::to_string(i) + ".s", "#include inc" + std::to_string(i + 1) + ".s");
    l.add("inc16.s", "int deepest;");
    l.add("inc0b.s", "#include inc0.s");
    for (const char* path : {"self.s", "x.s", "inc0b.s"}) {
        auto cls = loadClass(l.runtime, path);
        ASSERT_FALSE(cls) << path;
        EXPECT_EQ(cls.error(), Error::IncludeCycle) << path;
        EXPECT_EQ(l.runtime.classMap.count(path), 0u);
    }
    // Sixteen includes below the class file are allowed.
    EXPECT_EQ(varsOf(*l.load("inc0.s")), "deepest");

    // Ten includes of the next file at each of 16 levels would be 10^16
    // expansions; the count of expansions ends it.
    Loader wide;
    for (int i = 0; i < 16; ++i) {
        std::string text;
        for (int k = 0; k < 10; ++k) text += "#include w" + std::to_string(i + 1) + ".s\n";
        wide.add("w" + std::to_string(i) + ".s", text);
    }
    wide.add("w16.s", "int leaf;");
    // w16.s lies sixteen includes below w0.s, a depth at which inc0.s loaded, so the failure comes
    // from the count and not the depth.
    auto blown = loadClass(wide.runtime, "w0.s");
    ASSERT_FALSE(blown);
    EXPECT_EQ(blown.error(), Error::IncludeCycle);

    // A chain of 64 classes loads, with root passing through 63 inherits to reach c1. One class
    // more fails, and c1 stays out of the map.
    for (int length : {64, 65}) {
        Loader inherit;
        for (int i = 1; i < length; ++i)
            inherit.add("c" + std::to_string(i) + ".s", "#inherit c" + std::to_string(i + 1));
        inherit.add("c" + std::to_string(length) + ".s", "int root;");
        auto cls = loadClass(inherit.runtime, "c1.s");
        if (length == 64) {
            ASSERT_TRUE(cls);
            EXPECT_EQ(varsOf(**cls), "root");
        } else {
            ASSERT_FALSE(cls);
            EXPECT_EQ(cls.error(), Error::IncludeCycle);
            EXPECT_EQ(inherit.runtime.classMap.count("c1.s"), 0u);
        }
    }
}

TEST(ClassLoading, InheritingOneParentTwiceAtEveryLevelStopsAtTheWorkLimit) {
    // Each level holds its parent's declarations twice: 2^levels in all.
    for (int levels : {8, 40}) {
        Loader l;
        for (int i = 0; i < levels; ++i) {
            const std::string next = "d" + std::to_string(i + 1);
            l.add("d" + std::to_string(i) + ".s", "#inherit " + next + "\n#inherit " + next + "\nfunction f" +
                                                   std::to_string(i) + "() {}");
        }
        l.add("d" + std::to_string(levels) + ".s", "int v;");
        auto cls = loadClass(l.runtime, "d0.s");
        if (levels == 8) {
            ASSERT_TRUE(cls);
            // A repeated #inherit copies the parent's variables again. d8 holds one v, d7 two, d6
            // four, and so on up to 256 in d0.
            EXPECT_EQ((*cls)->declaredVars.size(), 256u);
        } else {
            // This chain has 41 classes, fewer than the 64 that load in the test above, so depth
            // is not what stops it.
            ASSERT_FALSE(cls);
            EXPECT_EQ(cls.error(), Error::IncludeCycle);
            EXPECT_EQ(l.runtime.classMap.count("d0.s"), 0u);
        }
    }
}

TEST(ClassLoading, ErrorsNameTheFileThatFailed) {
    const struct {
        const char* path;
        Error error;
        const char* file;
        std::uint32_t line;
        const char* message;
    } cases[] = {
        {"top.cls", Error::ParseError, "top.cls", 2, "expected function name"},
        {"inc.cls", Error::ParseError, "lib\\bad.s", 3, "expected ';' after expression"},
        {"deep.cls", Error::ParseError, "lib\\bad.s", 3, "expected ';' after expression"},
        {"heir.cls", Error::UnexpectedChar, "lexbad.s", 1, "UnexpectedChar"},
        {"missing.cls", Error::ScriptNotFound, "before", 9, "untouched"},
        {"absent.cls", Error::ScriptNotFound, "before", 9, "untouched"},
    };
    for (const auto& c : cases) {
        Loader l;
        l.add("top.cls", "int a;\nfunction (");
        l.add("inc.cls", "#include LIB\\Bad.s").add("lib/bad.s", "int x;\n\nx y;");
        l.add("deep.cls", "#include inc.cls");
        l.add("heir.cls", "#inherit LexBad.s").add("lexbad.s", "a & b");
        l.add("missing.cls", "#include nowhere.s");
        // Seeded values show whether the load wrote here: parse and lexer errors replace them, but
        // a missing file, whether the class or its include, leaves them alone.
        l.runtime.diagnostic = {"before", "untouched", 9};
        auto cls = loadClass(l.runtime, c.path);
        ASSERT_FALSE(cls) << c.path;
        EXPECT_EQ(cls.error(), c.error) << c.path;
        EXPECT_EQ(l.runtime.diagnostic.source, c.file) << c.path;
        EXPECT_EQ(l.runtime.diagnostic.line, c.line) << c.path;
        EXPECT_EQ(l.runtime.diagnostic.message, c.message) << c.path;
        EXPECT_EQ(l.runtime.classMap.count(c.path), 0u) << c.path;
    }
    // A failed class is read again the next time it is asked for.
    Loader l;
    l.add("fix.cls", "function (");
    EXPECT_FALSE(loadClass(l.runtime, "fix.cls"));
    l.add("fix.cls", "function f() {}");
    EXPECT_NE(l.load("fix.cls"), nullptr);
    EXPECT_EQ(l.files.readsByPath["fix.cls"], 2u);
}

script::runtime::NativeFunction nothing() {
    return [](void*, script::runtime::ScriptRuntime&, script::runtime::ScriptObject*, const script::ScriptValue*,
              std::uint32_t) -> Result<script::ScriptValue> { return script::ScriptValue::ofInt(0); };
}

// Code compiled before a class shadowed a native typed calls of it by the native.
TEST(ClassLoading, GenerationRisesOnlyWhenANewNameShadowsANative) {
    Loader l;
    script::runtime::NativeDescriptor descriptor;
    descriptor.signature = "int()";
    ASSERT_TRUE(script::runtime::registerNativeEntry(l.runtime, "ShadowedNative", nothing(), nullptr, descriptor));
    l.add("one.s", "function plainFunction() {}\nfunction shadowednative() {}\nfunction SHADOWEDNATIVE() {}");
    l.add("two.s", "function ShadowedNative() {}\nfunction plainFunction() {}");
    const std::uint32_t before = l.runtime.generation;
    ASSERT_NE(l.load("one.s"), nullptr);
    // One step for three functions: plainFunction has no native of its name, shadowednative
    // matches one when case is ignored, and SHADOWEDNATIVE repeats that name.
    EXPECT_EQ(l.runtime.generation, before + 1);
    ASSERT_NE(l.load("two.s"), nullptr);
    EXPECT_EQ(l.runtime.generation, before + 1);
}

// An extension must match in full, ignoring case: ".Ftr" is an actor, but ".ftrx" and a dotless
// "ftr" are other. Several extensions share the kind actor and differ in flags, and .hro sets both
// hero and fighter.
TEST(ClassLoading, KindsAndFlagsByExtension) {
    using world::state::ObjectKind;
    const struct {
        const char* extension;
        ObjectKind kind;
        int hero, fighter, obstacle;
    } cases[] = {
        {".lev", ObjectKind::level, 0, 0, 0},    {".BA", ObjectKind::anim, 0, 0, 0},
        {".aba", ObjectKind::active_anim, 0, 0, 0}, {".are", ObjectKind::area, 0, 0, 0},
        {".itm", ObjectKind::item, 0, 0, 0},     {".obs", ObjectKind::actor, 0, 0, 1},
        {".OBS_I", ObjectKind::actor, 0, 0, 1},  {".act", ObjectKind::actor, 0, 0, 0},
        {".Ftr", ObjectKind::actor, 0, 1, 0},    {".hro", ObjectKind::actor, 1, 1, 0},
        {".wpn", ObjectKind::weapon, 0, 0, 0},   {".bat", ObjectKind::other, 0, 0, 0},
        {"", ObjectKind::other, 0, 0, 0},        {"ftr", ObjectKind::other, 0, 0, 0},
        {".ftrx", ObjectKind::other, 0, 0, 0},   {".s", ObjectKind::other, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(objectKindByExtension(c.extension), c.kind) << c.extension;
        world::state::WorldObject object;
        // The flags start out wrong for a plain object, so a flag the call fails to write shows
        // up. For ".act" the first three must drop to 0 and drawn must rise to 1.
        object.hero = object.fighter = object.obstacle = 1;
        object.disabled = object.from_class_file = 1;
        object.drawn = 0;
        setKindFromPath(object, c.extension);
        EXPECT_EQ(object.kind, c.kind) << c.extension;
        EXPECT_EQ(object.hero, c.hero) << c.extension;
        EXPECT_EQ(object.fighter, c.fighter) << c.extension;
        EXPECT_EQ(object.obstacle, c.obstacle) << c.extension;
        EXPECT_EQ(object.drawn, 1) << c.extension;
        EXPECT_EQ(object.disabled, 0) << c.extension;
        EXPECT_EQ(object.from_class_file, 0) << c.extension;
    }
    const struct {
        const char* path;
        const char* extension;
    } paths[] = {{"classes\\enemy.ftr", ".ftr"}, {"a.b/c", ""}, {"x.y\\z.obs_i", ".obs_i"}, {"noext", ""}};
    for (const auto& p : paths) EXPECT_EQ(classPathExtension(p.path), p.extension) << p.path;
    EXPECT_EQ(objectKindWord(ObjectKind::ambient), "ambient");
    EXPECT_EQ(objectKindWord(ObjectKind::active_anim), "active_anim");
}

}  // namespace
}  // namespace halvren::classic

namespace halvren::classic {
namespace {

// The class name comes from the directives of the class's classic init, read
// through the hook start-up installs; without one, from the file's stem.
TEST(ClassLoading, ClassNameComesFromTheInitsDirectives) {
    // guard.s is named after the include in its nested block, with directory and ".s" removed; the
    // Weapon.s before it is passed over. X.s gives no name, so plain.s falls back to its stem. The
    // included files are not added here, yet both classes load: an #include inside a function body
    // is not opened by loading.
    Loader l;
    l.add("classes/guard.s", "function init() {\n#include classes/Weapon.s\n{\n#include classes\\wp_pistol.s\n}\n}\n");
    l.add("classes/plain.s", "function init() {\n#include X.s\n}\n");
    ScriptClass* guard = l.load("classes/guard.s");
    ScriptClass* plain = l.load("classes/plain.s");
    ASSERT_NE(guard, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(script::runtime::objectClassName(l.runtime, guard), "wp_pistol");
    EXPECT_EQ(script::runtime::objectClassName(l.runtime, plain), "plain");
}

}  // namespace
}  // namespace halvren::classic
