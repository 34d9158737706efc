/*
 * Keeps one program-wide ModsFolders value, which callers read by reference and replace whole, and
 * which a program state reset empties.
 */
#include "data/archive/game_folders.h"

#include "base/program_state.h"

namespace halvren::data {

namespace {

ModsFolders& modsSlot() {
    static ModsFolders folders;
    return folders;
}

const bool gameFoldersReset = registerProgramStateReset([] {
    modsSlot() = ModsFolders{};
});

}  // namespace


const ModsFolders& modsFolders() { return modsSlot(); }
void setModsFolders(ModsFolders folders) { modsSlot() = std::move(folders); }

}  // namespace halvren::data
