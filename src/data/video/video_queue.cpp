/*
 * Turns a list of video names into queue entries, finds each name's file and plays them one after
 * another, with one player at a time. playNextVideo pops entries until one opens; finishVideo
 * tears the player down and calls it again, so the queue moves on only when finishVideo is called.
 * The notes interruptedLevel and restartNoted in VideoPlayback gather over a whole run of videos
 * and go back to the host once nothing more plays. openVideoForShot bypasses the queue and hands
 * its player straight to the caller.
 */
#include "data/video/video_queue.h"

#include <SDL3/SDL_timer.h>

#include "base/fs.h"
#include "base/log.h"
#include "base/text.h"
#include "data/archive/safe_path.h"

namespace halvren::data {
namespace {

// A path of this many bytes is already refused, so 599 is the longest that passes, the same bound
// that openVideoPlayer states.
constexpr std::size_t queuedVideoPathLimit = 600;

bool isListSeparator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The folder part goes first, so that a dot in a folder's name cannot cut the path:
// "avi.old/intro.de.avi" gives "intro.de". A name whose only dot comes first, such as ".avi",
// gives an empty string, which isCaptionVideo has to skip.
std::string_view baseName(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    const auto dot = path.rfind('.');
    if (dot != std::string_view::npos) path = path.substr(0, dot);
    return path;
}

}  // namespace

// A name without a row, or a null `rows`, is still queued, at x 0, y 0 and not doubled. Whether
// the file exists is not checked until playNextVideo reaches the entry.
void queueVideos(VideoPlayback& playback, const std::vector<VideoRow>* rows, std::string_view list) {
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && isListSeparator(list[i])) ++i;
        const std::size_t start = i;
        while (i < list.size() && !isListSeparator(list[i])) ++i;
        // Separators at the end of the list leave an empty name; stop here rather than queue it.
        if (i == start) break;
        VideoQueueEntry entry;
        entry.name = std::string(list.substr(start, i - start));
        if (rows != nullptr) {
            for (const VideoRow& row : *rows) {
                if (row.name == entry.name) {
                    entry.x = row.x;
                    entry.y = row.y;
                    entry.doubled = row.doubled;
                    break;
                }
            }
        }
        playback.queue.push_back(std::move(entry));
    }
}

bool isPlainVideoName(std::string_view name) {
    // Any colon too, not only a drive prefix.
    return isSafePathComponent(name) && name.find(':') == std::string_view::npos;
}

// "games/a.hvp" gives "games", "a.hvp" gives "." and "/a.hvp" gives "/", where cutting at the
// slash would leave an empty path. A path without the extension is taken as the folder itself.
std::string videoBaseFolder(const std::string& gamePath) {
    if (!text::endsWithNoCase(gamePath, ".hvp")) return gamePath;
    const auto slash = gamePath.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return gamePath.substr(0, slash);
}

std::optional<VideoFile> findVideoFile(const VideoHost& host, std::string_view name) {
    // Checked before the name is joined to "video/" or compared with the listing, so both lookups
    // work on a single path component.
    if (!isPlainVideoName(name)) return std::nullopt;
    if (host.findAssetFile) {
        if (auto asset = host.findAssetFile(text::cat("video/", name))) return asset;
    }
    const std::string base = videoBaseFolder(host.gamePath);
    Result<std::string> aviFolder = fs::resolvePathNoCase(base, "avi");
    if (!aviFolder) return std::nullopt;
    const std::string folder = fs::join(base, *aviFolder);
    Result<std::vector<fs::FolderEntry>> entries = fs::listFolder(folder);
    if (!entries) return std::nullopt;
    const fs::FolderEntry* match = nullptr;
    for (const fs::FolderEntry& entry : *entries) {
        if (entry.kind == fs::EntryKind::folder || !text::equalsNoCase(entry.name, name)) continue;
        // The first entry that differs only in case is kept until an exact spelling turns up, so
        // "intro.avi" wins over "INTRO.AVI" in whatever order the folder lists them.
        if (match == nullptr || entry.name == name) match = &entry;
    }
    if (match == nullptr) return std::nullopt;
    std::string path = fs::join(folder, match->name);
    if (path.size() >= queuedVideoPathLimit) return std::nullopt;
    return path;
}

