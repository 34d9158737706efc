// The world-objects pass's scenario steps: "backdrop DIR" gives an arena's
// bare view DIR's background.bkg, background.zbf, background.cfg and
// lights.lts; "fxstate OBJECT none|shock|appear|vanish TICKS" sets an
// actor's shock or fade state with its tick count.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fs.h"
#include "base/text.h"
#include "data/image/depth_buffer.h"
#include "data/image/texture_set.h"
#include "data/level/level_lights.h"
#include "render/light_targets.h"
#include "world/state/world.h"
#include "world_tool/tool.h"

namespace halvren::world_tool {

namespace {

// A file of the folder: its bytes, none when absent.
Result<std::optional<std::string>> folderFile(const std::string& folder, std::string_view name) {
    const std::string path = text::cat(folder, "/", name);
    // An absent file is a success with an empty optional, which callers take as "skip this part".
    // A file that exists but can't be read returns the error, and an empty file gives an optional
    // holding an empty string.
    if (!fs::exists(path)) return std::optional<std::string>();
    HV_TRY_ASSIGN(std::string bytes, fs::readFile(path));
    return std::optional<std::string>(std::move(bytes));
}

Status setBackdrop(Tool& tool, std::string_view rest) {
    if (rest.empty()) return Error::BadArgs;
    // Has to succeed before the view is touched, since the image is loaded through view.renderer.
    HV_TRY(readySceneView(tool));
    world::state::LevelView& view = tool.view.view;
    const std::string folder(rest);
    data::LevelBackground& bg = view.background;
    // Starts from a default background, so a part whose file is absent doesn't keep its value from
    // an earlier "backdrop".
    bg = data::LevelBackground{};
    HV_TRY_ASSIGN(const std::optional<std::string> image, folderFile(folder, "background.bkg"));
    if (image) {
        // The textures go to the view while the background records only the bare file name,
        // without the folder.
        HV_TRY_ASSIGN(view.background_textures, data::loadImageAsset(view.renderer, "background.bkg", *image, true));
        bg.imagePath = "background.bkg";
    }
    HV_TRY_ASSIGN(const std::optional<std::string> depth, folderFile(folder, "background.zbf"));
    if (depth) {
        HV_TRY_ASSIGN(bg.depth, data::parseDepthBuffer(*depth));
        // Reached only when the parse succeeded, because HV_TRY_ASSIGN returns on an error, so the
        // flag never vouches for a depth buffer that failed to parse.
        bg.hasDepth = true;
    }
    HV_TRY_ASSIGN(const std::optional<std::string> config, folderFile(folder, "background.cfg"));
    if (config) {
        const data::BackgroundConfig c = data::parseBackgroundConfig(*config);
        // The config parser returns a plain value, so this part has no error path. Its two flags
        // are copied from the parser, unlike hasDepth and hasLighting, which are set here.
        bg.gscale = c.gscale, bg.g0 = c.g0, bg.g1 = c.g1, bg.hasDepthScale = c.hasDepthScale;
        bg.vx = c.vx, bg.vy = c.vy, bg.vz = c.vz, bg.tx = c.tx, bg.ty = c.ty, bg.tz = c.tz, bg.tl = c.tl;
        bg.hasCamera = c.hasCamera;
    }
    HV_TRY_ASSIGN(const std::optional<std::string> lights, folderFile(folder, "lights.lts"));
    if (lights) {
        // Parsed into a local first, so a bad file returns before any lighting field of the
        // background changes.
        HV_TRY_ASSIGN(const data::LevelLighting l, data::parseLightsFile(*lights));
        bg.lights = l.lights;
        bg.ambient = l.ambient;
        bg.directionalColor = l.directionalColor;
        bg.shadowLight = l.shadowLight;
        bg.shadowIntensity = l.shadowIntensity;
        bg.hasLighting = true;
    }
    return {};
}

Status setEffectState(Tool& tool, std::string_view rest) {
    return printingChanges(tool, [&](world::state::World& w) -> Status {
        const std::vector<std::string_view> parts = words(rest);
        // All three words are required, even for "none", where TICKS must still parse as a number
        // but is then unused.
        if (parts.size() != 3) return Error::BadArgs;
        HV_TRY_ASSIGN(ScriptObject * object, namedObject(w, parts[0]));
        HV_TRY_ASSIGN(const std::int32_t ticks, intArgument(parts[2]));
        world::state::WorldObject& r = *object->engine;
        if (parts[1] == "none") {
            // Ends both effects; shock_timeout and fade_ticks keep their old numbers.
            r.shock_state = 0;
            r.fade_state = 0;
        } else if (parts[1] == "shock") {
            // Shock and fade live in separate fields, so starting one leaves the other as it was.
            r.shock_state = 1;
            r.shock_timeout = ticks;
        } else if (parts[1] == "appear" || parts[1] == "vanish") {
            // "vanish 40" gives fade_state 3 and fade_ticks 40; "appear 40" differs only in the
            // state, 2.
            r.fade_state = parts[1] == "appear" ? 2 : 3;
            r.fade_ticks = ticks;
        } else {
            return Error::BadArgs;
        }
        return {};
    });
}

std::optional<Status> runObjectsPassFamily(Tool& tool, std::string_view word, std::string_view rest) {
    // An empty DIR still counts as this family's word: setBackdrop answers it with BadArgs,
    // whereas nullopt below means the word was not recognized.
    if (word == "backdrop") return setBackdrop(tool, rest);
    if (word == "fxstate") return setEffectState(tool, rest);
    if (word == "layer") return drawModelLayer(tool, rest);
    return std::nullopt;
}

const StepFamily kObjectsPass{"objects_pass",
                              "\"backdrop DIR\", \"fxstate OBJECT none|shock|appear|vanish TICKS\", \"layer PATH\"",
                              runObjectsPassFamily, nullptr, nullptr};
// Registration happens as a side effect of initializing this constant, so kObjectsPass must be
// defined before it.
[[maybe_unused]] const bool registered = addStepFamily(kObjectsPass);

}  // namespace

}  // namespace halvren::world_tool
