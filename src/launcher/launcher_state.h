#pragma once

// The launcher's one record while its window is open.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "app/config/command_line.h"
#include "app/config/settings.h"
#include "launcher/fonts.h"
#include "launcher/layout.h"
#include "data/mods/package_list.h"
#include "platform/sdl_handles.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace halvren::launcher {

inline constexpr std::uint32_t maxRegisteredScrollContainers = 128;
inline constexpr std::uint32_t maxScrollbars = 256;

// One drawn scrollbar of a scroll container, in logical pixels.
struct ScrollbarRecord {
    layout::ElementId container;
    layout::Rect track;
    layout::Rect thumb;
    bool vertical = true;
    bool dragged = false;
};

struct ScrollbarDrag {
    bool dragging = false;
    layout::ElementId container;
    bool vertical = true;
    float grabOffset = 0;  // the pointer's distance from the thumb's start
    bool buttonWasDown = false;
};

struct RememberedScroll {
    layout::ElementId id;
    layout::Vec2 position;
};

// The scroll containers of the frames, their bars and the bar being dragged.
struct ScrollState {
    std::array<layout::ElementId, maxRegisteredScrollContainers> registered{};
    std::uint32_t registeredCount = 0;
    std::array<RememberedScroll, maxRegisteredScrollContainers> remembered{};
    std::uint32_t rememberedCount = 0;
    std::array<ScrollbarRecord, maxScrollbars> bars{};
    std::uint32_t barCount = 0;
    ScrollbarDrag drag;
};

enum class GameFolderState : std::uint8_t { not_set = 0, not_found = 1, no_dat = 2, found = 3 };

inline constexpr int launcherIconCount = 6;
inline constexpr std::size_t noteCapacity = 200;
inline constexpr std::size_t pathDisplayCapacity = 1100;

// A text formatted into a fixed buffer: one that does not fit is empty.
template <std::size_t Capacity>
struct FixedText {
    std::array<char, Capacity> bytes{};
    std::size_t length = 0;

    std::string_view view() const { return {bytes.data(), length}; }
    // Stores the text when it fits; else leaves it empty and says false.
    bool assign(std::string_view text) {
        if (text.size() > Capacity) {
            length = 0;
            return false;
        }
        text.copy(bytes.data(), text.size());
        length = text.size();
        return true;
    }
};

// What a path field shows: the path, or "…" and its tail.
struct PathFieldDisplay {
    FixedText<pathDisplayCapacity> text;
    bool shortened = false;
};

// The folder dialog's answer, written by its callback (perhaps on another
// thread): the path first, then `done` with release order.
struct FolderDialogResult {
    std::size_t length = 0;        // the chosen path's full length, perhaps over the capacity
    std::array<char, PathField::capacity> path{};
    std::atomic<bool> done{false};
};

struct LauncherState {
    platform::TextureHandle homeArt;  // none: the background art is a plain fill
    SDL_Renderer* renderer = nullptr;  // borrowed: set-up owns it, and frees it after this record
    SDL_Window* window = nullptr;      // borrowed, as the renderer
    FontAtlas* fontAtlas = nullptr;  // borrowed
    config::Settings settings;        // the edited copy
    std::string settingsFilePath;  // shown in the settings pane
    std::uint64_t aboutNoteUntil = 0;  // SDL clock, milliseconds; 0: no note
    std::string aboutNote;
    std::vector<data::PackageListEntry> packages;
    std::string settingsFolder;
    std::array<platform::TextureHandle, launcherIconCount> icons;
    layout::Layout* layout = nullptr;  // the frame's layout; its arena is the loop's
    layout::Dimensions layoutSize;     // logical pixels
    layout::Vec2 pointer{-1, -1};      // (-1, -1) while outside the window
    bool folderDialogPending = false;
    GameFolderState gameFolderState = GameFolderState::not_set;
    bool quitRequested = false;
    bool finished = false;
    bool pointerPressed = false;  // a left press since the last frame
    bool pointerDown = false;     // the left button is held
    std::uint8_t editionNumber = 0;
    bool hasAviFolder = true;
    config::LauncherTab settingsTab = config::LauncherTab::play;
    bool settingsOpen = false;
    PathFieldDisplay gamePathField;
    PathFieldDisplay settingsPathField;
    FixedText<noteCapacity> editionLine;
    FixedText<noteCapacity> fpsNote;
    FixedText<noteCapacity> fpsBackgroundNote;
    ScrollState scroll;
    // Where the folder dialog answers; the process-wide one unless a test
    // gives its own.
    FolderDialogResult* dialogResult = nullptr;
    // The SDL clock in milliseconds; tests set their own.
    std::uint64_t (*clock)() = nullptr;
};

}  // namespace halvren::launcher
