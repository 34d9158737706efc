// Writes the sample game folder (laid out like an installed Vardun) that the
// README's run command and the end-to-end tests play.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/start/seams.h"
#include "support/sample_game.h"
#include "support/sample_media.h"

int main(int argc, char** argv) {
    halvren::app::installSeams();
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_game FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ignored;
    std::filesystem::remove_all(folder / "dat", ignored);
    std::filesystem::remove_all(folder / "avi", ignored);
    if (!halvren::testing::sampleMediaToolPresent()) {
        std::fprintf(stderr, "make_sample_game: no ffmpeg tool, the sample game has no sounds or video\n");
    }
    halvren::testing::writeSampleGame(folder.string());
    return 0;
}
