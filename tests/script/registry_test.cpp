#include <gtest/gtest.h>

#include <memory>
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
    std::vector<std::unique_ptr<test::ParsedScript>> parsed;
    PackageRegistry registry;
    ScriptDiagnostic diagnostic;

    explicit Registered(std::vector<Source> sources, bool withFoundation = false) {
        if (withFoundation) add(registeredFoundationText(), "engine.hvs", true);
        for (const Source& s : sources) add(s.text, s.file, false);
    }
    void add(std::string_view text, std::string_view name, bool foundation) {
        parsed.push_back(test::parseScript(text, name, foundation));
        if (parsed.back()->file) registry.files.push_back(*parsed.back()->file);
        else ADD_FAILURE() << name << ": " << parsed.back()->diagnostic.message;
    }
    // "ok", or "<file>:<line>: <message>".
    std::string outcome() {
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
    EXPECT_EQ(r.registry.blocks.count("fighter a::b::c::c_nato"), 1u);
    EXPECT_EQ(r.registry.blockNames.count("a::b::c::c_nato"), 1u);
    for (const char* package : {"foundation", "a", "a::b", "a::b::c"}) EXPECT_EQ(r.registry.packages.count(package), 1u) << package;
    EXPECT_EQ(r.registry.packages.count("A"), 0u);
    // The foundation file's modules are not copied into the module list.
    for (const ScriptModule& module : r.registry.modules) EXPECT_TRUE(module.name.empty() || module.name.substr(0, 1) == "a");
}

TEST(Registry, ProjectFileNamedLikeTheFoundationIsAProjectFile) {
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
    const auto buckets = r.registry.functions.bucket_count();
    r.registry.files.clear();
    ASSERT_EQ(r.outcome(), "ok");
    EXPECT_TRUE(r.registry.functions.empty());
    EXPECT_TRUE(r.registry.modules.empty());
    EXPECT_EQ(r.registry.functions.bucket_count(), buckets);
    EXPECT_EQ(r.registry.warnings.size(), 1u);
    EXPECT_EQ(r.registry.savedWarningCount, 1u);
    EXPECT_EQ(r.registry.packages.count("foundation"), 1u);
}

TEST(Registry, FindingBlocks) {
    Registered r(std::vector<Source>{{"a.hvs", "hero solo { }\nfighter loose { }\nmodule m { fighter x { } hero h { } }"}});
    ASSERT_EQ(r.outcome(), "ok");
    auto name = [](std::optional<BlockMatch> m) {
        return m ? std::string(m->block->kind) + " " + std::string(m->module->name) + "::" + std::string(m->block->name)
                 : std::string("none");
    };
    EXPECT_EQ(name(findBlockOfKind(r.registry, "m", "fighter", "h")), "hero m::h");
    EXPECT_EQ(name(findBlockOfKind(r.registry, "", "fighter", "solo")), "hero ::solo");
    EXPECT_EQ(name(findBlockOfKind(r.registry, "m", "hero", "x")), "none");
    EXPECT_EQ(name(findBlock(r.registry, "m", "fighter", "h")), "none");
    // A block outside any module is found from a named module by the second key.
    EXPECT_EQ(name(findBlock(r.registry, "m", "fighter", "loose")), "fighter ::loose");
    EXPECT_EQ(name(findBlock(r.registry, "m", "fighter", std::string(300, 'x'))), "none");
}

TEST(Registry, KeyBuilders) {
    EXPECT_EQ(declarationKey("fighter", "characters::c_nato"), "fighter characters::c_nato");
    EXPECT_EQ(moduleDeclarationKey("level", "", "l"), "level ::l");
    EXPECT_EQ(moduleDeclarationKey("level", "m", "l"), "level m::l");
    EXPECT_EQ(joinPath("dir", "x.hvs"), "dir/x.hvs");
    EXPECT_TRUE(isReservedNamespace("events"));
    EXPECT_FALSE(isReservedNamespace("classic"));
    EXPECT_FALSE(isReservedNamespace("Gui"));
    ScriptDiagnostic d;
    EXPECT_EQ(definedTwiceDiagnostic(d, "f.hvs", 4, "trait ", "m::T"), Error::LinkError);
    EXPECT_EQ(d.message, "trait m::T is defined twice");
    EXPECT_EQ(d.line, 4u);
}

}  // namespace
}  // namespace halvren::script