// The match is a case-sensitive substring: a captioned row "intro.avi" also covers "intro_de.avi".
// An empty base name is passed over because it would be found in every name.
bool isCaptionVideo(const std::vector<VideoRow>* rows, std::string_view name) {
    if (rows == nullptr) return false;
    for (const VideoRow& row : *rows) {
        if (!row.caption) continue;
        std::string_view base = baseName(row.name);
        if (!base.empty() && name.find(base) != std::string_view::npos) return true;
    }
    return false;
}

bool playNextVideo(VideoPlayback& playback, VideoHost& host) {
    while (playback.player == nullptr && !playback.queue.empty()) {
        VideoQueueEntry entry = std::move(playback.queue.front());
        playback.queue.pop_front();
        // Noted before the lookup, so an entry that is then skipped still has its request for the
        // level's music honoured.
        if (entry.restartLevelMusic) playback.restartNoted = true;
        std::optional<VideoFile> path = findVideoFile(host, entry.name);
        if (!path) continue;
        Result<std::unique_ptr<VideoPlayer>> opened = openVideoPlayer(host.renderer, *path, entry.x, entry.y, entry.doubled);
        // A video that cannot be played is skipped and play goes on.
        if (!opened) continue;
        std::unique_ptr<VideoPlayer> player = std::move(opened).value();
        player->caption = isCaptionVideo(host.rows, entry.name);
        // Asked only after the video has opened, so one that is skipped leaves the level's sound
        // untouched. The note stays set through later videos, even if the level is no longer
        // loaded when they start.
        if (host.interruptLevel && host.interruptLevel()) {
            if (host.mixer != nullptr) stopCategory(*host.mixer, SoundCategory::sfx);
            playback.interruptedLevel = true;
        }
        if (host.soundOn && host.mixer != nullptr && player->hasSound) {
            Result<std::uint32_t> id =
                startSound(*host.mixer, SoundCategory::music, player->soundTrack, 1.0f, 0.0f, false);
            if (id) player->soundId = *id;
        }
        // Taken last, so that the time spent opening the file and decoding its sound track does
        // not count as playing time.
        player->startTick = SDL_GetTicks();
        playback.player = std::move(player);
    }
    return playback.player != nullptr;
}

void finishVideo(VideoPlayback& playback, VideoHost& host, bool clearQueue) {
    if (playback.player != nullptr) {
        // The mixer points into the player's sound track: stop it first.
        if (host.mixer != nullptr && playback.player->soundId != 0) stopSound(*host.mixer, playback.player->soundId);
        closeVideoPlayer(*playback.player);
        playback.player.reset();
    }
    if (clearQueue) playback.queue.clear();
    // While another video starts, both notes are kept; the level is resumed only after the last
    // one.
    if (playNextVideo(playback, host)) return;
    if (playback.interruptedLevel && host.resumeLevel) host.resumeLevel(playback.restartNoted);
    playback.interruptedLevel = false;
    playback.restartNoted = false;
}

Result<std::unique_ptr<VideoPlayer>> openVideoForShot(const VideoHost& host, std::string_view name,
                                                      std::uint64_t milliseconds) {
    std::optional<VideoFile> path = findVideoFile(host, name);
    if (!path) return Error::NoVideo;
    Result<std::unique_ptr<VideoPlayer>> opened = openVideoPlayer(host.renderer, *path, 0, 60, true);
    if (!opened) {
        const Error error = opened.error();
        // A pipe or device under the video's name is told as such, not as a decoder fault.
        return error == Error::OutOfMemory || error == Error::NotFile ? error : Error::NoFfmpeg;
    }
    std::unique_ptr<VideoPlayer> player = std::move(opened).value();
    player->caption = isCaptionVideo(host.rows, name);
    // 1500 milliseconds ask for the picture due at 1.5 seconds.
    advanceVideo(*player, static_cast<double>(milliseconds) / 1000.0);
    logInfof("video ", name, ": ", player->width, "x", player->height, ", frame ", player->framesShown, ", audio ",
             player->soundTrack.sampleCount(), " samples");
    return player;
}

}  // namespace halvren::data
