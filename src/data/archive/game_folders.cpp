#include "data/archive/game_folders.h"

namespace halvren::data {

namespace {

std::optional<std::string>& vardunSlot() {
    static std::optional<std::string> folder;
    return folder;
}

ModsFolders& modsSlot() {
    static ModsFolders folders;
    return folders;
}

}  // namespace

const std::optional<std::string>& vardunFolder() { return vardunSlot(); }
void setVardunFolder(std::optional<std::string> folder) { vardunSlot() = std::move(folder); }

const ModsFolders& modsFolders() { return modsSlot(); }
void setModsFolders(ModsFolders folders) { modsSlot() = std::move(folders); }

}  // namespace halvren::data
