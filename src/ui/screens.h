#pragma once

// The screens record: what the screens show and their status message.

#include <cstdint>
#include <string>

#include "platform/sdl_handles.h"
#include "ui/archive_viewer.h"
#include "ui/screens/dialogue_box.h"
#include "ui/screen_resources.h"

namespace halvren::ui {

struct StatusMessage {
    std::string text;
    std::uint64_t until = 0;  // ms
};

// What the screens own: the archive viewer, the screens' resources, the
// view's toggles and the status line.
struct Screens {
    ArchiveViewer viewer;
    ScreenResources resources;
    StatusMessage status;
    bool showObjects = true;
    bool showAreas = false;
    bool debugOverlays = false;
    bool perfOverlay = false;
    // The walk overlay (0 off, 1 the walk map, 2 the second one) and the battle grid's cells.
    std::uint8_t walkOverlay = 0;
    bool cellsLayer = false;
    // The archive viewer steps through its images by itself.
    bool viewerAutoplay = false;
    // The play view's notice line, taken from the World, and the streaming
    // texture its screen filter draws through.
    StatusMessage notice;
    platform::TextureHandle postFilter;
    // The dialogue box's text image, made again when the speech or the page changes.
    DialogueTextCache dialogueText;
    // The battle report's texts over the frame.
    platform::TextureHandle reportOverlay;
};

}  // namespace halvren::ui
