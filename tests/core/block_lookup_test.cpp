/*
 * Checks how script blocks are found by name: through a same-as import, through a file-like path,
 * among nested children and along an archetype chain. Each test parses small script texts into a
 * registry of packages, asks the lookup for a block or field, and compares a short description of
 * the answer. The last test covers the helpers that split and join qualified names.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/blocks/block_lookup.h"
#include "core/blocks/literals.h"
#include "script/import_chain.h"
#include "script/registry.h"
#include "support/script_tree.h"

namespace halvren::core {
namespace {

using script::BlockMatch;
using script::DataBlock;

struct Source {
    const char* file;
    std::string text;
};

// Holds everything a lookup needs for one test. The parsed scripts are declared before the
// registry, so they are destroyed after it, and each sits behind its own pointer, so its address
// stays put while the vector grows.
struct Registered {
    std::vector<std::unique_ptr<test::ParsedScript>> parsed;
    script::PackageRegistry registry;
    script::ScriptDiagnostic diagnostic;

    // Parses every source first and registers the packages once at the end, so a block may refer
    // to one in a later source. A source that fails to parse is reported by file name and left out
    // of the registry.
    explicit Registered(std::initializer_list<Source> sources) {
        for (const auto& [file, text] : sources) {
            parsed.push_back(test::parseScript(text, file, false));
            if (parsed.back()->file) registry.files.push_back(*parsed.back()->file);
            else ADD_FAILURE() << file << ": " << parsed.back()->diagnostic.message;
        }
        EXPECT_TRUE(registerPackages(registry, diagnostic)) << diagnostic.message;
    }
    // Keys are written as kind, blank, name, with the module in front of the name where there is
    // one, as in "fighter m::u".
    const DataBlock& block(std::string_view key) {
        auto found = registry.blocks.find(std::string(key));
        EXPECT_NE(found, registry.blocks.end()) << key;
        return *found->second;
    }
    const script::ScriptModule* module(std::string_view name) {
        for (const script::ScriptModule& m : registry.modules)
            if (m.name == name) return &m;
        ADD_FAILURE() << "no module " << name;
        return nullptr;
    }
};

// Gives "module:kind name". A block outside any module has an empty module name, so its text
// starts with the colon, and no match reads "none".
std::string described(const std::optional<BlockMatch>& match) {
    if (!match) return "none";
    return std::string(match->module->name) + ":" + std::string(match->block->kind) + " " + std::string(match->block->name);
}

TEST(BlockLookup, SameAsWithAndWithoutKind) {
    // Two blocks share the name c_nato, so the kind in angle brackets decides: with <item> the
    // item is taken, without a kind the hero is. Asking for <look> finds nothing, as a given kind
    // is not dropped in favour of another.
    Registered r({{"a.hvs", "hero c_nato { } item c_nato { } fighter f { import c_nato<item>; } fighter g { import c_nato; }\n"
                            "fighter c_self { import c_self; } fighter h { import c_nato<look>; }\n"
                            "fighter t { import \"03_museum/card\"; }\n"
                            "module m { fighter u { import c_nato; } }"}});
    struct Case {
        const char* key;
        const char* expected;
    } cases[] = {
        {"fighter f", ":item c_nato"},
        {"fighter g", ":hero c_nato"},
        {"fighter c_self", "none"},  // never the block itself
        {"fighter h", "none"},
        {"fighter t", "none"},  // a level's object, not a block
        {"fighter m::u", ":hero c_nato"},  // the name as written, not the module's
    };
    for (const Case& c : cases) EXPECT_EQ(described(resolveSameAs(r.registry, r.block(c.key))), c.expected) << c.key;

    // Here the import names the module itself. No fighter x exists, so m::x falls to the hero,
    // while m::x<item> passes the hero by.
    Registered q({{"a.hvs", "module m { hero x { } item x { } fighter y { import m::x; } fighter z { import m::z; }\n"
                            "  fighter w { import m::x<item>; } }"}});
    EXPECT_EQ(described(resolveSameAs(q.registry, q.block("fighter m::y"))), "m:hero x");  // fighter first, then hero
    EXPECT_EQ(described(resolveSameAs(q.registry, q.block("fighter m::w"))), "m:item x");
    EXPECT_EQ(described(resolveSameAs(q.registry, q.block("fighter m::z"))), "none");  // never the block itself
}

TEST(BlockLookup, BlockPathTriesPrefixesInOrder) {
    Registered r({{"a.hvs", "fighter c_nato { hp = 1; } item medkit { }"},
                  {"b.hvs", "module characters { fighter c_nato { hp = 2; } }"}});
    // Each prefix is put before the path's stem to make a registry key. For "chars/c_nato.hvs" the
    // stem is c_nato, and "fighter characters::" is tried first, so the module's block wins over
    // the one outside it.
    const std::string_view fighterPrefixes[] = {"fighter characters::", "fighter "};
    const std::string_view barePrefixes[] = {"fighter "};
    const std::string_view itemPrefixes[] = {"weapon weapons::", "item items::", "weapon ", "item "};
    EXPECT_EQ(described(resolveBlockPath(r.registry, "chars/c_nato.hvs", fighterPrefixes)), "characters:fighter c_nato");
    EXPECT_EQ(described(resolveBlockPath(r.registry, "chars\\C_NATO", barePrefixes)), ":fighter c_nato");
    // Just the last extension is cut, so the key asked for ends in medkit.a and no block has that
    // name.
    EXPECT_EQ(described(resolveBlockPath(r.registry, "x/medkit.a.b", itemPrefixes)), "none");  // stem medkit.a
    EXPECT_EQ(described(resolveBlockPath(r.registry, "x/Medkit.dat", itemPrefixes)), ":item medkit");
    // A stem may carry its own module: "fighter " plus "characters::c_nato" is already a full key.
    EXPECT_EQ(described(resolveBlockPath(r.registry, "characters::c_nato", barePrefixes)), "characters:fighter c_nato");
    EXPECT_EQ(described(resolveBlockPath(r.registry, "nobody", fighterPrefixes)), "none");
    // A name of 300 letters must come back as no match, not as a failure.
    const std::string longName(300, 'a');
    EXPECT_EQ(described(resolveBlockPath(r.registry, longName, fighterPrefixes)), "none");
}

TEST(BlockLookup, ChildBlocksDepthFirst) {
    // The item lies inside the path, one level deeper than the look and the weapon of the same
    // name. A search of the direct children alone would miss it.
    Registered r({{"a.hvs", "level l { path p { item key { } } look key { } weapon Key { } }"}});
    const DataBlock& level = r.block("level l");
    const DataBlock* found = findItemOrFighterBlock(level, "KEY");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->kind, "item");
    EXPECT_EQ(findItemOrFighterBlock(level, "p"), nullptr);  // a path is no item
}

TEST(BlockLookup, FieldsFollowTheArchetypeChainToItsLimit) {
    // b0 holds the field; bN's archetype is bN-1. As many imports are followed
    // as making an object follows, and no more.
    auto chain = [](int length) {
        // A chain of length n holds b0 to b(n-1), so reaching b0 from the last block takes n-1
        // imports.
        std::string text = "module m { fighter b0 { armor = 7; var int luck = 3; }\n";
        for (int i = 1; i < length; ++i)
            text += "fighter b" + std::to_string(i) + " : b" + std::to_string(i - 1) + " { }\n";
        return text + "}";
    };
    // The block numbers below are picked for a limit of 16; a changed limit stops the build here
    // instead of failing the checks in a puzzling way.
    static_assert(script::kImportChainLimit == 16);
    Registered seventeen({{"a.hvs", chain(17)}});
    // From b16 to b0 is 16 imports, exactly the limit, so the field is still reached.
    auto found = findFieldInScopes(seventeen.registry, seventeen.module("m"), seventeen.block("fighter m::b16"), "armor");
    ASSERT_TRUE(found);
    EXPECT_EQ(literalAsInt(*found->value), 7);
    // A var is found in any letter case, but a plain field such as armor must be spelled exactly,
    // as the next check shows.
    EXPECT_TRUE(findFieldInScopes(seventeen.registry, seventeen.module("m"), seventeen.block("fighter m::b16"), "LUCK"));
    EXPECT_FALSE(findFieldInScopes(seventeen.registry, seventeen.module("m"), seventeen.block("fighter m::b16"), "Armor"));

    Registered twenty({{"a.hvs", chain(20)}});
    // b17 needs 17 imports and stops one short of b0. b16 in the same script still succeeds, so
    // the distance decides and not the chain's total length.
    EXPECT_FALSE(findFieldInScopes(twenty.registry, twenty.module("m"), twenty.block("fighter m::b17"), "armor"));
    EXPECT_TRUE(findFieldInScopes(twenty.registry, twenty.module("m"), twenty.block("fighter m::b16"), "armor"));
}

TEST(BlockLookup, QualifiedNames) {
    // The split falls at the last pair of colons: in "a::b::c" that is index 4, parting "a::b"
    // from "c". A single colon is no separator.
    EXPECT_EQ(splitQualifiedName("a::b::c"), 4u);
    EXPECT_FALSE(splitQualifiedName(":"));
    EXPECT_FALSE(splitQualifiedName("abc"));
    NameBuffer buffer;
    ASSERT_TRUE(formatQualifiedName(buffer, "characters", "c_nato"));
    EXPECT_EQ(buffer.view(), "characters::c_nato");
    ASSERT_TRUE(formatBlockName(buffer, "fighter ", "c_nato"));
    EXPECT_EQ(buffer.view(), "fighter c_nato");
    // 250 letters, two colons and five letters make 257 characters, more than the buffer takes.
    // The call returns an error and no shortened name.
    auto full = formatQualifiedName(buffer, std::string(250, 'a'), "bcdef");
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error(), Error::NoSpaceLeft);
    std::string stream;
    writeQualifiedName(stream, "m", "x");
    EXPECT_EQ(stream, "m::x");
    EXPECT_EQ(formatNoComponentError("Patrol"), "no component Patrol");
}

}  // namespace
}  // namespace halvren::core
