#include "script/project_scan.h"

#include <new>

#include "base/fs.h"
#include "base/log.h"
#include "base/text.h"
#include "script/diagnostics.h"
#include "script/script_file.h"

namespace halvren::script {

namespace {

// Script files beyond this size are left out rather than read whole.
constexpr std::size_t kMaxScriptBytes = 64u * 1024 * 1024;
constexpr int kMaxFolderDepth = 32;

Status collect(const std::string& folder, const std::string& relative, int depth, std::vector<std::string>& out) {
    HV_TRY_ASSIGN(auto entries, fs::listFolder(folder));
    for (const auto& entry : entries) {
        std::string rel = relative.empty() ? entry.name : relative + "/" + entry.name;
        if (entry.kind == fs::EntryKind::folder) {
            if (relative.empty() && text::equalsNoCase(entry.name, "assets")) continue;
            if (depth >= kMaxFolderDepth) {
                logWarningf(rel, ": folders nested too deep, left out");
                continue;
            }
            HV_TRY(collect(fs::join(folder, entry.name), rel, depth + 1, out));
        } else if (entry.kind == fs::EntryKind::file && text::endsWithNoCase(entry.name, ".hvs")) {
            out.push_back(rel);
        }
    }
    return {};
}

}  // namespace

Result<ProjectScanReport> scanProjectScripts(const std::string& projectFolder) {
    try {
        ProjectScanReport report;
        const std::string src = fs::join(projectFolder, "src");
        HV_TRY(collect(src, "", 0, report.fileNames));
        report.files = report.fileNames.size();
        for (const std::string& name : report.fileNames) {
            auto text = fs::readFile(fs::join(src, name), kMaxScriptBytes);
            if (!text) {
                logWarningf(name, ": ", errorName(text.error()));
                ++report.leftOut;
                continue;
            }
            Arena arena;
            ParseDiagnostic diagnostic;
            auto file = parseScriptFile(arena, *text, name, diagnostic);
            if (!file) {
                if (file.error() == Error::OutOfMemory) return Error::OutOfMemory;
                logParseWarning(name, diagnostic, file.error());
                ++report.leftOut;
            }
        }
        return report;
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
}

}  // namespace halvren::script
