#include "script/script_sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/fs.h"
#include "base/log.h"
#include "script/project_scan.h"
#include "support/temp_dir.h"

namespace halvren::script {
namespace {

// `levels` nested folders d1/d2/…; the deepest the walk still lists is
// fs::walkDepthLimit levels below src.
std::string nested(int levels) {
    std::string path;
    for (int i = 1; i <= levels; ++i) path += "d" + std::to_string(i) + "/";
    return path;
}

// One small tree, and whether the game (loadProject) and the script tools
// (hvs_parse) take each file. Both go through one collector, so both lists
// must be exactly the taken files in byte order.
TEST(ScriptSources, OneTreeSeenAlikeByTheGameAndTheTools) {
    struct Case {
        std::string path;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"a.hvs", true},
        {"a/b.hvs", true},  // after "a.hvs": paths sort byte by byte, not folder first
        {"UPPER.HVS", true},
        {"mixed.Hvs", true},
        {"notes.txt", false},
        {"hvs", false},
        {"assets/skipped.hvs", false},
        {"Assets/kept.hvs", true},  // only the asset root's exact name is left out
        {"sub/assets/kept.hvs", true},
        {nested(fs::walkDepthLimit) + "deepest.hvs", true},
        {nested(fs::walkDepthLimit + 1) + "too_deep.hvs", false},
    };
    testing::TempDir dir;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        dir.write("src/" + c.path, "fn f() { }\n");
        if (c.taken) expected.push_back(c.path);
    }
    std::sort(expected.begin(), expected.end());

    LogCapture log;
    auto collected = collectScriptPaths(dir.file("src"));
    ASSERT_TRUE(collected.ok());
    EXPECT_EQ(*collected, expected);
    const std::string tooDeepFolder = nested(fs::walkDepthLimit + 1);
    EXPECT_TRUE(log.contains("warning: " + tooDeepFolder.substr(0, tooDeepFolder.size() - 1) +
                             ": folders nested too deep, left out"))
        << log.text();

    auto scanned = scanProjectScripts(dir.path());
    ASSERT_TRUE(scanned.ok());
    EXPECT_EQ(scanned->fileNames, expected);
    EXPECT_EQ(scanned->leftOut, 0u);
}

TEST(ScriptSources, AnUnlistableFolderFailsTheCollection) {
    testing::TempDir dir;
    EXPECT_EQ(collectScriptPaths(dir.file("src")).error(), Error::FileNotFound);
    dir.write("src", "a file, not a folder");
    EXPECT_FALSE(collectScriptPaths(dir.file("src")).ok());
}

}  // namespace
}  // namespace halvren::script
