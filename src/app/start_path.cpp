// Seam: the start path, Vardun's folder and the level archives arrive with the
// archives. Until then a start path is taken as a folder laid out like Vardun's.
#include "app/start_path.h"

#include "base/fs.h"

namespace halvren::app {

Result<std::string> chooseStartPath(CommandLineOptions& options, Settings& settings, const SettingsPaths& paths) {
    if (!options.gameFolder.empty()) return options.gameFolder;
    if (settings.gamePath.empty()) {
        printViewerUsage();
        reportGameDirNotSet(paths.file);
        return Error::Usage;
    }
    return settings.gamePath.str();
}

std::optional<std::string> findVardunFolder(const Settings&) { return std::nullopt; }

Result<std::string> openStartPath(const std::string& startPath) {
    std::string dat = fs::join(startPath, "dat");
    if (!fs::isFolder(startPath)) return Error::FileNotFound;
    if (!fs::isFolder(dat)) return Error::FileNotFound;
    return dat;
}

Error handleStartError(Error error, const std::string&, bool) { return error; }

Status parseStartTarget(CommandLineOptions&, std::optional<std::string>&) { return {}; }

Result<std::vector<std::string>> listLevelArchives(const std::string&) { return Error::NoArchives; }

void openModsFolders(const std::string&, const SettingsPaths&) {}

}  // namespace halvren::app
