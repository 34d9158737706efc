/*
 * Parses each script under a project's src folder in turn, logging and counting those that fail
 * while going on with the rest.
 */
#include "script/project_scan.h"

#include <new>

#include "base/memory_boundary.h"
#include "base/fs.h"
#include "base/log.h"
#include "script/diagnostics.h"
#include "script/script_file.h"
#include "script/script_sources.h"

namespace halvren::script {

namespace {

// Script files beyond this size are left out rather than read whole.
constexpr std::size_t kMaxScriptBytes = 64u * 1024 * 1024;

}  // namespace

Result<ProjectScanReport> scanProjectScripts(const std::string& projectFolder) {
    return withMemoryBoundary([&]() -> Result<ProjectScanReport> {
        ProjectScanReport report;
        const std::string src = fs::join(projectFolder, "src");
        HV_TRY_ASSIGN(report.fileNames, collectScriptPaths(src));
        report.files = report.fileNames.size();
        for (const std::string& name : report.fileNames) {
            auto text = fs::readFile(fs::join(src, name), kMaxScriptBytes);
            if (!text) {
                logWarningf(name, ": ", errorName(text.error()));
                // Files that cannot be read or exceed the size limit count here too, beside those
                // with parse faults.
                ++report.leftOut;
                continue;
            }
            // One arena per file: the parsed result is dropped at the end of each round, so memory
            // does not grow with the number of scripts.
            Arena arena;
            ParseDiagnostic diagnostic;
            auto file = parseScriptFile(arena, *text, name, diagnostic);
            if (!file) {
                // Running out of memory is no fault of the script, so it ends the scan instead of
                // being logged against the file.
                if (file.error() == Error::OutOfMemory) return Error::OutOfMemory;
                logParseWarning(name, diagnostic, file.error());
                ++report.leftOut;
            }
        }
        return report;
    });
}

}  // namespace halvren::script
