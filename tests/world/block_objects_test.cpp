/*
 * Turns small script texts into registered blocks and checks the runtime objects made from them.
 * BlockWorld parses the foundation and one project text, puts both in a world's registry and
 * registers the packages; only then can a block be found by its key. A block then goes onto a
 * plain object through apply, into a named object with an engine record through
 * createObjectFromBlock, or is looked up by name through instantiateBlockHook. Results are often
 * compared as short strings, a variable's value followed by the number of its kind. The last test
 * checks what installLevelRuntime sets in a fresh world.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/log.h"
#include "core/blocks/block_apply.h"
#include "script/registry.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "script/traits.h"
#include "support/script_rig.h"
#include "support/script_tree.h"
#include "world/objects/block_objects.h"
#include "world/state/world.h"

namespace halvren::world {
namespace {

using namespace script;
using namespace script::runtime;
using test::valueString;

// A World whose registry holds the foundation file and one project file.
struct BlockWorld {
    // Members are destroyed in reverse order, so the parsed scripts, declared ahead of the world,
    // outlive it.
    std::unique_ptr<test::ParsedScript> foundation = test::parseScript(registeredFoundationText(), "engine.hvs", true);
    std::unique_ptr<test::ParsedScript> project;
    state::World world;

    // Failures here are EXPECTs, as a constructor cannot use the fatal ASSERT macros. After a
    // parse error it returns with nothing registered, and the test goes on to fail at its first
    // block lookup.
    explicit BlockWorld(std::string_view text) : project(test::parseScript(text, "blocks.hvs")) {
        EXPECT_TRUE(foundation->file) << foundation->diagnostic.message;
        EXPECT_TRUE(project->file) << project->diagnostic.line << ": " << project->diagnostic.message;
        if (!foundation->file || !project->file) return;
        world.registry.files.push_back(*foundation->file);
        world.registry.files.push_back(*project->file);
        ScriptDiagnostic diagnostic;
        // Registration gets nothing but the registry, so both files have to be in its list by now.
        EXPECT_TRUE(registerPackages(world.registry, diagnostic)) << diagnostic.message;
    }
    ScriptRuntime& runtime() { return *world.runtime; }
    // Keys are the block's kind, a space and its name, with the module in front if there is one:
    // "fighter f", "fighter m::f". An unknown key fails the test but still returns a reference, to
    // an empty static block, so the caller can run on.
    const DataBlock& block(std::string_view key) {
        static const DataBlock none;
        auto found = world.registry.blocks.find(std::string(key));
        if (found == world.registry.blocks.end()) {
            ADD_FAILURE() << "no block " << key;
            return none;
        }
        return *found->second;
    }
    // The module whose block list holds the block.
    const ScriptModule* moduleOf(const DataBlock& b) {
        // Blocks are told apart by address, not by name or content. One that no registered module
        // holds, such as the empty block returned for an unknown key, gives nullptr.
        for (const ScriptModule& m : world.registry.modules)
            for (const DataBlock& held : m.blocks)
                if (&held == &b) return &m;
        return nullptr;
    }
    // Applies a block to a new plain object; the outcome and the object.
    std::string apply(std::string_view key, ScriptObject** made = nullptr) {
        ScriptObject* object = *runtime().createObject("obj", nullptr);
        // Handed out before the block is applied, so that a test can look at what a faulting block
        // left on the object.
        if (made != nullptr) *made = object;
        auto status = core::attachBlockComponents(world.registry, runtime(), *object, moduleOf(block(key)), block(key));
        if (status) return "ok";
        // A script fault keeps its line and message in the runtime, which gives texts such as
        // "fault 4: no component Missing"; other errors have only their name.
        if (status.error() == Error::ScriptFault) return "fault " + std::to_string(runtime().fault.line) + ": " + runtime().fault.message;
        return std::string(errorName(status.error()));
    }
};

// Writes a variable as value:kind, the kind being the number of the slot's VarKind: an int 5 is
// "5:0", the string 5 is "\"5\":2". A name that was never made a symbol and a variable the object
// lacks both give "missing".
std::string var(ScriptObject& object, std::string_view name) {
    auto id = lookupSymbol(name);
    const VarSlot* slot = id ? findObjectVariable(object, *id) : nullptr;
    if (slot == nullptr) return "missing";
    std::string text = valueString(slot->value);
    // A whole float whose text has no dot gets ".0", so 5 held as a float reads "5.0:1" and cannot
    // pass for an int value.
    if (slot->value.kind == ValueKind::float_ && text.find('.') == std::string::npos) text += ".0";
    return text + ":" + std::to_string(static_cast<int>(slot->kind));
}

// A method's position in the foundation's bitNames is its bit number in the object's method set.
// The set is kept in 64-bit words: bit 70 is bit 6 of word 1. The name has to match in case, and
// an unknown one fails the test instead of passing for a clear bit.
bool hasBit(ScriptRuntime& runtime, const ScriptObject& object, std::string_view name) {
    const auto& names = runtime.foundationTables().bitNames;
    for (std::size_t bit = 0; bit < names.size(); ++bit)
        if (names[bit] == name) return (object.methodSet[bit / 64] >> (bit % 64)) & 1u;
    ADD_FAILURE() << "no bit " << name;
    return false;
}

TEST(AttachBlockComponents, VarsKeepAnEarlierDeclaredKind) {
    BlockWorld w("fighter f { var int hp = 5; var string tag = 2 + 3; var float speed; }");
    ScriptObject* object = *w.runtime().createObject("obj", nullptr);
    // The object has hp as a float before the block declares it as an int. The block's 5 replaces
    // the 1.5 but is turned into the kind already there.
    ASSERT_TRUE(setObjectVar(*object, "hp", {ScriptValue::ofFloat(1.5f), VarKind::float_}));
    ASSERT_TRUE(core::attachBlockComponents(w.world.registry, w.runtime(), *object, w.moduleOf(w.block("fighter f")), w.block("fighter f")));
    EXPECT_EQ(var(*object, "hp"), "5.0:1");  // the float declaration holds
    // The sum is worked out on the numbers first and its result turned into the declared string
    // kind, so the text is 5 and not 23.
    EXPECT_EQ(var(*object, "tag"), "\"5\":2");
    EXPECT_EQ(var(*object, "speed"), "0.0:1");
}

TEST(AttachBlockComponents, FieldsTakeTheirSchemaKinds) {
    BlockWorld w("weapon gun { damage_kind = WeaponKind::fire; max_damage = 7.9; class = pistol; Mood = 3.5;\n"
                 "  note = some::thing; }\n"
                 "scene s { damage_kind = WeaponKind::fire; }");
    ScriptObject* gun = nullptr;
    ASSERT_EQ(w.apply("weapon gun", &gun), "ok");
    EXPECT_EQ(var(*gun, "damage_kind"), "1:0");  // the member fire of the foundation enum
    // An int field drops the fraction: 7.9 becomes 7, not 8.
    EXPECT_EQ(var(*gun, "max_damage"), "7:0");
    EXPECT_EQ(var(*gun, "class"), "missing");  // checked fields are the appliers' to set
    EXPECT_EQ(var(*gun, "mood"), "3.5:5");  // no such field: any, under the lower-cased name
    // A qualified name that stands for no known member is kept as its own text.
    EXPECT_EQ(var(*gun, "note"), "\"some::thing\":5");
    ScriptObject* scene = nullptr;
    ASSERT_EQ(w.apply("scene s", &scene), "ok");
    EXPECT_EQ(var(*scene, "damage_kind"), "\"WeaponKind::fire\":5");  // a kind without a schema
}

// 128 characters is the longest field name taken; at 129 the block faults, and the message repeats
// the name in full.
TEST(AttachBlockComponents, FieldNameLengthLimit) {
    const std::string ok(128, 'a');
    const std::string tooLong(129, 'b');
    BlockWorld w("fighter f { " + ok + " = 1; } fighter g { " + tooLong + " = 1; }");
    EXPECT_EQ(w.apply("fighter f"), "ok");
    EXPECT_EQ(w.apply("fighter g"), "fault 1: name too long: " + tooLong);
}

TEST(AttachBlockComponents, AttachesAndOwnCode) {
    BlockWorld w("module m { component Patrol for fighter { param int speed = 1; }\n"
                 "fighter f { attach Patrol(speed = 3); fn CanPush() { return false; } }\n"
                 "fighter g { hp = 2;\n attach Missing(speed = 3); } }");
    ScriptObject* f = nullptr;
    ASSERT_EQ(w.apply("fighter m::f", &f), "ok");
    ASSERT_EQ(f->components.size(), 2u);  // the own code first, then the attaches
    EXPECT_EQ(f->components[1]->name, "Patrol");
    // The argument of the attach, 3, wins over the parameter's default of 1.
    EXPECT_EQ(var(*f->components[1], "speed"), "3:0");
    ScriptObject* g = nullptr;
    EXPECT_EQ(w.apply("fighter m::g", &g), "fault 4: no component Missing");
    EXPECT_EQ(var(*g, "hp"), "2:0");  // what came before the fault stays
}

TEST(AttachBlockComponents, OwnCodeThatDidNotLink) {
    BlockWorld w("fighter f { fn CanPush() { return false; } }");
    // The same block from a file the registry never saw.
    auto stray = test::parseScript("fighter lost { fn CanPush() { return false; } }", "stray.hvs");
    ASSERT_TRUE(stray->file);
    ScriptObject* object = *w.runtime().createObject("obj", nullptr);
    // The stray block was parsed but never registered, so its function has no linked code and no
    // module can be given for it. That has to end in a fault naming the block, not in an object
    // that silently lacks its method.
    auto status = core::attachBlockComponents(w.world.registry, w.runtime(), *object, nullptr,
                                              stray->file->modules[0]->blocks[0]);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), Error::ScriptFault);
    EXPECT_EQ(w.runtime().fault.message, "lost: its code did not link");
    // The fault raised for the stray block does not keep the same runtime from applying a block
    // that did link.
    EXPECT_EQ(w.apply("fighter f"), "ok");
}

TEST(CreateObjectFromBlock, SchemaVariablesValuesComponentsAndBits) {
    BlockWorld w("component Patrol for fighter { param int speed = 1; fn Leaves() { return true; } }\n"
                 "fighter c_nato { hp = 40; attach Patrol(speed = 2); fn CanPush() { return false; } }");
    // With no template record given, the engine record follows from the block's kind: a fighter
    // becomes an actor with its fighter mark set.
    auto made = createObjectFromBlock(w.world, w.moduleOf(w.block("fighter c_nato")), w.block("fighter c_nato"), "", "", nullptr);
    ASSERT_TRUE(made);
    ScriptObject& object = **made;
    EXPECT_EQ(object.name, "c_nato");
    EXPECT_EQ(var(object, "max_hp"), "0:0");  // a schema variable the block leaves
    EXPECT_EQ(var(object, "hp"), "40:0");
    ASSERT_EQ(object.components.size(), 2u);
    ASSERT_NE(object.engine, nullptr);
    EXPECT_EQ(object.engine->kind, state::ObjectKind::actor);
    EXPECT_EQ(object.engine->fighter, 1);
    // Component 0 is the block's own code, ahead of the attached Patrol. Its function is found by
    // the lower-cased symbol and compiled before the method set is worked out anew.
    ASSERT_TRUE(compileFunction(w.runtime(), *object.components[0]->cls->functions.find(*lookupSymbol("canpush"))));
    recomputeMethodSet(w.runtime(), object);
    // CanPush returns false and its bit is still set: the bit says that the method is there, not
    // what it answers.
    EXPECT_TRUE(hasBit(w.runtime(), object, "CanPush"));
    // Objects are found by name in any case.
    EXPECT_EQ(objectByName(w.runtime(), "C_NATO"), &object);
}

TEST(CreateObjectFromBlock, GivenNameOwnerAndTemplate) {
    BlockWorld w("item medkit { count = 2; }");
    // A template record overrides what the block's kind would give: the item comes out as kind
    // other, and disabled is carried over.
    state::WorldObject record;
    record.kind = state::ObjectKind::other;
    record.disabled = 1;
    auto made = createObjectFromBlock(w.world, w.moduleOf(w.block("item medkit")), w.block("item medkit"), "Nato", "kit1", &record);
    ASSERT_TRUE(made);
    EXPECT_EQ((*made)->name, "kit1");
    // The owner becomes a string variable of the object, with its case kept.
    EXPECT_EQ(var(**made, "owner"), "\"Nato\":2");
    EXPECT_EQ((*made)->engine->kind, state::ObjectKind::other);
    EXPECT_EQ((*made)->engine->disabled, 1);
}

// The object made from a block key: "hp max_hp | Component(args)…", or the error.
std::string madeFrom(BlockWorld& w, std::string_view key) {
    auto made = createObjectFromBlock(w.world, w.moduleOf(w.block(key)), w.block(key), "", "", nullptr);
    if (!made) return std::string(errorName(made.error()));
    ScriptObject& object = **made;
    std::string text = var(object, "hp") + " " + var(object, "max_hp") + " |";
    for (const auto& component : object.components) {
        text += " " + std::string(component->name);
        // Component variables are written in slot order and without their kind, unlike hp and
        // max_hp, so Patrol with speed 2 reads "Patrol 2".
        for (std::uint32_t i = 0; i < component->vars.count(); ++i) text += " " + valueString(component->vars.slotAt(i).value);
    }
    return text;
}

TEST(CreateObjectFromBlock, ArchetypesComeFirstAndImportsGiveValuesOnly) {
    // For mid, grunt first gives hp 10, max_hp 5 and Patrol 2; then mid's own hp 20 replaces the
    // 10 and Rage 3 comes after Patrol. top adds one more step to that chain and changes max_hp
    // alone.
    BlockWorld w("component Patrol for fighter { param int speed = 1; }\n"
                 "component Rage for fighter { param int factor = 2; }\n"
                 "module base { fighter grunt { hp = 10; max_hp = 5; attach Patrol(speed = 2); } }\n"
                 "module crew {\n"
                 " fighter mid : base::grunt { hp = 20; attach Rage(factor = 3); }\n"
                 " fighter top : mid { max_hp = 7; }\n"
                 " hero chief { attach Rage(factor = 5); }\n"
                 " fighter by_hero : chief { }\n"
                 " hero lead { import mid; hp = 1; }\n"
                 " fighter echo { import mid; }\n"
                 " fighter wrong_kind { import mid<hero>; }\n"
                 " fighter lost : nowhere { }\n"
                 " fighter ring_a : ring_b { }\n"
                 " fighter ring_b : ring_a { }\n"
                 "}\n");
    // The two links differ when their target is not found. An import that asks for a hero named
    // mid, where mid is a fighter, gives nothing and the object is still made, while an unknown
    // archetype or a ring of them makes no object at all.
    struct Case {
        const char* key;
        const char* expected;
    } cases[] = {
        // Parents first: a block's own values and components follow its archetype's.
        {"fighter crew::mid", "20:0 5:0 | Patrol 2 Rage 3"},
        {"fighter crew::top", "20:0 7:0 | Patrol 2 Rage 3"},
        // A fighter's archetype may be a hero block.
        {"fighter crew::by_hero", "0:0 0:0 | Rage 5"},
        // An import gives the values the block does not set, along the
        // imported block's archetypes, and no components.
        {"hero crew::lead", "1:0 5:0 |"},
        {"fighter crew::echo", "20:0 5:0 |"},
        {"fighter crew::wrong_kind", "0:0 0:0 |"},
        {"fighter crew::lost", "NoArchetype"},
        {"fighter crew::ring_a", "ArchetypeCycle"},
    };
    for (const Case& c : cases) EXPECT_EQ(madeFrom(w, c.key), c.expected) << c.key;
}

TEST(CreateObjectFromBlock, ArchetypeChainsEndAfterSixteenSteps) {
    // f0's archetype is f1 … ; the chain from f0 is n blocks long.
    for (int blocks : {17, 18}) {
        std::string text;
        // Only the last block has a value and no archetype, so hp 4 on the object shows that the
        // chain was followed to its end.
        for (int i = 0; i < blocks; ++i)
            text += "fighter f" + std::to_string(i) + (i + 1 < blocks ? " : f" + std::to_string(i + 1) : std::string()) +
                    " {" + (i + 1 < blocks ? std::string() : std::string(" hp = 4;")) + " }\n";
        BlockWorld w(text);
        EXPECT_EQ(madeFrom(w, "fighter f0"), blocks == 17 ? "4:0 0:0 |" : "ArchetypeCycle") << blocks;
    }
}

TEST(InstantiateBlockHook, PrefixOrderAndNoBlock) {
    // knife and c_nato each stand in two places, with content that shows which block was taken: hp
    // 1 is the one in characters, hp 2 the one outside a module.
    BlockWorld w("module weapons { weapon knife { max_damage = 1; } }\n"
                 "module items { item knife { } }\n"
                 "module characters { fighter c_nato { hp = 1; } }\n"
                 "fighter c_nato { hp = 2; }\n"
                 "item rope { }");
    struct Case {
        const char* name;
        const char* expectedVar;
        const char* value;
    } cases[] = {
        {"knife", "max_damage", "1:0"},          // weapons:: before items::
        {"chars/C_NATO.hvs", "hp", "1:0"},  // characters:: before the bare name, any case, stem of a path
        {"rope", "count", "0:0"},
    };
    for (const Case& c : cases) {
        auto made = instantiateBlockHook(w.world, "", c.name, nullptr);
        ASSERT_TRUE(made) << c.name;
        ASSERT_NE(*made, nullptr) << c.name;
        EXPECT_EQ(var(**made, c.expectedVar), c.value) << c.name;
    }
    // A name without a block is no error: the call succeeds and holds a null object. Callers have
    // to check both the result and the pointer.
    auto none = instantiateBlockHook(w.world, "x", "nobody", nullptr);
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, nullptr);
    state::WorldObject record;
    record.hero = 1;
    // The first name is the new object's, the second picks the block, and the record's hero mark
    // ends up in the engine record.
    auto named = instantiateBlockHook(w.world, "nato2", "c_nato", &record);
    ASSERT_TRUE(named && *named != nullptr);
    EXPECT_EQ((*named)->name, "nato2");
    EXPECT_EQ((*named)->engine->hero, 1);
}

}  // namespace
}  // namespace halvren::world

#include "core/natives/natives.h"
#include "world/levels/level_runtime.h"

namespace halvren::world {
namespace {

TEST(InstallLevelRuntime, NativesHooksAndBlockInstances) {
    state::World world;
    core::SourceNameContext sources;
    ASSERT_TRUE(installLevelRuntime(world, sources));
    EXPECT_EQ(world.runtime->natives.size(), core::kNativeCount);
    EXPECT_EQ(world.block_hook, &instantiateBlockHook);
    EXPECT_TRUE(world.runtime->nativeMethodPresent);
    // The world's own address is stored as the context, so the world must stay where it is for as
    // long as the runtime may use it.
    EXPECT_EQ(world.runtime->nativeMethodContext, &world);
}

}  // namespace
}  // namespace halvren::world
