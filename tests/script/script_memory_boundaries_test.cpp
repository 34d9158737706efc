#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/fs.h"
#include "base/log.h"
#include "base/program_state.h"
#include "classic/class_loading.h"
#include "core/natives/natives.h"
#include "core/hooks/source_name.h"
#include "rules/project.h"
#include "script/registry.h"
#include "script/runtime/runtime.h"
#include "script/script_sources.h"
#include "script/runtime/trait_calls.h"
#include "script/traits.h"
#include "script/value.h"
#include "support/classic_tree.h"
#include "support/failing_allocation.h"
#include "world/objects/block_objects.h"
#include "world/levels/script_stage.h"
#include "world/state/world.h"
#include "support/test_paths.h"

namespace halvren::world {
namespace {

using testing::runFailingAfter;

// A script call that builds strings, a list and a map, calls a nested
// module function, a method of its own component, and emits an event that
// a handler of the component hears.
const std::vector<rules::ProjectSourceFile> kProject = {
    {"a.hvs",
     "module t {\n"
     "    fn Join(a, b) { return a + \"-\" + b; }\n"
     "    fn Build(n) {\n"
     "        var s = Join(\"x\", \"y\");\n"
     "        var long = \"\";\n"
     "        for i in 1 .. 1500 { long = long + \"ab\"; }\n"
     "        var items = [s, n, s + \"z\", long == \"\"];\n"
     "        return {\"items\": items, \"n\": n};\n"
     "    }\n"
     "}\n"
     "component Gauge for fighter {\n"
     "    param int level = 2;\n"
     "    fn Level() { return level; }\n"
     "    fn OnPing(n) { return t::Join(\"heard\", \"it\"); }\n"
     "    fn OnHit(attacker, weapon, amount) {\n"
     "        var tag = t::Join(\"hit\", \"by\") + \"-\" + weapon;\n"
     "        return amount + Level();\n"
     "    }\n"
     "    fn Report(n) {\n"
     "        events::Subscribe(\"ping\", \"OnPing\");\n"
     "        var heard = events::Emit(\"ping\", n);\n"
     "        return [t::Join(\"lv\", \"up\"), t::Build(n), Level(), heard];\n"
     "    }\n"
     "}\n"
     "fighter scout {\n"
     "    attach Gauge(level = 5);\n"
     "}\n"},
};

// The runtime's counters and temporaries, as a call must leave them.
struct CallState {
    std::uint32_t callDepth = 0;
    std::uint32_t emitDepth = 0;
    std::uint32_t evalNesting = 0;
    std::uint32_t argTop = 0;
    std::uint32_t namedTop = 0;
    const script::runtime::ScriptObject* acting = nullptr;
    bool linkedCall = false;
    bool insideCall = false;
    std::size_t scratchBytes = 0;
    bool operator==(const CallState&) const = default;
};

CallState stateOf(const script::runtime::ScriptRuntime& runtime) {
    return {runtime.callDepth, runtime.emitDepth, runtime.evalNesting, runtime.argTop, runtime.namedTop,
            runtime.actingObject, runtime.linkedCall, runtime.insideScriptCall, runtime.scratch.bytesUsed()};
}

std::string describe(const CallState& s) {
    return "depth " + std::to_string(s.callDepth) + " emit " + std::to_string(s.emitDepth) + " nesting " +
           std::to_string(s.evalNesting) + " args " + std::to_string(s.argTop) + "/" + std::to_string(s.namedTop) +
           (s.acting != nullptr ? " acting" : "") + (s.linkedCall ? " linked" : "") + (s.insideCall ? " inside" : "") +
           " scratch " + std::to_string(s.scratchBytes);
}

struct Staged {
    core::SourceNameContext classic;
    state::World world;
    script::runtime::ScriptObject* scout = nullptr;

