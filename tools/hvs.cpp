// Developer driver for a project's scripts: parses them, runs the level
// start's script stage over them, and runs a function or a trait method.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/start/seams.h"
#include "base/fs.h"
#include "base/log.h"
#include "base/memory_boundary.h"
#include "script/diagnostics.h"
#include "script/project_scan.h"
#include "script/registry.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "script/script_sources.h"
#include "script/traits.h"
#include "script/value.h"
#include "world/objects/block_objects.h"
#include "world/levels/script_stage.h"

namespace {

using namespace halvren;

// Drives a project's scripts through four commands. The parse command just scans the files; check,
// run and call first go through runStage, which reads the sources and runs the script stage over a
// fresh World, whose registry and runtime the later steps use. For run and call, literals turns
// command line words into script values in that runtime, and answer prints the result. The exit
// code is 0 for success, 2 for wrong usage and 1 for a failure, which in parse and check includes
// files left out.
constexpr std::size_t kMaxScriptBytes = 64u * 1024 * 1024;

int usage() {
    std::fprintf(stderr,
                 "usage: hvs parse <project>\n"
                 "       hvs check <project>\n"
                 "       hvs run <project> <function> [value...]\n"
                 "       hvs call <project> <kind> <block> <Trait.Method | function> [value...]\n");
    return 2;
}

int fail(Error error) {
    std::fprintf(stderr, "error: %s\n", std::string(errorName(error)).c_str());
    return 1;
}

int parseCommand(const std::string& project) {
    script::loadFoundation();  // a fault in the built-in texts stops here
    auto report = script::scanProjectScripts(project);
    if (!report) {
        logErrorf(project, "/src: ", errorName(report.error()));
        return 1;
    }
    std::printf("%zu files, %zu left out\n", report->files, report->leftOut);
    return report->leftOut == 0 ? 0 : 1;
}

// The project's sources; a file that cannot be read is warned about, counted
// in `unreadable` and left out.
Result<std::vector<rules::ProjectSourceFile>> readSources(const std::string& project, std::size_t& unreadable) {
    // An error in listing the scripts ends the read, while one unreadable file does not. The count
    // is added to, not reset, so the caller starts it at 0.
    const std::string src = fs::join(project, "src");
    HV_TRY_ASSIGN(std::vector<std::string> paths, script::collectScriptPaths(src));
    std::vector<rules::ProjectSourceFile> sources;
    for (const std::string& path : paths) {
        auto text = fs::readFile(fs::join(src, path), kMaxScriptBytes);
        if (!text) {
            logWarningf(path, ": ", errorName(text.error()));
            ++unreadable;
            continue;
        }
        sources.push_back({path, std::move(*text)});
    }
    return sources;
}

// Kept on the heap, so the world and the source names it was run with stay together at fixed
// addresses. Members are destroyed in reverse order: the world goes before classicSources.
struct Stage {
    core::SourceNameContext classicSources;  // a project brings no classic sources
    std::unique_ptr<world::state::World> world = std::make_unique<world::state::World>();
    std::size_t files = 0;
    std::size_t leftOut = 0;
};

Result<std::unique_ptr<Stage>> runStage(const std::string& project) {
    std::size_t unreadable = 0;
    HV_TRY_ASSIGN(std::vector<rules::ProjectSourceFile> sources, readSources(project, unreadable));
    auto stage = std::make_unique<Stage>();
    // Counted before the stage is handed the sources. With 9 files read and 1 unreadable, files is
    // 10; if the stage keeps 7, leftOut is 3, so unreadable files and files the stage dropped
    // count alike.
    stage->files = sources.size() + unreadable;
    HV_TRY(world::runScriptStage(*stage->world, &sources, world::LevelStartOptions{}, stage->classicSources));
    stage->leftOut = stage->files - world::keptProjectFiles(*stage->world);
    return stage;
}

// One .hvs literal: an int, a float, a double-quoted string, true, false or nil.
Result<script::ScriptValue> literal(script::runtime::ScriptRuntime& runtime, std::string_view word) {
    if (word == "true") return script::ScriptValue::ofBool(true);
    if (word == "false") return script::ScriptValue::ofBool(false);
    if (word == "nil") return script::ScriptValue::nil();
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"') {
        std::string text;
        for (std::size_t i = 1; i + 1 < word.size(); ++i) {
            char c = word[i];
            // The bound keeps the closing quote from being taken as an escaped character. In the 4
            // characters quote, a, backslash, quote, the backslash is at index 2 and 2 + 2 is not
            // below 4, so it stays a plain backslash. Escapes other than n, t, quote and backslash
            // give BadArgs.
            if (c == '\\' && i + 2 < word.size()) {
                c = word[++i];
                if (c == 'n') c = '\n';
                else if (c == 't') c = '\t';
                else if (c != '"' && c != '\\') return Error::BadArgs;
            }
            text += c;
        }
        // The local text is gone after the return, so the value is given a copy in the runtime's
        // arena.
        return script::ScriptValue::ofString(runtime.arena.copyText(text));
    }
    const char* end = word.data() + word.size();
    std::int32_t i = 0;
    if (auto [at, ec] = std::from_chars(word.data(), end, i); ec == std::errc() && at == end)
        return script::ScriptValue::ofInt(i);
    float f = 0;
    // Without this test from_chars would also take inf, nan and whole numbers too big for an int,
    // such as 3000000000, as floats. Those end in BadArgs, while 1e3 passes and gives 1000.
    if (word.find_first_of(".eE") != std::string_view::npos) {
        if (auto [at, ec] = std::from_chars(word.data(), end, f); ec == std::errc() && at == end)
            return script::ScriptValue::ofFloat(f);
    }
    return Error::BadArgs;
}

