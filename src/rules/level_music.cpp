/*
 * Picks a level's tracks by scanning the music rows in order up to the first match, and builds a
 * track's file name.
 */
#include "rules/level_music.h"

#include "base/text.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/music_rows.h"

namespace halvren::rules {

namespace {

bool rowMatches(const DistrictMusicRow& row, std::string_view levelName) {
    if (!row.level.empty()) return text::equalsNoCase(row.level, levelName);
    // An empty prefix is found in every name; such a row names no level.
    return !row.prefix.empty() && levelName.find(row.prefix) != std::string_view::npos;
}

}  // namespace

LevelMusic musicForLevel(std::string_view levelName) {
    LevelMusic music;
    music.names[music.count++] = levelName;
    for (const DistrictMusicRow& row : extraRows<DistrictMusicRow>()) {
        if (!rowMatches(row, levelName)) continue;
        if (!row.track.empty()) music.names[music.count++] = row.track;
        // The first match ends the search even when its track is empty, which also keeps count
        // within the two slots of names.
        break;
    }
    return music;
}

Result<std::string> musicFileName(std::string_view name) {
    // The 4 is the length of ".mp3", so a name of 108 bytes still passes.
    if (name.size() + 4 > kMusicFileNameRoom) return Error::NoSpaceLeft;
    return text::cat(name, ".mp3");
}

}  // namespace halvren::rules
