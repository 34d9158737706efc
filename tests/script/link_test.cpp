#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "script/link.h"
#include "support/failing_allocation.h"
#include "support/script_tree.h"

namespace halvren::script {
namespace {

struct Source {
    const char* file;
    const char* text;
};

struct Linked {
    std::vector<std::unique_ptr<test::ParsedScript>> parsed;
    std::vector<ScriptFile> files;
    Arena arena;
    LinkResult result;

    explicit Linked(std::vector<Source> sources) {
        for (const Source& s : sources) {
            parsed.push_back(test::parseScript(s.text, s.file));
            EXPECT_TRUE(parsed.back()->file) << s.file << ": " << parsed.back()->diagnostic.message;
            if (parsed.back()->file) files.push_back(*parsed.back()->file);
        }
        auto linked = linkProject(arena, files);
        EXPECT_TRUE(linked) << errorName(linked.error());
        if (linked) result = *linked;
    }
    std::string warning() const {
        if (!result.hasWarning) return "none";
        return std::string(result.warning.file) + ":" + std::to_string(result.warning.line) + ": " + result.warning.message;
    }
    // Per file, its blocks as "kind name[:archetype](fields|vars|attaches|children)".
    std::string blocks() const {
        std::string out;
        for (const ScriptFile& file : files) {
            out += std::string(file.fileName) + ":";
            for (const ScriptModule* m : file.modules)
                for (const DataBlock& b : m->blocks) {
                    out += " " + std::string(b.kind) + " " + std::string(b.name);
                    if (!b.archetype.empty()) out += ":" + std::string(b.archetype);
                    out += "(";
                    for (const BlockField& f : b.fields) out += std::string(f.name) + ",";
                    out += "|";
                    for (const FieldDecl& v : b.vars) out += std::string(v.name) + ",";
                    out += "|";
                    for (const BlockAttach& a : b.attaches) out += std::string(a.component) + ",";
                    out += "|";
                    for (const DataBlock& c : b.blocks) out += std::string(c.kind) + " " + std::string(c.name) + ",";
                    if (b.component != nullptr) out += "|code";
                    out += ")";
                }
            out += ";";
        }
        return out;
    }
};

TEST(Linking, JoinsAndConflicts) {
    struct Case {
        std::vector<Source> sources;
        const char* warning;
        const char* blocks;
    };
    const Case cases[] = {
        // Three files; C's second music is left out whole, B's is joined.
        {{{"C.hvs", "\n\nlevel l { music = 2; extra = 1; }"}, {"A.hvs", "level l { a = 1; }"}, {"B.hvs", "level l { music = 1; }"}},
         "C.hvs:3: level l: field music is in B.hvs and C.hvs",
         "C.hvs:;A.hvs: level l(a,music,|||);B.hvs:;"},
        // The base is chosen by file name, not by list order.
        {{{"game.hvs", "level l : base { x = 1; }"}, {"a_mod.hvs", "level l { y = 1; }"}},
         "none", "game.hvs:;a_mod.hvs: level l:base(y,x,|||);"},
        // Equal archetypes do not conflict; differing ones do.
        {{{"a.hvs", "level l : base { }"}, {"b.hvs", "level l : base { }"}}, "none", "a.hvs: level l:base(|||);b.hvs:;"},
        {{{"a.hvs", "level l : base { }"}, {"b.hvs", "\nlevel l : other { }"}},
         "b.hvs:2: level l: archetype other here, base in a.hvs", "a.hvs: level l:base(|||);b.hvs:;"},
        {{{"a.hvs", "level l { var int n; }"}, {"b.hvs", "level l { var n; }"}},
         "b.hvs:1: level l: var n is in a.hvs and b.hvs", "a.hvs: level l(|n,||);b.hvs:;"},
        {{{"a.hvs", "level l { attach Patrol(); }"}, {"b.hvs", "level l { attach Patrol(); }"}},
         "b.hvs:1: level l: attach Patrol is in a.hvs and b.hvs", "a.hvs: level l(||Patrol,|);b.hvs:;"},
        // A child guard that is an actor in one file and an area in another.
        {{{"a.hvs", "level l { actor guard { } }"}, {"b.hvs", "level l { area guard { } }"}},
         "b.hvs:1: level l: area guard is in a.hvs and b.hvs", "a.hvs: level l(|||actor guard,);b.hvs:;"},
        {{{"a.hvs", "level l { fn OnEnter() { } }"}, {"b.hvs", "level l { fn OnShown() { } }"}},
         "b.hvs:1: level l: its own code is in a.hvs and b.hvs", "a.hvs: level l(||||code);b.hvs:;"},
        // A level and a battle of one name, and levels of two modules, are apart.
        {{{"a.hvs", "level l { x = 1; } module m { level l { x = 1; } }"}, {"b.hvs", "battle l { x = 1; }"}},
         "none", "a.hvs: level l(x,|||) level l(x,|||);b.hvs: battle l(x,|||);"},
        // Only the first group's conflict is told.
        {{{"a.hvs", "level p { x = 1; } level q { y = 1; }"}, {"b.hvs", "level p { x = 2; } level q { y = 2; }"}},
         "b.hvs:1: level p: field x is in a.hvs and b.hvs", "a.hvs: level p(x,|||) level q(y,|||);b.hvs:;"},
        // A joined file loses the block and keeps its other declarations.
        {{{"a.hvs", "level l { }"}, {"b.hvs", "level l { z = 1; } fighter f { }"}},
         "none", "a.hvs: level l(z,|||);b.hvs: fighter f(|||);"},
        // Other kinds are the registry's to judge.
        {{{"a.hvs", "fighter f { x = 1; }"}, {"b.hvs", "fighter f { x = 2; }"}},
         "none", "a.hvs: fighter f(x,|||);b.hvs: fighter f(x,|||);"},
    };
    for (const Case& c : cases) {
        Linked linked(c.sources);
        EXPECT_EQ(linked.warning(), c.warning) << c.sources.front().text;
        EXPECT_EQ(linked.blocks(), c.blocks) << c.sources.front().text;
    }
}

// Per joined block, where each field, var, attach and child came from.
std::string shares(const std::vector<ScriptFile>& files) {
    std::string out;
    for (const ScriptFile& file : files)
        for (const ScriptModule* m : file.modules)
            for (const DataBlock& b : m->blocks) {
                if (b.parts.empty()) continue;
                auto place = [&](BlockList list, std::uint32_t i) {
                    const BlockPart* part = partOf(b, list, i);
                    return part == nullptr ? std::string("?") : std::string(part->file) + ":" + std::to_string(part->line);
                };
                out += std::string(b.name) + "[";
                for (std::uint32_t i = 0; i < b.fields.count; ++i) out += std::string(b.fields[i].name) + "@" + place(BlockList::fields, i) + " ";
                for (std::uint32_t i = 0; i < b.vars.count; ++i) out += std::string(b.vars[i].name) + "@" + place(BlockList::vars, i) + " ";
                for (std::uint32_t i = 0; i < b.attaches.count; ++i)
                    out += std::string(b.attaches[i].component) + "@" + place(BlockList::attaches, i) + " ";
                for (std::uint32_t i = 0; i < b.blocks.count; ++i) out += std::string(b.blocks[i].name) + "@" + place(BlockList::blocks, i) + " ";
                const BlockPart* archetype = archetypePart(b);
                if (archetype != nullptr) out += ":" + std::string(b.archetype) + "@" + std::string(archetype->file);
                out += "]";
            }
    return out;
}

TEST(Linking, AJoinedBlockKnowsTheFileOfEachItem) {
    Linked linked(std::vector<Source>{{"b.hvs", "\n\nlevel l : base { b = 1; var v; attach P(); actor g { } }"},
                                      {"a.hvs", "level l { a = 1; }"},
                                      {"c.hvs", "\nlevel l { c = 1; var w; }"}});
    EXPECT_EQ(shares(linked.files), "l[a@a.hvs:1 b@b.hvs:3 c@c.hvs:2 v@b.hvs:3 w@c.hvs:2 P@b.hvs:3 g@b.hvs:3 :base@b.hvs]");
    // One file's level is no joined block.
    Linked one(std::vector<Source>{{"a.hvs", "level l { a = 1; }"}});
    EXPECT_EQ(shares(one.files), "");
}

TEST(Linking, LeavingAFileOutTakesOnlyItsShare) {
    struct Case {
        std::vector<Source> sources;
        std::size_t leftOut;
        const char* blocks;
        const char* shares;
    };
    const std::vector<Source> three = {{"A.hvs", "level l { a = 1; }"},
                                       {"B.hvs", "level l : base { b = 1; var v; attach P(); actor g { } fn X() { } }"},
                                       {"C.hvs", "level l { c = 1; } fighter f { }"}};
    const Case cases[] = {
        // A share in the middle goes, archetype and code with it.
        {three, 1, "A.hvs: level l(a,c,|||);C.hvs: fighter f(|||);", "l[a@A.hvs:1 c@C.hvs:1 ]"},
        // The base's file goes: the next file holds what the others gave.
        {three, 0, "B.hvs: level l:base(b,c,|v,|P,|actor g,|code);C.hvs: fighter f(|||);",
         "l[b@B.hvs:1 c@C.hvs:1 v@B.hvs:1 P@B.hvs:1 g@B.hvs:1 :base@B.hvs]"},
        // The last share goes; one definition is left, no joined block.
        {{{"A.hvs", "level l { a = 1; }"}, {"B.hvs", "level l { b = 1; }"}}, 1, "A.hvs: level l(a,|||);", ""},
        // A share left out for a conflict with the file that goes is joined now.
        {{{"A.hvs", "level l { a = 1; }"}, {"B.hvs", "level l { b = 1; }"}, {"C.hvs", "\nlevel l { b = 2; }"}}, 1,
         "A.hvs: level l(a,b,|||);C.hvs:;", "l[a@A.hvs:1 b@C.hvs:2 ]"},
    };
    for (const Case& c : cases) {
        Linked linked(c.sources);
        Arena arena;
        ASSERT_TRUE(dropLinkedFile(arena, linked.files, c.leftOut));
        EXPECT_EQ(linked.blocks(), c.blocks) << c.leftOut;
        EXPECT_EQ(shares(linked.files), c.shares) << c.leftOut;
    }
}

TEST(Linking, SortsFileNamesByBytesAndKeepsOneFilesOrder) {
    // "a" is a prefix of "a.x" and sorts first; upper case sorts before lower.
    Linked linked(std::vector<Source>{{"a.x", "level l { p = 1; }"}, {"a", "level l { q = 1; }"}, {"B", "level l { r = 1; }"}});
    EXPECT_EQ(linked.blocks(), "a.x:;a:;B: level l(r,q,p,|||);");
    Linked one(std::vector<Source>{{"a.hvs", "level l { a = 1; } level l { b = 1; }"}});
    EXPECT_EQ(one.blocks(), "a.hvs: level l(a,b,|||);");
}

TEST(Linking, SingleDefinitionsAreLeftAsTheyAre) {
    Linked linked(std::vector<Source>{{"a.hvs", "level l { x = 1; }"}});
    ASSERT_TRUE(linked.parsed[0]->file);
    EXPECT_EQ(linked.files[0].modules.data, linked.parsed[0]->file->modules.data);
    Linked none(std::vector<Source>{});
    EXPECT_FALSE(none.result.hasWarning);
    EXPECT_EQ(fieldKey("x") + varKey("x") + attachKey("x") + childKey("x"), "f xv xa xc x");
}

// Running out of memory while joining comes back as OutOfMemory.
TEST(Linking, RunningOutOfMemoryIsOutOfMemory) {
    int failures = 0;
    for (long allowed = 0;; ++allowed) {
        std::vector<std::unique_ptr<test::ParsedScript>> parsed;
        std::vector<ScriptFile> files;
        for (const char* file : {"a.hvs", "b.hvs"}) {
            parsed.push_back(test::parseScript("level l { x_" + std::string(file, 1) + " = 1; attach Patrol(); }", file));
            ASSERT_TRUE(parsed.back()->file);
            files.push_back(*parsed.back()->file);
        }
        Arena arena;
        Result<LinkResult> linked = Error::Unexpected;
        const bool failed = testing::runFailingAfter(allowed, [&] { linked = linkProject(arena, files); });
        if (linked) {
            EXPECT_TRUE(linked->hasWarning);  // attach Patrol twice
            // The sort's scratch buffer may fail and let the link go on.
            if (!failed) break;
            continue;
        }
        ASSERT_TRUE(failed) << "allowed " << allowed << ": " << errorName(linked.error());
        EXPECT_EQ(linked.error(), Error::OutOfMemory) << "allowed " << allowed;
        ++failures;
    }
    EXPECT_GT(failures, 3);
}

// Joining again without a file runs out of memory as the first join does.
TEST(Linking, LeavingAFileOutRunningOutOfMemoryIsOutOfMemory) {
    int failures = 0;
    for (long allowed = 0;; ++allowed) {
        Linked linked(std::vector<Source>{{"a.hvs", "level l { a = 1; }"},
                                          {"b.hvs", "level l { b = 1; attach P(); }"},
                                          {"c.hvs", "level l { c = 1; var v; }"}});
        Arena arena;
        Status dropped = Error::Unexpected;
        const bool failed = testing::runFailingAfter(allowed, [&] { dropped = dropLinkedFile(arena, linked.files, 1); });
        if (dropped) {
            if (failed) continue;  // the sort's scratch buffer may fail and let the join go on
            EXPECT_EQ(linked.blocks(), "a.hvs: level l(a,c,|v,||);c.hvs:;");
            break;
        }
        ASSERT_TRUE(failed) << "allowed " << allowed;
        EXPECT_EQ(dropped.error(), Error::OutOfMemory) << "allowed " << allowed;
        ++failures;
    }
    EXPECT_GT(failures, 3);
}

}  // namespace
}  // namespace halvren::script
