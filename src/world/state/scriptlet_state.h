#pragma once

// The running scriptlet, its wait, the scriptlet and dialog caches and the dialog text box.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/level/dialogue_file.h"
#include "data/level/scriptlet_file.h"

namespace halvren::script::runtime {
struct ScriptObject;
}

namespace halvren::world::state {

enum class ScriptletWaitKind : std::uint8_t {
    none = 0,
    ticks = 1,
    actor = 2,
    dialog_line = 3,
    animation = 4,
    forever = 5,
    panorama = 6,
    height = 7,
};

struct ScriptletWait {
    std::uint32_t ticks = 0;
    script::runtime::ScriptObject* object = nullptr;
    float target = 0.0f;
    float step = 0.0f;
    ScriptletWaitKind kind = ScriptletWaitKind::none;
};

using DialogLines = std::vector<data::DialogueLine>;

// A running scriptlet. The commands and points are shared with the cache
// entry (or the dialog start that made them), so a run never outlives them.
struct ScriptletRun {
    std::string name;  // "dialog", byte for byte, marks a dialog's run
    std::shared_ptr<const data::Scriptlet> scriptlet;
    std::uint64_t next = 0;
    ScriptletWait wait;
    std::shared_ptr<const DialogLines> dialog_lines;
    std::uint8_t dialog_present = 0;
    std::string dialog_name;
    std::uint8_t skip = 0;
    std::uint8_t no_skip = 0;
    std::uint8_t running = 0;
    // 8 for a dialog's run.
    std::uint64_t state_word = 0;

    std::size_t commandCount() const { return scriptlet ? scriptlet->commands.size() : 0; }
};

// A scriptlet as its loader gave it; `nothing_to_run` comes from its flag.
struct CachedScriptlet {
    std::shared_ptr<const data::Scriptlet> scriptlet;
    std::uint8_t nothing_to_run = 0;
};

// One page of the dialog text box: up to two rows, as offsets into the text.
struct DialogPage {
    std::uint32_t first_start = 0, first_end = 0, second_start = 0, second_end = 0, end = 0;
    std::uint8_t rows = 0;
    bool operator==(const DialogPage&) const = default;
};

inline constexpr std::size_t kDialogPages = 16;

struct DialogBox {
    double total_time = 0;    // seconds
    double elapsed_time = 0;  // seconds
    std::uint32_t page_count = 0;
    std::uint32_t current_page = 0;
    std::array<float, kDialogPages> page_times{};
    std::array<DialogPage, kDialogPages> pages{};
};

struct ZoomRequest {
    float factor = 0;
    float time = 0;
    std::uint8_t time_present = 0;
    std::uint8_t requested = 0;
};

struct DollyRequest {
    float x = 0, y = 0;
    float time = 0;
    float zoom = 0;
    std::uint8_t zoom_present = 0;
    std::uint8_t requested = 0;
};

struct MusicRequest {
    std::string name;
    std::uint8_t play_once = 0;
};

struct SoundRequest {
    std::string name;
    float x = 0, y = 0;
    std::uint8_t positional = 0;
    std::uint8_t loop = 0;
};

// A video asked for, handed to the App's video queue by the run loop.
struct VideoRequest {
    std::string name;
    std::int32_t x = 0, y = 0;
    std::uint8_t doubled = 0;
    std::uint8_t restart_level_music = 0;
    std::uint8_t while_shown = 0;  // queued while the level was being shown
};

}  // namespace halvren::world::state
