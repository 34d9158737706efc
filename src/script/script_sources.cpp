/*
 * Walks a source folder with one callback that both gathers script paths and steers the descent,
 * then sorts the result; a failed walk returns its error before sorting.
 */
#include "script/script_sources.h"

#include <algorithm>

#include "base/fs.h"
#include "base/log.h"
#include "base/text.h"

namespace halvren::script {

Result<std::vector<std::string>> collectScriptPaths(const std::string& srcFolder) {
    std::vector<std::string> paths;
    HV_TRY(fs::walkFolder(srcFolder, [&paths](const fs::WalkEntry& entry) {
        if (entry.kind == fs::EntryKind::folder) {
            // Depth 0 limits this to the top level: "maps/assets" is still entered.
            if (entry.depth == 0 && entry.name == "assets") return fs::WalkStep::skip;
            if (entry.tooDeep) logWarningf(entry.path, ": folders nested too deep, left out");
            return fs::WalkStep::enter;
        }
        if (entry.kind == fs::EntryKind::file && text::endsWithNoCase(entry.name, ".hvs")) paths.push_back(entry.path);
        return fs::WalkStep::skip;
    }));
    std::stable_sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace halvren::script