// from is the index of the first value word: 4 for run, 6 for call. One bad word fails the whole
// list; no words give an empty one.
Result<std::vector<script::ScriptValue>> literals(script::runtime::ScriptRuntime& runtime, int argc, char** argv, int from) {
    std::vector<script::ScriptValue> values;
    for (int i = from; i < argc; ++i) {
        HV_TRY_ASSIGN(script::ScriptValue value, literal(runtime, argv[i]));
        values.push_back(value);
    }
    return values;
}

// A script fault with its place and message; another error by its name.
int failed(const script::runtime::ScriptRuntime& runtime, Error error) {
    if (error != Error::ScriptFault) return fail(error);
    logWarningf(runtime.fault.source, ":", static_cast<unsigned long long>(runtime.fault.line), ": ",
                text::cutLongWords(runtime.fault.message), " (ScriptFault)");
    return 1;
}

// Having no answer is not a failure: it prints its own line and exits with 0, as a value does.
int answer(const script::runtime::ScriptRuntime& runtime, const Result<script::runtime::CallResult>& result) {
    if (!result) return failed(runtime, result.error());
    if (!result->answered) {
        std::printf("no answer\n");
        return 0;
    }
    std::string text;
    script::writeValue(text, result->value);
    std::printf("%s\n", text.c_str());
    return 0;
}

// The checker's near misses, after the faults the stage logged; a warning
// entered again by a later pass is printed once.
void printCheckWarnings(const script::PackageRegistry& registry) {
    // Compared by file, line and message, so two different messages on one line both appear. The
    // pointers refer into registry.warnings, which must not change during the loop.
    std::vector<const script::ScriptDiagnostic*> printed;
    for (const script::ScriptDiagnostic& warning : registry.warnings) {
        bool seen = false;
        for (const script::ScriptDiagnostic* before : printed)
            seen = seen || (before->file == warning.file && before->line == warning.line &&
                            before->message == warning.message);
        if (seen) continue;
        printed.push_back(&warning);
        script::logScriptWarning(warning);
    }
}

int checkCommand(const std::string& project) {
    auto stage = runStage(project);
    if (!stage) return fail(stage.error());
    printCheckWarnings((*stage)->world->registry);
    std::printf("%zu files, %zu left out\n", (*stage)->files, (*stage)->leftOut);
    return (*stage)->leftOut == 0 ? 0 : 1;
}

