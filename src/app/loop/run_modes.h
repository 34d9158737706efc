#pragma once

// The batch run modes: --shot, --frames and --video.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/archive_viewer.h"
#include "app/config/command_line.h"
#include "base/result.h"

struct SDL_AudioStream;

namespace halvren::app {

struct App;
struct LoopContext;

// World ticks for --time ms: ⌊ms × 30 / 1000⌋, none below 34 ms.
std::uint64_t ticksForTime(std::uint64_t ms);

// The first view from the command line; ArchiveNotFound, Usage (--frames
// without a level view) or the view's error.
// Leaves the level view, or enters the level of the current archive as the
// play view; a level that does not start is logged.
void togglePlayView(App& app);

Status startView(App& app, const config::CommandLineOptions& options, const std::optional<std::string>& startArea);
// The view start's video steps: the Campaign row's start-up videos queued and
// the first started (with the menus, without --shot); with --play, --level
// and --archive the menu closed and every video dropped.
void queueStartupVideos(App& app, const config::CommandLineOptions& options);
void startInTheLevel(App& app, const config::CommandLineOptions& options);
// --input and --quit-after skip the videos: the queue emptied, the playing one finished.
void skipVideosForScript(App& app, const config::CommandLineOptions& options);

// --shot or --frames: draws and writes PNGs without presenting.
Status runBatch(App& app, const config::CommandLineOptions& options);

// --video NAME: opens the video as the App's player at --time ms and logs its
// info line; NoVideo when it is not found, NoFfmpeg when it cannot be opened.
Status runVideoShot(App& app, const config::CommandLineOptions& options);

// The interactive mode: the input script, the deadline, the run loop, then
// the --perf and --mix-dump reports (also after a loop error).
Status runInteractive(App& app, const config::CommandLineOptions& options, LoopContext& context, SDL_AudioStream* stream,
                      bool audioOn);

// Called with the App once the run loop has ended without an error, before
// the reports; none unless set. The battle frame benchmark draws the last
// frame again there, on the App as the loop left it.
void setLoopEndHook(std::function<void(App&)> hook);

// The quit-after deadline: now + seconds × 1,000 ms, saturating.
std::uint64_t quitDeadline(std::uint64_t nowMs, std::uint64_t seconds);

}  // namespace halvren::app