    Staged() {
        EXPECT_TRUE(runScriptStage(world, &kProject, LevelStartOptions{}, classic));
        auto block = script::findBlockOfKind(world.registry, "", "fighter", "scout");
        EXPECT_TRUE(block);
        if (!block) return;
        auto made = createObjectFromBlock(world, block->module, *block->block, {}, {}, nullptr);
        EXPECT_TRUE(made);
        if (!made) return;
        scout = *made;
        EXPECT_TRUE(script::runtime::subscribeHandler(runtime(), scout->components.at(0), "ping", "OnPing"));
    }
    script::runtime::ScriptRuntime& runtime() { return *world.runtime; }
};

// The answer as writeValue writes it, or the error's name.
std::string answerText(const Result<script::runtime::CallResult>& result) {
    if (!result) return std::string(errorName(result.error()));
    std::string text;
    script::writeValue(text, result->value);
    return text;
}

// Every entry the engine calls a script through.
struct Entry {
    const char* name;
    std::function<Result<script::runtime::CallResult>(Staged&)> call;
    std::string expected;
};

std::vector<Entry> entries() {
    return {
        {"a function by name",
         [](Staged& s) {
             const script::ScriptValue args[] = {script::ScriptValue::ofInt(3)};
             return script::runtime::callObjectFunction(s.runtime(), *s.scout, "Report", args, 1);
         },
         "[\"lv-up\", {\"items\": [\"x-y\", 3, \"x-yz\", false], \"n\": 3}, 5, 1]"},
        {"a trait method",
         [](Staged& s) {
             const script::TraitMethod* method = script::findTraitMethod("Fighter.OnHit");
             script::ScriptValue args[] = {script::ScriptValue::nil(), script::ScriptValue::ofString("axe"),
                                           script::ScriptValue::ofInt(10)};
             script::runtime::ScriptObject* hosts[] = {s.scout};
             return script::runtime::callTraitMethod(s.runtime(), hosts, 1, *method, args, 3);
         },
         "15"},
        {"an event",
         [](Staged& s) -> Result<script::runtime::CallResult> {
             const script::ScriptValue args[] = {script::ScriptValue::ofInt(1)};
             HV_TRY_ASSIGN(std::int32_t ran, script::runtime::emitEvent(s.runtime(), &s.world, "ping", args, 1));
             return script::runtime::CallResult{script::ScriptValue::ofInt(ran), true};
         },
         "1"},
    };
}

// Out of memory anywhere inside a script call comes back from the entry as
// OutOfMemory; the counters, the acting object and the temporaries are as
// before the call, and the next call answers as if nothing had happened.
// Each round starts from a fresh level, so that the first call's compiles
// and caches fail too.
TEST(ScriptCallMemoryBoundaries, AFailedAllocationAnywhereInACallIsOutOfMemoryAndLeavesTheRuntimeAsItWas) {
    setLogLevel(LogLevel::none);
    for (const Entry& entry : entries()) {
        SCOPED_TRACE(entry.name);
        int failures = 0;
        bool reachedTheEnd = false;
        for (long allowed = 0; !reachedTheEnd && allowed < 100000; ++allowed) {
            Staged staged;
            ASSERT_NE(staged.scout, nullptr);
            script::runtime::ScriptRuntime& runtime = staged.runtime();
            const CallState before = stateOf(runtime);
            ASSERT_EQ(describe(before), describe(CallState{}));
            // Arena blocks come from the heap, not from the pool of freed ones.
            resetProgramState();
            Result<script::runtime::CallResult> result = Error::Unexpected;
            const bool failed = runFailingAfter(allowed, [&] { result = entry.call(staged); });
            reachedTheEnd = !failed;
            EXPECT_EQ(describe(stateOf(runtime)), describe(before)) << "allowed " << allowed;
            if (result) {
                // Only a lost cache may fail and let the call go on.
                EXPECT_EQ(answerText(result), entry.expected) << "allowed " << allowed;
                continue;
            }
            ASSERT_TRUE(failed) << "allowed " << allowed << ": " << answerText(result);
            EXPECT_EQ(result.error(), Error::OutOfMemory) << "allowed " << allowed;
            ++failures;
            const Result<script::runtime::CallResult> again = entry.call(staged);
            EXPECT_EQ(answerText(again), entry.expected) << "allowed " << allowed;
            EXPECT_EQ(describe(stateOf(runtime)), describe(before)) << "allowed " << allowed;
        }
        ASSERT_TRUE(reachedTheEnd);
        EXPECT_GT(failures, 0);
    }
    setLogLevel(LogLevel::warn);
}

// The lab project's sources: good files, and one each of a parse, a link
// and a check fault.
std::vector<rules::ProjectSourceFile> labSources() {
    const std::string src = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/lab/src";
    std::vector<rules::ProjectSourceFile> sources;
    auto paths = script::collectScriptPaths(src);
    EXPECT_TRUE(paths);
    if (!paths) return sources;
    for (const std::string& path : *paths) {
        auto text = fs::readFile(fs::join(src, path));
        EXPECT_TRUE(text) << path;
        if (text) sources.push_back({path, std::move(*text)});
    }
    return sources;
}

std::vector<std::string> keptFiles(const state::World& world) {
    std::vector<std::string> names;
    for (const script::ScriptFile& file : world.registry.files) names.emplace_back(file.fileName);
    return names;
}

// The level start's script stage: out of memory anywhere in parsing,
// linking, registering and checking the files ends the stage with
// OutOfMemory; a stage that gets through has left out exactly the failing
// files.
TEST(ScriptCallMemoryBoundaries, AFailedAllocationAnywhereInTheScriptStageIsOutOfMemory) {
    const std::vector<rules::ProjectSourceFile> sources = labSources();
    setLogLevel(LogLevel::none);
    std::vector<std::string> kept;
    {
        core::SourceNameContext classic;
        state::World world;
        ASSERT_TRUE(runScriptStage(world, &sources, {}, classic));
        kept = keptFiles(world);
    }
    ASSERT_EQ(kept.size(), sources.size() + 1 - 3);
    int failures = 0;
    bool reachedTheEnd = false;
    for (long allowed = 0; !reachedTheEnd && allowed < 1000000; ++allowed) {
        core::SourceNameContext classic;
        state::World world;
        Status status = Error::OutOfMemory;
        const bool failed = runFailingAfter(allowed, [&] { status = runScriptStage(world, &sources, {}, classic); });
        reachedTheEnd = !failed;
        if (status) {
            EXPECT_EQ(keptFiles(world), kept) << "allowed " << allowed;
            continue;
        }
        ASSERT_TRUE(failed) << "allowed " << allowed << ": " << errorName(status.error());
        EXPECT_EQ(status.error(), Error::OutOfMemory) << "allowed " << allowed;
        ++failures;
    }
    setLogLevel(LogLevel::warn);
    ASSERT_TRUE(reachedTheEnd);
    EXPECT_GT(failures, 100);
}

}  // namespace
}  // namespace halvren::world

