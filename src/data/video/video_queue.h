#pragma once

// The queue of videos to play and the host that plays them.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/sound/mixer.h"
#include "data/video/video_player.h"

struct SDL_Renderer;

namespace halvren::data {

// An `ExeVideo` rule row: where a named video is placed and whether it is a
// captioned one.
struct VideoRow {
    std::string name;
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool doubled = false;
    bool caption = false;
};

struct VideoQueueEntry {
    std::string name;
    std::int32_t x = 0;  // videoCentred: centred
    std::int32_t y = 0;
    bool doubled = false;
    bool restartLevelMusic = false;
};

// What the application lends the video routines.
struct VideoHost {
    SDL_Renderer* renderer = nullptr;
    // The game path: a folder, or a `.hvp` package file whose folder holds `avi`.
    std::string gamePath;
    const std::vector<VideoRow>* rows = nullptr;  // the active rules' ExeVideo rows
    Mixer* mixer = nullptr;
    bool soundOn = false;
    // The file of the asset "video/<name>" of a project or package, if any.
    std::function<std::optional<VideoFile>(std::string_view logicalPath)> findAssetFile;
    // A video starts over a loaded level: release the level's sound state and
    // drop its pending music requests. Answers whether a level was loaded.
    std::function<bool()> interruptLevel;
    // The last video ended after interrupting the level: set the level's
    // sound up again and, when asked, start its music again.
    std::function<void(bool restartMusic)> resumeLevel;
};

// The application's videos: the queue, the one playing video and the notes
// that tell how to go back to the level.
struct VideoPlayback {
    std::deque<VideoQueueEntry> queue;
    std::unique_ptr<VideoPlayer> player;
    bool restartNoted = false;
    bool interruptedLevel = false;
};

// Appends the videos of a list separated by "," and blanks; each takes its
// place from the first row of exactly its name.
void queueVideos(VideoPlayback& playback, const std::vector<VideoRow>* rows, std::string_view list);

// Whether the name is one a video file may have: no separators, not "." or "..".
bool isPlainVideoName(std::string_view name);

// The folder whose `avi` folder holds the videos.
std::string videoBaseFolder(const std::string& gamePath);

// The path of a named video: the project's or package's "video/<name>" asset
// first, else the entry of the `avi` folder that equals the name ignoring
// ASCII case. The name is only ever compared with the folder's listing.
std::optional<VideoFile> findVideoFile(const VideoHost& host, std::string_view name);

// Whether a captioned ExeVideo row's base name occurs in the video's name.
bool isCaptionVideo(const std::vector<VideoRow>* rows, std::string_view name);

// Starts the next queued video that can be found and opened, when none plays.
// Answers whether a video plays now.
bool playNextVideo(VideoPlayback& playback, VideoHost& host);

// Ends the playing video, then goes on with the queue (emptied first when
// asked) or back to the level.
void finishVideo(VideoPlayback& playback, VideoHost& host, bool clearQueue);

// The batch step of `--video NAME --time MS`: finds the video, opens it at
// x 0, y 60, doubled, seeks it to MS / 1000 seconds and logs its info line.
// NoVideo when the name is not found, NoFfmpeg when it cannot be opened.
Result<std::unique_ptr<VideoPlayer>> openVideoForShot(const VideoHost& host, std::string_view name,
                                                      std::uint64_t milliseconds);

}  // namespace halvren::data
