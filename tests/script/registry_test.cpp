/*
 * Checks how parsed script files become the package registry: the keys declarations are filed
 * under, the clashes that stop a registration, and the lookups that read the maps. Registered
 * parses each source and appends it to the registry's file list. registerPackages then builds the
 * maps from the whole list, while registerAddedFile takes in a file just appended and falls back
 * to a rebuild when the maps are not current. A failed registration leaves the faulty file in the
 * list, so the caller has to remove it before registering again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <string>
#include <vector>

#include "script/registry.h"
#include "script/traits.h"
#include "support/script_tree.h"

namespace halvren::script {
namespace {

struct Source {
    const char* file;
    const char* text;
};

// Parses the sources into one registry, file by file as the level start does.
struct Registered {
    // Declared before the registry, so it is destroyed after it. The unique_ptr keeps each parsed
    // script at one address while the vector grows.
    std::vector<std::unique_ptr<test::ParsedScript>> parsed;
    PackageRegistry registry;
    ScriptDiagnostic diagnostic;

    // Only fills the file list; the maps stay unbuilt until a registration is called. The
    // foundation goes in first, ahead of the project's files.
    explicit Registered(std::vector<Source> sources, bool withFoundation = false) {
        if (withFoundation) add(registeredFoundationText(), "engine.hvs", true);
        for (const Source& s : sources) add(s.text, s.file, false);
    }
    void add(std::string_view text, std::string_view name, bool foundation) {
        parsed.push_back(test::parseScript(text, name, foundation));
        // A source that does not parse fails the test but does not end it, and its file never
        // reaches the registry.
        if (parsed.back()->file) registry.files.push_back(*parsed.back()->file);
        else ADD_FAILURE() << name << ": " << parsed.back()->diagnostic.message;
    }
    // "ok", or "<file>:<line>: <message>".
    std::string outcome() {
        // Registers the whole file list anew, so a test may change the list and call this again.
        // Only a LinkError is shown with its place; another error gives just its name.
        auto status = registerPackages(registry, diagnostic);
        if (status) return "ok";
        if (status.error() != Error::LinkError) return std::string(errorName(status.error()));
        return std::string(diagnostic.file) + ":" + std::to_string(diagnostic.line) + ": " + diagnostic.message;
    }
};

TEST(Registry, FaultsWithTheirPlace) {
    struct Case {
        std::vector<Source> sources;
        const char* expected;
    };
    const Case cases[] = {
        {{{"a.hvs", "module classic { }"}}, "a.hvs:0: classic: reserved package"},
        {{{"a.hvs", "module foundation::x { }"}}, "a.hvs:0: foundation: reserved package"},
        {{{"a.hvs", "module gui { }"}}, "a.hvs:0: gui: reserved package"},
        {{{"a.hvs", "module events::more { }"}}, "a.hvs:0: events: reserved package"},
        {{{"a.hvs", "module Classic { } module mygui { } module my::gui { }"}}, "ok"},
        {{{"a.hvs", "module m { fn F() { } }"}, {"b.hvs", "\n\nmodule m { fn F() { } }"}}, "b.hvs:3: m::F is defined twice"},
        {{{"a.hvs", "module m { component C for fighter { } }"}, {"b.hvs", "module m {\n component C for fighter { } }"}},
         "b.hvs:2: m::C is defined twice"},
        {{{"a.hvs", "trait T { }\ntrait T { }"}}, "a.hvs:2: trait T is defined twice"},
        {{{"a.hvs", "module a::b { }\ntrait a { }"}}, "a.hvs:2: a is both a trait and a module"},
        {{{"a.hvs", "module m { fighter x { } hero x { } }"}}, "ok"},
        {{{"a.hvs", "module m { fighter x { }\n fighter x { } }"}}, "a.hvs:2: fighter m::x is defined twice"},
        {{{"a.hvs", "module m { struct S { int a; }\n enum S { x } }"}}, "a.hvs:2: m::S is defined twice"},
        {{{"a.hvs", "\nhost H : fighter { }"}},
         "a.hvs:2: host H: a data block kind's fields are the engine's (foundation/hosts.hvs)"},
        {{{"a.hvs", "host H : fighter { int hp; }"}},
         "a.hvs:1: host H: a data block kind's fields are the engine's (foundation/hosts.hvs)"},
    };
    for (const Case& c : cases) {
        // A fresh registry for each case, so names from one case cannot clash with those of the
        // next.
        Registered r(c.sources);
        EXPECT_EQ(r.outcome(), c.expected) << c.sources.front().text;
    }
}

TEST(Registry, KeysPackagesAndFoundationTypes) {
    Registered r({{"p.hvs", "struct Place { int x; }\nmodule a::b::c { fn f() { } fighter c_nato { } }"}}, true);
    ASSERT_EQ(r.outcome(), "ok") << r.diagnostic.message;
    // A project Place does not meet the foundation's, which sits under foundation.
    EXPECT_EQ(r.registry.types.count("Place"), 1u);
    EXPECT_EQ(r.registry.types.count("foundation::Place"), 1u);
    EXPECT_EQ(r.registry.types.at("foundation::ItemPlace").tag, 1);
    EXPECT_EQ(r.registry.types.at("foundation::Place").tag, 0);
    EXPECT_EQ(r.registry.functions.count("a::b::c::f"), 1u);
    // A block is filed twice: in blocks under its kind and path, and in blockNames under the path
    // alone.
    EXPECT_EQ(r.registry.blocks.count("fighter a::b::c::c_nato"), 1u);
    EXPECT_EQ(r.registry.blockNames.count("a::b::c::c_nato"), 1u);
    // Module a::b::c enters each of its prefixes as a package too. Package names keep their case,
    // so A is not there.
    for (const char* package : {"foundation", "a", "a::b", "a::b::c"}) EXPECT_EQ(r.registry.packages.count(package), 1u) << package;
    EXPECT_EQ(r.registry.packages.count("A"), 0u);
    // The foundation file's modules are not copied into the module list.
    for (const ScriptModule& module : r.registry.modules) EXPECT_TRUE(module.name.empty() || module.name.substr(0, 1) == "a");
}

TEST(Registry, ProjectFileNamedLikeTheFoundationIsAProjectFile) {
    // The flag given to the parser marks the foundation, not the file name, so this engine.hvs
    // gets no right to a reserved package.
    Registered r(std::vector<Source>{{"engine.hvs", "module gui { }"}});
    EXPECT_EQ(r.outcome(), "engine.hvs:0: gui: reserved package");
}

TEST(Registry, RebuildKeepsCapacityAndTheCheckersRecords) {
    Registered r(std::vector<Source>{{"a.hvs", "module m { fn f() { } fn g() { } fighter x { } }"}});
    ASSERT_EQ(r.outcome(), "ok");
    ScriptDiagnostic warning;
    warning.message = "kept";
    r.registry.warnings.push_back(warning);
    r.registry.savedWarningCount = 1;
    // Clearing a hash map in place keeps its buckets, while a newly made map would start small
    // again. An equal count after the rebuild shows the storage was reused.
    const auto buckets = r.registry.functions.bucket_count();
    r.registry.files.clear();
    ASSERT_EQ(r.outcome(), "ok");
    EXPECT_TRUE(r.registry.functions.empty());
    EXPECT_TRUE(r.registry.modules.empty());
    EXPECT_EQ(r.registry.functions.bucket_count(), buckets);
    // Warnings and their saved count belong to the checker, so a rebuild that empties the maps
    // must leave them alone.
    EXPECT_EQ(r.registry.warnings.size(), 1u);
    EXPECT_EQ(r.registry.savedWarningCount, 1u);
    // The file list is empty and no foundation source was ever added, so the registration itself
    // enters this package.
    EXPECT_EQ(r.registry.packages.count("foundation"), 1u);
}

// Everything a registration leaves in the maps, in one comparable text.
std::string registeredState(const PackageRegistry& registry) {
    // Hash containers iterate in no fixed order, so the keys are sorted before they are joined;
    // otherwise equal maps could give different texts.
    auto sortedKeys = [](const auto& map) {
        std::vector<std::string> keys;
        for (const auto& entry : map) {
            using Entry = std::decay_t<decltype(entry)>;
            // Sets yield the string itself and maps a pair. The branch is chosen at compile time,
            // since entry.first does not exist for a string.
            if constexpr (std::is_same_v<Entry, std::string> || std::is_same_v<Entry, std::string_view>)
                keys.push_back(std::string(entry));
            else
                keys.push_back(entry.first);
        }
        std::sort(keys.begin(), keys.end());
        std::string text;
        for (const std::string& key : keys) text += key + ",";
        return text + "\n";
    };
    std::string state = sortedKeys(registry.functions) + sortedKeys(registry.components) + sortedKeys(registry.traits) +
                        sortedKeys(registry.types) + sortedKeys(registry.packages) + sortedKeys(registry.blocks) +
                        sortedKeys(registry.blockNames);
    // Written in the container's own order, unlike the keys above. A name held with two kinds adds
    // ":2," after it.
    for (const auto& [name, kinds] : registry.blockKindsByName) state += name + ":" + std::to_string(kinds.size()) + ",";
    // The at call throws if an ordered trait has no module recorded, so a gap between the two maps
    // fails the test too.
    for (const auto& [name, trait] : registry.traitOrder) state += name + "@" + std::to_string(registry.declarationModules.at(trait)) + ",";
    for (const ScriptModule& module : registry.modules) state += std::string(module.name) + ";";
    return state;
}

TEST(Registry, AddingFilesOneByOneMatchesARebuildAfterEach) {
    // Each sequence is registered file by file as the level start does: a
    // failing file is dropped and the rest rebuilt. Adding only the new
    // file's declarations must give the same outcomes and the same maps.
    const std::vector<std::vector<Source>> sequences = {
        {{"a.hvs", "module m { fn F() { } fighter x { } hero x { } }"},
         {"b.hvs", "\n\nmodule m { fn F() { } }"},
         {"c.hvs", "module m { fn G() { } component C for fighter { } }\nmodule n { trait T { } }"}},
        // An earlier trait meets a later module, and a later trait an earlier module.
        {{"a.hvs", "trait a { }\ntrait z { }"}, {"b.hvs", "module q { }\nmodule a::b { }"}, {"c.hvs", "\ntrait q { }"}},
        // A dropped file's names are free again for a later one.
        {{"a.hvs", "module m { fn F() { } }"},
         {"b.hvs", "module gui { }\nmodule m { fn H() { } }"},
         {"c.hvs", "module m { fn H() { }\n struct S { int a; }\n enum S { x } }"},
         {"d.hvs", "module m { fn H() { } struct S { int a; } }"}},
        {{"a.hvs", "struct Place { int x; }"}, {"b.hvs", "module m {\n fighter x { }\n fighter x { } }"},
         {"c.hvs", "module m { fighter x { } }"}},
    };
    for (const std::vector<Source>& sources : sequences) {
        // Neither side has been registered yet, so the first registerAddedFile meets unbuilt maps
        // and has to take in the foundation along with the new file.
        Registered added({}, true), rebuilt({}, true);
        std::vector<std::string> addedOutcomes, rebuiltOutcomes;
        // Runs one registration and notes its outcome. On failure it drops the newest file and
        // rebuilds from the rest, which registered before and so must succeed again. In the first
        // sequence b.hvs fails with m::F defined twice and is removed, and c.hvs is then added on
        // top of a.hvs alone.
        auto step = [](Registered& r, auto&& registration, std::vector<std::string>& outcomes) {
            auto status = registration(r.registry, r.diagnostic);
            outcomes.push_back(status ? "ok"
                                      : std::string(r.diagnostic.file) + ":" + std::to_string(r.diagnostic.line) + ": " +
                                            r.diagnostic.message);
            if (status) return;
            r.registry.files.pop_back();
            // A diagnostic of its own, so the rebuild cannot overwrite the one the failed
            // registration filled in.
            ScriptDiagnostic rebuild;
            EXPECT_TRUE(registerPackages(r.registry, rebuild));
        };
        for (const Source& source : sources) {
            added.add(source.text, source.file, false);
            rebuilt.add(source.text, source.file, false);
            step(added, registerAddedFile, addedOutcomes);
            step(rebuilt, registerPackages, rebuiltOutcomes);
            // Compared after each file, so a difference is pinned to the step that caused it.
            EXPECT_EQ(registeredState(added.registry), registeredState(rebuilt.registry)) << source.file;
        }
        EXPECT_EQ(addedOutcomes, rebuiltOutcomes) << sources.front().text;
        // Each sequence must hold at least one success and one failure. Without both, equal
        // outcomes would say nothing about the drop and rebuild path.
        EXPECT_NE(std::find(rebuiltOutcomes.begin(), rebuiltOutcomes.end(), "ok"), rebuiltOutcomes.end());
        EXPECT_NE(std::count(rebuiltOutcomes.begin(), rebuiltOutcomes.end(), "ok"), std::ptrdiff_t(sources.size()));
    }
}

TEST(Registry, AddingAFileToMapsThatAreNotCurrentRebuilds) {
    {
        // Maps never built lack the foundation package.
        Registered fresh(std::vector<Source>{{"a.hvs", "use foundation;\ntrait foundation { }"}});
        EXPECT_FALSE(registerAddedFile(fresh.registry, fresh.diagnostic));
        EXPECT_EQ(fresh.diagnostic.message, "foundation is both a trait and a module");
    }
    Registered r(std::vector<Source>{{"a.hvs", "module m { fn F() { } }"}}, true);
    ASSERT_EQ(r.outcome(), "ok");
    // The list changed without a registration: the maps still hold m::F.
    r.registry.files.pop_back();
    // The list is back to two files, as many as were registered, so its length alone does not show
    // that a.hvs was replaced. Adding only the new declarations would clash with the stale m::F.
    r.add("module m { fn F() { } }", "b.hvs", false);
    EXPECT_TRUE(registerAddedFile(r.registry, r.diagnostic)) << r.diagnostic.message;
    // After a failure nothing counts as registered, so the next file rebuilds too.
    r.add("module m { fn F() { } }", "c.hvs", false);
    EXPECT_FALSE(registerAddedFile(r.registry, r.diagnostic));
    EXPECT_EQ(r.registry.registeredFiles, 0u);
    r.registry.files.pop_back();
    r.add("module m { fn G() { } }", "d.hvs", false);
    ASSERT_TRUE(registerAddedFile(r.registry, r.diagnostic)) << r.diagnostic.message;
    // The foundation, b.hvs and d.hvs. The failed c.hvs was removed from the list and is not
    // counted.
    EXPECT_EQ(r.registry.registeredFiles, 3u);
    EXPECT_EQ(r.registry.functions.size(), 2u);
    EXPECT_EQ(r.registry.functions.count("m::G"), 1u);
}

TEST(Registry, FindingBlocks) {
    Registered r(std::vector<Source>{{"a.hvs", "hero solo { }\nfighter loose { }\nmodule m { fighter x { } hero h { } }"}});
    ASSERT_EQ(r.outcome(), "ok");
    // Writes a match as kind, module and name. A block outside any module still has a module to
    // read, one with an empty name, hence "hero ::solo".
    auto name = [](std::optional<BlockMatch> m) {
        return m ? std::string(m->block->kind) + " " + std::string(m->module->name) + "::" + std::string(m->block->name)
                 : std::string("none");
    };
    // findBlockOfKind accepts a hero where a fighter is asked for, but not a fighter for a hero.
    // findBlock takes the kind literally, so the same question misses there.
    EXPECT_EQ(name(findBlockOfKind(r.registry, "m", "fighter", "h")), "hero m::h");
    EXPECT_EQ(name(findBlockOfKind(r.registry, "", "fighter", "solo")), "hero ::solo");
    EXPECT_EQ(name(findBlockOfKind(r.registry, "m", "hero", "x")), "none");
    EXPECT_EQ(name(findBlock(r.registry, "m", "fighter", "h")), "none");
    // A block outside any module is found from a named module by the second key.
    EXPECT_EQ(name(findBlock(r.registry, "m", "fighter", "loose")), "fighter ::loose");
    // A name of 300 letters is a plain miss like any other.
    EXPECT_EQ(name(findBlock(r.registry, "m", "fighter", std::string(300, 'x'))), "none");
}

TEST(Registry, KeyBuilders) {
    EXPECT_EQ(declarationKey("fighter", "characters::c_nato"), "fighter characters::c_nato");
    // An empty module still leaves the two colons, which keeps the key apart from a declarationKey
    // of the bare name.
    EXPECT_EQ(moduleDeclarationKey("level", "", "l"), "level ::l");
    EXPECT_EQ(moduleDeclarationKey("level", "m", "l"), "level m::l");
    EXPECT_EQ(joinPath("dir", "x.hvs"), "dir/x.hvs");
    EXPECT_TRUE(isReservedNamespace("events"));
    // A module named classic is refused as a reserved package all the same, so this function does
    // not cover the full list of refused names.
    EXPECT_FALSE(isReservedNamespace("classic"));
    EXPECT_FALSE(isReservedNamespace("Gui"));
    ScriptDiagnostic d;
    // The kind is put in front of the name unchanged, so it has to bring its own trailing space.
    // The error comes back for the caller to return.
    EXPECT_EQ(definedTwiceDiagnostic(d, "f.hvs", 4, "trait ", "m::T"), Error::LinkError);
    EXPECT_EQ(d.message, "trait m::T is defined twice");
    EXPECT_EQ(d.line, 4u);
}

}  // namespace
}  // namespace halvren::script
