// Developer tool: reads rule rows from .hvs files the way a project load
// does and prints the rows and tunables the engine would then use.
//   hvs_rules FILE...          a project start's rule load, then print
//   hvs_rules --builtin        the built-in rows
//   hvs_rules --print FILE...  every top-level call in source form
//   hvs_rules --project FOLDER a project start (Vardun from HALVREN_GAME or
//                              the manifest): the rows, the tunables, and
//                              "battle <name> <folder>" per launch place
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/start/seams.h"
#include "base/fs.h"
#include "app/config/settings.h"
#include "app/start/start_path.h"
#include "base/log.h"
#include "base/memory_boundary.h"
#include "rules/load/data_blocks.h"
#include "rules/project.h"
#include "rules/row_load.h"
#include "rules/rules.h"
#include "rules/script_source.h"
#include "script/script_file.h"

namespace {

using namespace halvren;

constexpr std::size_t kSourceLimit = 64u << 20;

void writeOut(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Parses one file into the rules arena; null modules on a fault (logged).
Result<script::ScriptFile> parseFile(const char* path) {
    HV_TRY_ASSIGN(std::string bytes, fs::readFile(path, kSourceLimit));
    HV_TRY_ASSIGN(std::string_view text, rules::keepRulesSource(std::move(bytes)));
    script::ParseDiagnostic diagnostic;
    auto file = script::parseScriptFile(rules::rulesArena(), text, path, diagnostic);
    if (!file && file.error() != Error::OutOfMemory) {
        logWarningf("rules ", path, ":", diagnostic.line, ": ", diagnostic.message);
        return script::ScriptFile{};
    }
    return file;
}

int fail(Error error) {
    logErrorf(errorName(error));
    return 1;
}

int printCalls(int count, char** paths) {
    int status = 0;
    for (int i = 0; i < count; ++i) {
        auto file = parseFile(paths[i]);
        if (!file) {
            logErrorf(paths[i], ": ", errorName(file.error()));
            status = 1;
            continue;
        }
        for (const script::ScriptModule* module : file->modules) {
            for (const script::ExprNode* call : module->calls) {
                std::string line;
                Status printed = rules::formatScriptSource(line, *call);
                if (!printed) {
                    logWarningf("rules ", paths[i], ":", call->line, ": ", errorName(printed.error()));
                    status = 1;
                    continue;
                }
                line += '\n';
                writeOut(line);
            }
        }
    }
    return status;
}

// The files go through a project start's rule load, in the given order.
int loadAndPrint(int count, char** paths) {
    int status = 0;
    std::vector<rules::ProjectSourceFile> sources;
    for (int i = 0; i < count; ++i) {
        auto bytes = fs::readFile(paths[i], kSourceLimit);
        if (!bytes) {
            if (bytes.error() == Error::OutOfMemory) return fail(bytes.error());
            logErrorf(paths[i], ": ", errorName(bytes.error()));
            status = 1;
            continue;
        }
        sources.push_back({paths[i], std::move(*bytes)});
    }
    rules::resetRules();
    rules::setProjectMode(true);
    if (Status loaded = rules::loadDataBlocks(sources); !loaded) return fail(loaded.error());
    std::string out;
    if (Status written = rules::writeActiveRows(out); !written) return fail(written.error());
    if (Status written = rules::writeTunables(out); !written) return fail(written.error());
    writeOut(out);
    return status;
}

int loadProjectAndPrint(const char* folder) {
    config::Settings settings;
    auto dat = app::openStartPath(folder, app::findVardunFolder(settings));
    if (!dat) return fail(dat.error());
    std::string out;
    if (Status written = rules::writeActiveRows(out); !written) return fail(written.error());
    if (Status written = rules::writeTunables(out); !written) return fail(written.error());
    for (const rules::BattleLocation& entry : rules::battleLocations())
        out += text::cat("battle ", entry.battle, " ", entry.folder, "\n");
    writeOut(out);
    return 0;
}

int run(int argc, char** argv) {
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (argc == 2 && first == "--builtin") {
        std::string out;
        if (Status written = rules::writeBuiltinRows(out); !written) return fail(written.error());
        writeOut(out);
        return 0;
    }
    if (argc == 3 && first == "--project") return loadProjectAndPrint(argv[2]);
    if (argc > 2 && first == "--print") return printCalls(argc - 2, argv + 2);
    if (argc > 1 && !first.starts_with("--")) return loadAndPrint(argc - 1, argv + 1);
    std::fprintf(stderr, "usage: hvs_rules FILE... | --builtin | --print FILE... | --project FOLDER\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    halvren::app::installSeams();
    auto code = withMemoryBoundary([&]() -> Result<int> { return run(argc, argv); });
    return code ? *code : fail(code.error());
}
