/*
 * Opens a level or battle declared by a project as a DataSource whose slots work on one
 * heap-allocated ProjectState. Geometry, background, voice and sprite slots read through the
 * state's asset roots, while scenes and dialogues go to the installed readers; geometry uses both,
 * taking its paths from a reader. Readers must be installed before an open can succeed, and they
 * and the remembered assets folder are shared by every open. The scene command table stands apart
 * and is only handed out.
 */
#include "data/level/project_data_source.h"

#include <memory>

#include "base/fs.h"
#include "base/memory_boundary.h"
#include "data/archive/asset_probe.h"
#include "data/archive/asset_roots.h"
#include "data/archive/safe_path.h"
#include "data/level/classic_data_slots.h"
#include "data/level/level_background.h"
#include "data/level/level_geometry.h"

namespace halvren::data {

namespace {

// Rows whose last field is true come in pairs that share a script name and differ in the value
// before it: gui::Input with true is GUI_ENABLE, with false GUI_DISABLE. Keep both rows of a pair
// in step.
constexpr SceneCommandRow kSceneCommands[] = {
    {"PLACEHEROES", "hero::PlaceAll", "ni"},
    {"WALKTO", "actor::WalkTo", "ap"},
    {"PLACE", "actor::Place", "api"},
    {"NO_SKIP", "scene::NoSkip", ""},
    {"ACTOR_MORPH", "actor::Morph", "annn"},
    {"EARTHQUAKE", "camera::Shake", "T"},
    {"MP3_PLAY", "music::Play", "n"},
    {"MP3_FADE", "music::Fade", ""},
    {"GUI_DISABLE", "gui::Input", "", false, true},
    {"GUI_CREDITS", "gui::Credits", ""},
    {"GUI_MENU", "gui::Menu", ""},
    {"GUI_ENABLE", "gui::Input", "", true, true},
    {"GUI_CUTSCENE", "gui::Cutscene", "", true, true},
    {"GUI_ENDDEMO", "gui::EndDemo", ""},
    {"GUI_GAMEOVER", "gui::GameOver", ""},
    {"GUI_NORMAL", "gui::Cutscene", "", false, true},
    {"ACTORSETSTATE", "actor::SetState", "aS"},
    {"PLAYAVI", "video::Play", "niib"},
    {"WAITFORACTOR", "actor::Wait", "a"},
    {"FX_WEAPON", "fx::Weapon", "ai"},
    {"VOLTAGE", "fx::Voltage", "a"},
    {"ROCKET", "fx::Rocket", "afffw"},
    {"ATTACK", "actor::Attack", "a"},
    {"USEANIMATION", "actor::UseAnimation", "an"},
    {"FAST_ANIMATION", "actor::FastAnimation", "an"},
    {"ANIMATION", "actor::Animation", "anib"},
    {"SYSTEMANIMATION", "actor::SystemAnimation", "an"},
    {"GO_RUNFUN", "object::Call", "on"},
    {"SIGNATURE_ON", "scene::Signature", "i"},
    {"SIGNATURE_OFF", "scene::SignatureOff", ""},
    {"IMPULSEOBJECT", "object::Impulse", "oi"},
    {"ABA_MOVE", "anim::Move", "offf"},
    {"ABA_POS", "anim::Position", "oii"},
    {"ABA_STATE", "anim::State", "oi"},
    {"WAITFORANIMATION", "anim::Wait", "o"},
    {"DELAY", "scene::Wait", "T"},
    {"LOADLEVEL", "level::Load", "l"},
    {"PREVLEVEL", "level::Back", ""},
    {"DIALOG_INIT", "dialog::Open", "_d__"},
    {"DIALOG_DISPLAY", "dialog::Say", "L"},
    {"DIALOG_SHOW", "dialog::Show", "L"},
    {"PANORAMA_OFF", "camera::Panorama", "", false, true},
    {"PANORAMA_ON", "camera::Panorama", "", true, true},
    {"AUTOCAMERA_ON", "camera::Auto", "", true, true},
    {"AUTOCAMERA_OFF", "camera::Auto", "", false, true},
    {"DISABLEOBJECT", "object::Enable", "oB"},
    {"DELETEOBJECT", "object::Delete", "o"},
    {"IDLE_OFF", "actor::Idle", "a", false, true},
    {"ASSIGN_ITEM", "item::Give", "ao"},
    {"IDLE_ON", "actor::Idle", "a", true, true},
    {"IDLE_ANIMATION", "actor::IdleAnimation", "an"},
    {"WALK_ANIMATION", "actor::WalkAnimation", "anf"},
    {"FADE_IN", "screen::FadeIn", ""},
    {"FADE_BLACK", "screen::Black", ""},
    {"FADE_OUT", "screen::FadeOut", ""},
    {"WALK_ON_SCENERY_TRACK", "actor::WalkOnTrack", "anff"},
    {"ACTOR_GOINDOWN", "actor::GoDown", "aff"},
    {"ZOOM", "camera::Zoom", "ZC"},
    {"DOLLY", "camera::Move", "pCZ"},
    {"WEAPON", "actor::Weapon", "anP"},
    {"SOUND", "sound::Play", "s"},
    {"ALLOW_WALK_IN_AREA", "area::Walkable", "ni", true, true},
    {"FORBID_WALK_IN_AREA", "area::Walkable", "ni", false, true},
    {"ADDONSCRIPTLET", "scene::Add", "e"},
    {"SETHERO", "hero::SetInParty", "ab"},
    {"STOP_HEROES", "hero::StopAll", ""},
    {"WALKAREA", "area::WalkableAt", "nib"},
};
// A row added or removed stops the build until this number is changed with it.
static_assert(std::size(kSceneCommands) == 67);

ProjectDeclarationReaders& readers() {
    static ProjectDeclarationReaders installed;
    return installed;
}

// The project's own assets folder, found by the first open that sees it and
// then kept for the run; a project folder without one is asked again.
std::optional<std::string>& assetsFolder() {
    static std::optional<std::string> folder;
    return folder;
}

struct ProjectState {
    // Only a view: the text it points at must stay alive as long as this state.
    std::string_view name;  // as spelled in the scripts
    std::string key;
    AssetRoots roots;
};

ProjectState& stateOf(void* state) { return *static_cast<ProjectState*>(state); }

void releaseProjectState(void* state) {
    auto* project = static_cast<ProjectState*>(state);
    if (!project) return;
    closeAssetRoots(project->roots);
    delete project;
}

Result<LevelGeometry> readProjectGeometry(ProjectState& state) {
    HV_TRY_ASSIGN(LevelGeometry geometry, readLevelGeometry(state.roots, state.name));
    // The paths come only from the scripts, even when the assets hold paths.ap.
    geometry.paths.clear();
    // state.name has the declaration's own spelling, which matters because the paths reader
    // matches exactly. Without that reader the level has no paths, and an error from it fails the
    // whole geometry.
    if (readers().paths) {
        HV_TRY_ASSIGN(geometry.paths, readers().paths(state.name));
    }
    return geometry;
}

// Each slot that answers a Result is a memory boundary: the level load calls
// them one file at a time.
void fillSlots(DataSource& source) {
    // The lambdas capture nothing and learn their level from the state pointer, so no slot that
    // uses it may be called once the state is released.
    source.levelGeometry = [](void* s) { return withMemoryBoundary([&] { return readProjectGeometry(stateOf(s)); }); };
    // Scenes and dialogues ignore the state and are looked up by name alone, with the readers
    // installed at the time of the call. Without a reader the answer is NotFound.
    source.sceneScripts = [](void*, std::string_view name) {
        return withMemoryBoundary(
            [&] { return readers().scene ? readers().scene(name) : Result<Scriptlet>(Error::NotFound); });
    };
    source.dialog = [](void*, std::string_view name, std::uint32_t) {
        return withMemoryBoundary([&] {
            return readers().dialog ? readers().dialog(name) : Result<std::vector<DialogueLine>>(Error::NotFound);
        });
    };
    source.levelBackground = [](void* s) {
        return withMemoryBoundary([&] { return readLevelBackground(stateOf(s).roots, stateOf(s).name); });
    };
    source.hasVoice = [](void* s, std::string_view name) { return hasVoiceFile(stateOf(s).roots, name); };
    source.backgroundSize = [](void* s) { return levelBackgroundSize(stateOf(s).roots, stateOf(s).name); };
    source.spriteFrameCount = [](void* s, std::string_view sprite) {
        return levelSpriteFrameCount(stateOf(s).roots, stateOf(s).name, sprite);
    };
    source.release = releaseProjectState;
}

}  // namespace

std::span<const SceneCommandRow> sceneCommandTable() { return kSceneCommands; }

// The readers are copied, and the remembered folder is dropped so that the next open of a project
// folder looks for its assets again.
void installProjectDeclarationReaders(const ProjectDeclarationReaders& installed) {
    readers() = installed;
    assetsFolder().reset();
}

Result<DataSource> openProjectDataSource(std::string_view name) {
    const ProjectDeclarationReaders& r = readers();
    // findLevel is tested here as well because it is called below without a further check; place
    // is asked only when both are there.
    std::optional<ProjectPlace> place = r.place && r.findLevel ? r.place() : std::nullopt;
    if (!place) return Error::NoProject;
    // The name becomes part of asset paths: it must stay one path component.
    if (!isSafePathComponent(name)) return Error::NoSuchLevel;
    // A level open is a memory boundary; a half-built state goes with it.
    return withMemoryBoundary([&]() -> Result<DataSource> {
        std::optional<ProjectLevel> level = r.findLevel(name);
        // The declared name is checked too, since it is this one, not the requested one, that the
        // state keeps for its asset paths.
        if (!level || !isSafePathComponent(level->name)) return Error::NoSuchLevel;

        auto state = std::make_unique<ProjectState>();
        state->name = level->name;
        state->key = std::move(level->key);
        // The project's root goes in ahead of Vardun's archives. A package wins over a folder; a
        // folder project with assets ends up with two roots, one without them has the archives
        // alone.
        if (place->package) {
            state->roots.roots.emplace_back(PackageRoot{place->package});
        } else if (place->srcFolder) {
            if (!assetsFolder()) {
                const std::string assets = fs::join(*place->srcFolder, "assets");
                if (fs::isFolder(assets)) assetsFolder() = assets;
            }
            if (assetsFolder()) state->roots.roots.emplace_back(FolderRoot{*assetsFolder()});
        }
        state->roots.roots.emplace_back(ArchivesRoot{place->datFolder, {}, nullptr, 0});

        DataSource source;
        source.qualifiedName = state->key;
        fillSlots(source);
        // The unique_ptr gives up the state only here, once the name and the slots are set; an
        // exception before this line still frees it. From now on the source's release slot has to
        // do so.
        source.state = state.release();
        return source;
    });
}

}  // namespace halvren::data
