/*
 * Checks a start path by its ending and by which files and folders exist, without reading a
 * manifest.
 */
#include "data/mods/usable_start_path.h"

#include "base/fs.h"
#include "base/text.h"

namespace halvren::data {

bool isUsableStartPath(const std::string& path) {
    if (path.empty()) return false;
    if (text::endsWithNoCase(path, ".hvp") && fs::exists(path)) return true;
    if (!fs::isFolder(path)) return false;
    // A project passes without `dat`; with a manifest present, the last check decides.
    if (!fs::exists(fs::join(path, "halvren.mod")) && fs::exists(fs::join(path, "src"))) return true;
    return fs::isFolder(fs::join(path, "dat"));
}

}  // namespace halvren::data
