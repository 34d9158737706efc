#pragma once

// The info overlay of the viewer and the play view: the entry line and the
// caption or level line under it, on a dark band.

#include <array>
#include <string_view>

#include "base/result.h"
#include "ui/text/viewer_captions.h"

struct SDL_Renderer;

namespace halvren::ui {

struct ArchiveViewer;
struct FrameSources;

// The buffer of one overlay line: at most 255 bytes and a zero byte.
using LineBuffer = std::array<char, 256>;

// "[<index + 1>/<count>] <name>" of the level archives and the viewer's
// current one.
std::string_view infoEntryLine(LineBuffer& buffer, const FrameSources& sources);

// The viewer's caption: "no images", the load error or the image's frame.
std::string_view viewerCaptionLine(CaptionBuffer& buffer, const ArchiveViewer& viewer, bool autoplay);

// "level <name>: tick <n>", " (paused)", " >>" when fast, then the scroll,
// the model scale and the selected hero.
std::string_view levelLine(LineBuffer& buffer, const FrameSources& sources);

// The band (0, 0, 640, 22) and the two lines at (4, 2) and (4, 12). A line
// longer than its buffer comes here cut, so the frame goes on.
Status drawInfoOverlay(SDL_Renderer* renderer, std::string_view first, std::string_view second);

}  // namespace halvren::ui
