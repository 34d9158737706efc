// Scenes and the sound director: "scr NAME FILE" and "dialog NAME FILE"
// (FILE's text served as that scriptlet or dialog), "sounds DIR" (DIR's
// files serve both sound archives), "sfx NAME X Y" (a positional sound
// request), "audio" (one frame of the sound director) and "audio on|off"
// (one after every tick); each start prints "play sfx|music|voice NAME gain
// G pan P loop|once", each stop "stop sfx|music|voice NAME".
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "base/fs.h"
#include "data/level/dialogue_file.h"
#include "data/level/scriptlet_file.h"
#include "world/view/sound_director.h"
#include "world_tool/tool.h"

namespace halvren::world_tool {
namespace {

bool audioEachTick = false;  // "audio on": the sound director after every tick

Status serveSounds(Tool& tool, std::string_view folder) {
    const std::string root(folder);
    auto path = [root](std::string_view name) -> std::optional<std::string> {
        // Only plain names of the folder itself.
        if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
            name == "." || name == "..")
            return std::nullopt;
        return fs::join(root, std::string(name));
    };
    auto find = [path](data::SoundArchive, std::string_view name) -> std::optional<std::uint64_t> {
        const std::optional<std::string> file = path(name);
        if (!file || !fs::exists(*file)) return std::nullopt;
        Result<std::uint64_t> size = fs::fileSize(*file);
        return size ? std::optional<std::uint64_t>(*size) : std::nullopt;
    };
    auto read = [path](data::SoundArchive, std::string_view name) -> Result<std::string> {
        const std::optional<std::string> file = path(name);
        if (!file) return Error::NotFound;
        return fs::readFile(*file);
    };
    tool.host.sounds = std::make_unique<data::SoundCache>(data::makeSoundSource(find, read));
    tool.view.view.sound = {};
    return {};
}

// The view's sound, set up over the driver's mixer when it is not yet; the
// starts and stops are printed.
Status runAudio(Tool& tool, world::state::World& w) {
    world::state::LevelSound& sound = tool.view.view.sound;
    if (sound.active == 0) {
        sound.cache = tool.host.sounds.get();
        sound.mixer = &tool.host.mixer;
        sound.battle_music_allowed = w.inBattle ? 1 : 0;
        sound.active = 1;
    }
    sound.trace = [&tool](std::string_view line) { tool.out += text::cat(line, "\n"); };
    return world::updateAudio(sound, w, tool.view.camera.scroll_x, tool.view.camera.scroll_y);
}

Status runSceneStep(Tool& tool, world::state::World& w, std::string_view word, std::string_view rest) {
    const std::vector<std::string_view> parts = words(rest);
    if (word == "sounds") {
        if (parts.size() != 1) return Error::BadArgs;
        return serveSounds(tool, parts[0]);
    }
    if (word == "sfx") {
        if (parts.size() != 3) return Error::BadArgs;
        HV_TRY_ASSIGN(const std::vector<float> at, floatArguments(text::cat(parts[1], " ", parts[2]), 2));
        w.sound_queue.push_back({std::string(parts[0]), at[0], at[1], 1, 0});
        return {};
    }
    if (word == "audio") {
        if (parts.size() == 1 && (parts[0] == "on" || parts[0] == "off")) {
            audioEachTick = parts[0] == "on";
            return {};
        }
        if (!parts.empty()) return Error::BadArgs;
        return runAudio(tool, w);
    }
    if (parts.size() != 2) return Error::BadArgs;
    HV_TRY_ASSIGN(const std::string text, fs::readFile(std::string(parts[1])));
    if (word == "scr") {
        data::Scriptlet scriptlet;
        HV_TRY_ASSIGN(scriptlet.commands, data::parseScriptletCommands(text));
        w.scriptlet_cache[std::string(parts[0])] = {std::make_shared<const data::Scriptlet>(std::move(scriptlet)), 0};
        return {};
    }
    // dialog
    w.dialog_cache[std::string(parts[0])] =
        std::make_shared<const world::state::DialogLines>(data::parseDialogue(text, parts[0], false));
    return {};
}

std::optional<Status> runSoundFamily(Tool& tool, std::string_view word, std::string_view rest) {
    const bool named = (word == "sounds" || word == "sfx" || word == "scr" || word == "dialog") && !rest.empty();
    if (!named && word != "audio") return std::nullopt;
    return printingChanges(tool, [&](world::state::World& w) { return runSceneStep(tool, w, word, rest); });
}

Status audioAfterTick(Tool& tool, world::state::World& w) { return audioEachTick ? runAudio(tool, w) : Status(); }

const StepFamily kSound{"sound",
                        "\"scr NAME FILE\" \"dialog NAME FILE\" \"sounds DIR\" \"sfx NAME X Y\" \"audio\" "
                        "\"audio on|off\"",
                        runSoundFamily, nullptr, nullptr, audioAfterTick};
[[maybe_unused]] const bool registered = addStepFamily(kSound);

}  // namespace
}  // namespace halvren::world_tool
