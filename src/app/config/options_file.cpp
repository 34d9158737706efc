/*
 * Finds the saves folder and moves OptionValues to and from its options.cfg. Each line is a word,
 * a space and a whole number: volumes are held as 0 to 1 but written as 0 to 100, shadows as 0 or
 * 1, gamma unscaled. Reading overlays the caller's values, so whatever is missing or malformed
 * keeps what the caller had.
 */
#include "app/config/options_file.h"

#include <algorithm>
#include <cmath>

#include "base/fs.h"
#include "base/log.h"
#include "base/line_reader.h"
#include "base/text.h"
#include "platform/env.h"

namespace halvren::config {

namespace {

constexpr std::size_t savesFolderLimit = 512;
constexpr std::size_t optionsPathLimit = 512;
constexpr std::size_t optionsReadLimit = 4096;

// The next token of a line, split at runs of blanks only.
std::string_view nextToken(std::string_view line, std::size_t& pos) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    std::size_t begin = pos;
    while (pos < line.size() && line[pos] != ' ') ++pos;
    return line.substr(begin, pos - begin);
}

// Rounding matters because 0.29f is slightly below 0.29: times 100 and cut off, it would be saved
// as 28. Negative input gives 0.
unsigned long roundedPercent(float value) {
    long rounded = std::lround(static_cast<double>(value) * 100.0);
    return rounded < 0 ? 0ul : static_cast<unsigned long>(rounded);
}

}  // namespace

std::optional<std::string> findSavesFolder() {
    std::optional<std::string> folder;
    // An empty HALVREN_SAVES would put the saves at the file-system root.
    if (auto saves = platform::getEnv("HALVREN_SAVES"); saves && !saves->empty()) {
        folder = *saves;
    } else if (auto appData = platform::appDataFolder()) {
        folder = *appData + "/Halvren/saves";
    }
    // A HALVREN_SAVES that is too long gives no folder at all; there is no fallback to the
    // application-data folder.
    if (folder && folder->size() > savesFolderLimit) return std::nullopt;
    return folder;
}

Result<std::string> optionsFilePath(std::string_view savesFolder) {
    std::string path = text::cat(savesFolder, "/options.cfg");
    // The suffix adds 12 bytes, so a folder of 501 to 512 bytes passes findSavesFolder and fails
    // here.
    if (path.size() > optionsPathLimit) return fs::pathTooLong(path);
    return path;
}

void parseOptionsText(std::string_view text, OptionValues& values) {
    // Raw lines: a line's blanks other than ' ' are part of its words.
    text::LineReader reader(text);
    while (!reader.atEnd()) {
        std::string_view line = *reader.nextRawLine();
        std::size_t cursor = 0;
        std::string_view key = nextToken(line, cursor);
        std::string_view value = nextToken(line, cursor);
        // Words after the second are ignored: "sfx 80 loud" sets 0.8.
        if (key.empty() || value.empty()) continue;
        auto number = text::parseU32(value);
        if (!number) continue;
        std::uint32_t n = *number;
        // "music 250" becomes 1.0. The result is used only by the three volume keys; gamma has its
        // own limit of 400.
        float volume = static_cast<float>(std::min<std::uint32_t>(n, 100)) / 100.0f;
        if (key == "sfx") values.sfx = volume;
        else if (key == "music") values.music = volume;
        else if (key == "voice") values.voice = volume;
        else if (key == "shadows") values.shadows = n != 0;
        else if (key == "gamma") values.gamma = static_cast<float>(std::min<std::uint32_t>(n, 400));
    }
}

std::string formatOptionsText(const OptionValues& v) {
    long gamma = std::lround(static_cast<double>(v.gamma));
    return text::cat("sfx ", roundedPercent(v.sfx), "\n", "music ", roundedPercent(v.music), "\n", "voice ",
                     roundedPercent(v.voice), "\n", "shadows ", v.shadows ? "1" : "0", "\n", "gamma ",
                     gamma < 0 ? 0l : gamma, "\n");
}

void readOptionsFile(const std::optional<std::string>& savesFolder, OptionValues& values) {
    if (!savesFolder) return;
    auto path = optionsFilePath(*savesFolder);
    if (!path) return;
    auto bytes = fs::readFile(*path, optionsReadLimit);
    if (!bytes) return;
    parseOptionsText(*bytes, values);
}

void writeOptionsFile(const std::optional<std::string>& savesFolder, const OptionValues& values) {
    if (!savesFolder) return;
    auto path = optionsFilePath(*savesFolder);
    if (!path) return;
    // The folder has to exist before the file is written; if it cannot be made, the write is not
    // tried.
    if (Status s = fs::createFolders(*savesFolder); !s) {
        logWarningf("options: ", *path, ": ", errorName(s.error()));
        return;
    }
    if (Status s = fs::writeFileAtomic(*path, formatOptionsText(values)); !s) {
        logWarningf("options: ", *path, ": ", errorName(s.error()));
    }
}

}  // namespace halvren::config