int runCommand(const std::string& project, std::string_view function, int argc, char** argv) {
    auto stage = runStage(project);
    if (!stage) return fail(stage.error());
    world::state::World& world = *(*stage)->world;
    script::runtime::ScriptRuntime& runtime = *world.runtime;
    auto found = world.registry.functions.find(std::string(function));
    if (found == world.registry.functions.end()) return fail(Error::NotFound);
    auto args = literals(runtime, argc, argv, 4);
    if (!args) return fail(args.error());
    // The function is looked up by name without an object, so one without a class is made to serve
    // as its self.
    auto self = runtime.createObject("hvs", nullptr);
    if (!self) return fail(self.error());
    script::runtime::FunctionSlot* slot = runtime.newSlot();
    slot->compiled = found->second;
    Result<script::runtime::CallResult> result =
        script::runtime::runFunction(runtime, *self, *slot, args->data(), static_cast<std::uint32_t>(args->size()));
    // answer prints a value just when answered is set, so a function that ran without error is
    // marked here and its value is shown.
    if (result) result->answered = true;
    return answer(runtime, result);
}

int callCommand(const std::string& project, std::string_view kind, std::string_view block, std::string_view what,
                int argc, char** argv) {
    auto stage = runStage(project);
    if (!stage) return fail(stage.error());
    world::state::World& world = *(*stage)->world;
    script::runtime::ScriptRuntime& runtime = *world.runtime;
    // "module::name", or a bare name in the top-level module.
    const std::size_t split = block.rfind("::");
    // The last :: splits, so town::east::Gate gives module town::east and name Gate.
    const std::string_view module = split == std::string_view::npos ? std::string_view() : block.substr(0, split);
    const std::string_view name = split == std::string_view::npos ? block : block.substr(split + 2);
    auto match = script::findBlockOfKind(world.registry, module, kind, name);
    if (!match) return fail(Error::NotFound);
    auto args = literals(runtime, argc, argv, 6);
    if (!args) return fail(args.error());
    // Made after the values are parsed, so a bad literal ends the command before the object
    // exists. Its error goes to failed, not fail, so a script fault is shown with its place.
    auto object = world::createObjectFromBlock(world, match->module, *match->block, {}, {}, nullptr);
    if (!object) return failed(runtime, object.error());
    // A block of a kind that makes no object has nothing to ask.
    if (*object == nullptr) return fail(Error::NotFound);
    const auto count = static_cast<std::uint32_t>(args->size());
    // A dot picks the trait path: the word is looked up as a trait method and called on a list of
    // hosts, here this one object. A word without a dot is called as a function of the object.
    if (what.find('.') != std::string_view::npos) {
        const script::TraitMethod* method = script::findTraitMethod(what);
        if (method == nullptr) return fail(Error::NoSuchMethod);
        script::runtime::ScriptObject* hosts[] = {*object};
        return answer(runtime, script::runtime::callTraitMethod(runtime, hosts, 1, *method, args->data(), count));
    }
    return answer(runtime, script::runtime::callObjectFunction(runtime, **object, what, args->data(), count));
}

int run(int argc, char** argv) {
    setLogLevel(LogLevel::info);
    if (argc < 3) return usage();
    const std::string_view command = argv[1];
    const std::string project = argv[2];
    // parse and check take exactly one project, so extra words lead to usage. The lower bounds for
    // run and call make sure the argv entries passed on exist.
    if (command == "parse" && argc == 3) return parseCommand(project);
    if (command == "check" && argc == 3) return checkCommand(project);
    if (command == "run" && argc >= 4) return runCommand(project, argv[3], argc, argv);
    if (command == "call" && argc >= 6) return callCommand(project, argv[3], argv[4], argv[5], argc, argv);
    return usage();
}

}  // namespace

// Errors returned through the memory boundary end in fail, so they are printed like other errors
// and exit with 1.
int main(int argc, char** argv) {
    halvren::app::installSeams();
    auto code = withMemoryBoundary([&]() -> Result<int> { return run(argc, argv); });
    return code ? *code : fail(code.error());
}