namespace halvren::script::runtime {
namespace {

// An add that runs out of memory leaves the table as it was: the variables
// before it are all found with their values, the new one is not, and the
// next add of it works. Twenty adds cross the point where the index is built
// and where it grows.
TEST(ScriptCallMemoryBoundaries, AVariableAddThatRunsOutOfMemoryLeavesTheTableAsItWas) {
    std::vector<SymbolId> ids;
    for (int i = 0; i < 20; ++i) ids.push_back(*internName("boundary_var_" + std::to_string(i)));
    ScriptObject object;
    int failures = 0;
    for (std::size_t n = 0; n < ids.size(); ++n) {
        for (long allowed = 0;; ++allowed) {
            bool threw = false;
            const bool failed = testing::runFailingAfter(allowed, [&] {
                try {
                    object.vars.add(ids[n], {ScriptValue::ofInt(static_cast<std::int32_t>(n)), VarKind::int_});
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
            });
            ASSERT_EQ(failed, threw) << n;
            ASSERT_EQ(object.vars.count(), threw ? n : n + 1) << n;
            for (std::size_t k = 0; k < n; ++k) {
                auto index = object.vars.indexOf(ids[k]);
                ASSERT_TRUE(index) << n << " " << k;
                EXPECT_EQ(object.vars.slotAt(*index).value.payload.i, static_cast<std::int32_t>(k));
            }
            if (!threw) break;
            EXPECT_FALSE(object.vars.indexOf(ids[n])) << n;
            ++failures;
        }
    }
    EXPECT_GT(failures, 10);
}

}  // namespace
}  // namespace halvren::script::runtime

namespace halvren::classic {
namespace {

// A class load that runs out of memory anywhere (the file parse, the parent
// it inherits, the function slots) is OutOfMemory, and leaves no half-made
// class listed: the next load of the path reads it again and gets it whole.
TEST(ClassLoadMemoryBoundaries, AFailedAllocationAnywhereInAClassLoadLeavesNoHalfMadeClass) {
    int failures = 0;
    for (long allowed = 0;; ++allowed) {
        script::runtime::ScriptRuntime runtime;
        testing::ClassicFiles files;
        files.add("classes/door.s", "#inherit base.s\nint locked;\nfunction open() { locked = 0; }");
        files.add("base.s", "int hp;\nfunction init() { hp = 1; }");
        files.install(runtime);
        Result<script::runtime::ScriptClass*> cls = Error::OutOfMemory;
        const bool failed = testing::runFailingAfter(allowed, [&] { cls = loadClass(runtime, "classes/door.s"); });
        if (cls) {
            EXPECT_FALSE(failed) << allowed;
            break;
        }
        ASSERT_TRUE(failed) << allowed << ": " << errorName(cls.error());
        EXPECT_EQ(cls.error(), Error::OutOfMemory) << allowed;
        ++failures;
        auto again = loadClass(runtime, "classes/door.s");
        ASSERT_TRUE(again) << allowed << ": " << errorName(again.error());
        EXPECT_FALSE((*again)->loading) << allowed;
        ASSERT_NE((*again)->parent, nullptr) << allowed;
        EXPECT_FALSE((*again)->parent->loading) << allowed;
        for (const char* name : {"open", "init"}) {
            auto id = script::lookupSymbol(name);
            EXPECT_TRUE(id && script::runtime::findFunctionInChain(*again, *id) != nullptr) << allowed << " " << name;
        }
    }
    EXPECT_GT(failures, 10);
}

}  // namespace
}  // namespace halvren::classic

namespace halvren::core {
namespace {

// The native table's registration is a boundary; one that runs out of memory
// leaves no native entered that the runtime does not own, and registering
// again then works.
TEST(NativeRegistrationMemoryBoundaries, AFailedRegistrationLeavesNoEntryTheRuntimeDoesNotOwn) {
    int failures = 0;
    for (long allowed = 0;; ++allowed) {
        script::runtime::ScriptRuntime runtime;
        Status status = Error::OutOfMemory;
        const bool failed = testing::runFailingAfter(allowed, [&] { status = registerNatives(runtime, nullptr); });
        std::set<const script::runtime::NativeEntry*> owned;
        for (const auto& entry : runtime.nativeStore) owned.insert(entry.get());
        runtime.natives.forEach([&](script::SymbolId, script::runtime::NativeEntry* entry) {
            EXPECT_EQ(owned.count(entry), 1u) << "allowed " << allowed << ": " << entry;
        });
        if (status) {
            EXPECT_FALSE(failed) << allowed;
            break;
        }
        ASSERT_TRUE(failed) << allowed << ": " << errorName(status.error());
        EXPECT_EQ(status.error(), Error::OutOfMemory) << allowed;
        ++failures;
        EXPECT_TRUE(registerNatives(runtime, nullptr)) << allowed;
    }
    EXPECT_GT(failures, 100);
}

}  // namespace
}  // namespace halvren::core
