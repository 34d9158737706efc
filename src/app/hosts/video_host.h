#pragma once

// The video queue's host: the project's video rows and where their files are.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/video/video_queue.h"

namespace halvren::app {

struct App;

// The ExeVideo rows the engine reads now, as the video queue takes them;
// rebuilt when the rules or the extra store's standing change.
const std::vector<data::VideoRow>* activeVideoRows();

// What the video routines borrow of the App: its renderer, game path, mixer
// and sound flag, and the level hooks.
data::VideoHost videoHostOf(App& app);

// The loaded project's asset at `logicalPath` as a video file: a file of its
// `src/assets` folder, or a stored slice of the package at `startPath`.
std::optional<data::VideoFile> findProjectVideoFile(const std::string& startPath, std::string_view logicalPath);

// One run-loop step of the playing video at `nowMs` (SDL_GetTicks): its
// pictures follow the clock, and once it has finished the queue goes on.
// False when no video played.
bool stepPlayingVideo(App& app, std::uint64_t nowMs);

}  // namespace halvren::app
