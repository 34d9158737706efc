/*
 * Turns a level name into a running World. startLevel opens the data source, copies the request's
 * settings into the World and hands it to startSteps, which loads scripts, makes the objects, sets
 * up the camera, runs the start hooks, builds the battle of a combat level, then shows and
 * announces it. Each step reads what earlier ones left in the World, such as level_object and
 * geometry, so their order matters. A level whose data source has a qualified name is built from
 * script blocks, another from class files. The first error ends the start and destroys the World.
 */
#include "world/levels/level_start.h"

#include <algorithm>
#include <new>
#include <optional>

#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "classic/class_loading.h"
#include "classic/components.h"
#include "classic/field_names.h"
#include "rules/project.h"
#include "rules/rows/game_rows.h"
#include "rules/rules.h"
#include "script/runtime/trait_calls.h"
#include "script/symbols.h"
#include "world/objects/block_objects.h"
#include "world/levels/level_setup.h"
#include "world/view/model_services.h"
#include "world/objects/object_startup.h"
#include "world/levels/script_stage.h"
#include "world/tick/actor_anim.h"
#include "world/levels/battle_start.h"
#include "world/view/camera_projection.h"
#include "world/objects/names.h"
#include "world/objects/world_objects.h"
#include "world/objects/world_record.h"

namespace halvren::world {

namespace {

using script::ExprKind;
using script::ExprNode;
using script::ScriptValue;
using script::VarKind;
using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;
using script::runtime::TraitHookCache;
using script::runtime::VarSlot;

// Translated names of this length or more are skipped, so the longest one applied has 128 bytes.
constexpr std::size_t kLevelVarNameLimit = 129;

// Null when the active rules hold no campaign row; callers then go on with an empty party text or
// an empty leader.
const rules::CampaignRow* firstCampaign() {
    const auto campaigns = rules::activeRules().view<rules::CampaignRow>();
    return campaigns.empty() ? nullptr : &campaigns[0];
}

// Decides between script blocks and class files here, and again wherever the two kinds of level
// differ in their hooks.
bool isProjectLevel(const state::World& world) { return !world.data_source.qualifiedName.empty(); }

// The name must already be lower case, as it is looked up as given. A name without a symbol gives
// null, just like a variable the object does not have, so callers need one check only.
VarSlot* variable(ScriptObject& object, std::string_view lowered) {
    const auto id = script::lookupSymbol(lowered);
    return id ? script::runtime::findObjectVariable(object, *id) : nullptr;
}

// The function's return value is dropped; only an error is passed on, and it ends the start.
Status startCallFunction(ScriptRuntime& runtime, ScriptObject& object, std::string_view name) {
    auto result = script::runtime::callObjectFunction(runtime, object, name, nullptr, 0);
    if (!result) return result.error();
    return {};
}

// Calls one trait method on one object, with the return value dropped. Each call site hands in a
// static cache of its own that is paired with a single method name; keep it so when adding a hook.
Status startCallHook(ScriptRuntime& runtime, ScriptObject& object, TraitHookCache& cache, std::string_view method,
                ScriptValue* args = nullptr, std::uint32_t count = 0) {
    ScriptObject* hosts[] = {&object};
    auto result = script::runtime::callTraitMethod(runtime, hosts, 1, script::runtime::hookMethod(cache, method), args, count);
    if (!result) return result.error();
    return {};
}

// The World's own objects, not the components nor the game object.
bool isStartWorldObject(const ScriptObject& object) { return object.engine != nullptr && object.host == nullptr; }

// Cuts the extension but keeps the folder: "chars/mira.hero" has 15 characters and its last part
// has the dot at 4 of 9, so 15 - 5 = 10 leaves "chars/mira". A dot in a folder name does not
// count, and a name that starts with its only dot stays whole.
std::string_view fileStem(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view part = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = part.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return path;
    return path.substr(0, path.size() - (part.size() - dot));
}

// The result includes the dot, so "chars/mira.hero" gives ".hero". It is empty without a dot or
// when the only dot comes first, the same cases in which fileStem cuts nothing.
std::string_view extensionOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view part = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = part.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view() : part.substr(dot);
}

// The loaders ask this before making an object, so that the first one made under a name wins.
bool hasObjectNamed(state::World& world, std::string_view name) {
    return script::runtime::objectByName(*world.runtime, name) != nullptr;
}

// Shared by the three ways a hero is made for a level built from class files: from the gamestart
// list, from the campaign's party text and from the carried party.
state::WorldObject partyHeroDefaults() {
    state::WorldObject record;
    record.kind = state::ObjectKind::actor;
    record.drawn = 1;
    record.disabled = 0;
    record.in_party = 1;
    record.hero = 1;
    record.fighter = 1;
    return record;
}

// The game object: its own class "game" and every component written for
// the host name "game"; kept only with a component.
Status makeGameObject(state::World& world) {
    ScriptRuntime& runtime = *world.runtime;
    const auto make = [&]() -> Result<ScriptObject*> {
        script::runtime::ScriptClass* cls = runtime.newClass();
        cls->className = world.arena->copyText("game");
        return runtime.createObject(world.arena->copyText("game"), cls);
    };
    HV_TRY_ASSIGN(ScriptObject * game, withMemoryBoundary(make));
    HV_TRY(initClassVariables(runtime, *game, *game->cls));
    for (const script::ScriptModule& module : world.registry.modules)
        for (const script::ComponentDecl* declaration : module.components) {
            const bool forGame = std::any_of(declaration->hostKinds.begin(), declaration->hostKinds.end(),
                                             [](std::string_view host) { return host == "game"; });
            if (!forGame) continue;
            // Emptied before each attempt, so that the warning below tells of this component's
            // fault and not of an earlier one.
            runtime.diagnostic = {};
            auto attached = classic::attachComponent(runtime, *game, *declaration, nullptr, 0);
            if (attached) continue;
            // Only a script fault is survivable: it costs this one component and the loop goes on.
            // Any other error ends the level start.
            if (attached.error() != Error::ScriptFault) return attached.error();
            const script::runtime::FaultDetail& why = runtime.diagnostic;
            logWarningf(why.source, ":", why.line, ": ", why.message);
        }
    // Left null without components, which makes announceLevelEnter skip Game.OnLevelEnter.
    world.game_object = game->components.empty() ? nullptr : game;
    return {};
}

// The first match in module order wins. The module is an optional result: callers that do not need
// it pass null, and it is left untouched when no block is found.
const script::DataBlock* firstGameBlock(const state::World& world, const script::ScriptModule** module) {
    for (const script::ScriptModule& m : world.registry.modules)
        for (const script::DataBlock& block : m.blocks)
            if (block.kind == "game") {
                if (module != nullptr) *module = &m;
                return &block;
            }
    return nullptr;
}

// Case is ignored and the first field of that name wins. Null stands both for a missing field and
// for one without a value.
const ExprNode* blockField(const script::DataBlock& block, std::string_view name) {
    for (const script::BlockField& field : block.fields)
        if (text::equalsNoCase(field.name, name)) return field.value;
    return nullptr;
}

// Gives the text of a plain or a qualified name; a null node or any other expression gives none. A
// qualified name keeps its "::" parts, so a caller that wants only the last one must cut it.
std::optional<std::string_view> nameOf(const ExprNode* node) {
    if (node == nullptr) return std::nullopt;
    if (node->kind == ExprKind::qualifiedName) return node->ops.text.name;
    if (node->kind == ExprKind::name) return node->ops.name.name;
    return std::nullopt;
}

// The order sets who wins a name: sprite objects come first, then overrides whose name is still
// free, then the gamestart entries, and last those members of the campaign's party who do not
// exist yet.
Status loadVardunObjects(state::World& world) {
    const data::DataSource& source = world.data_source;
    for (const std::string& entry : source.spriteNames) HV_TRY(loadObjectFile(world, entry));
    for (const std::string& file : source.overrideNames) {
        if (hasObjectNamed(world, fileStem(file))) continue;
        HV_TRY(loadObjectFile(world, file));
    }
    const rules::CampaignRow* campaign = firstCampaign();
    const std::string_view partyText = campaign != nullptr ? campaign->party : std::string_view();
    for (const std::string& path : source.gamestartNames) {
        const state::ObjectKind kind = classic::objectKindByExtension(extensionOf(path));
        const bool item = kind == state::ObjectKind::item || kind == state::ObjectKind::weapon;
        // Items and weapons are made in any case, but actors only when the campaign names no
        // party; otherwise the party text below decides who the heroes are.
        if (!item && !(kind == state::ObjectKind::actor && partyText.empty())) continue;
        auto cls = classic::loadClass(*world.runtime, path);
        if (!cls) {
            // Running out of memory ends the start, while any other load error costs just this
            // entry and a warning.
            if (cls.error() == Error::OutOfMemory) return Error::OutOfMemory;
            logWarningf("gamestart ", path, ": ", errorName(cls.error()));
            continue;
        }
        state::WorldObject record = kind == state::ObjectKind::actor ? partyHeroDefaults() : state::WorldObject{};
        record.kind = kind;
        HV_TRY(createObject(world, fileStem(path), *cls, record));
    }
    // Splits at commas and spaces. For "mira, tov" the first cut is at 4 and gives "mira", the
    // next at 5 gives an empty name that is skipped, and the last is capped at the size 9 and
    // gives "tov". Then at becomes 10 and the loop ends.
    for (std::size_t at = 0; at < partyText.size();) {
        const std::size_t end = std::min(partyText.find_first_of(", ", at), partyText.size());
        const std::string_view name = partyText.substr(at, end - at);
        at = end + 1;
        if (name.empty() || hasObjectNamed(world, fileStem(name))) continue;
        auto cls = classic::loadClass(*world.runtime, name);
        if (!cls && cls.error() == Error::OutOfMemory) return Error::OutOfMemory;
        if (!cls) {
            // A second chance for a class that did not load: its text is fetched for this level
            // and the load is tried once more. When nothing was fetched, cls still holds the first
            // error and the warning follows.
            HV_TRY_ASSIGN(bool fetched, fetchLevelClassText(world, name));
            if (fetched) cls = classic::loadClass(*world.runtime, name);
            if (!cls && cls.error() == Error::OutOfMemory) return Error::OutOfMemory;
        }
        if (!cls) {
            logWarningf("campaign party ", name, ": no such hero script");
            continue;
        }
        HV_TRY(createObject(world, fileStem(name), *cls, partyHeroDefaults()));
    }
    return {};
}

// Finds the owner by address, by asking whose block array the pointer lies in. This works only for
// a module's top-level blocks, as nested ones are stored in their parent's own list.
const script::ScriptModule* moduleHolding(const state::World& world, const script::DataBlock* block) {
    for (const script::ScriptModule& module : world.registry.modules)
        if (block >= module.blocks.begin() && block < module.blocks.end()) return &module;
    return nullptr;
}

// Makes the level object and its children first, then the game block's children, then the party.
// Without a usable level block the start fails with NoLevelBlock, but a missing game block or
// party is no error.
Status loadProjectObjects(state::World& world) {
    world.block_hook = &instantiateBlockHook;
    const auto found = world.registry.blocks.find(world.data_source.qualifiedName);
    if (found == world.registry.blocks.end() || found->second == nullptr) return Error::NoLevelBlock;
    const script::DataBlock& level = *found->second;
    const script::ScriptModule* module = moduleHolding(world, &level);
    if (module == nullptr) return Error::NoLevelBlock;
    HV_TRY_ASSIGN(ScriptObject * levelObject, createObjectFromBlock(world, module, level, {}, level.name, nullptr));
    if (levelObject == nullptr) return Error::NoLevelBlock;
    world.level_object = levelObject;
    HV_TRY(createChildObjects(world, module, level, levelObject->name, false));

    const script::ScriptModule* gameModule = nullptr;
    const script::DataBlock* game = firstGameBlock(world, &gameModule);
    if (game == nullptr) return {};
    for (const script::DataBlock& child : game->blocks)
        HV_TRY(createObjectFromBlock(world, gameModule, child, {}, child.name, nullptr));
    const ExprNode* party = blockField(*game, "party");
    if (party == nullptr) return {};
    // A party of the wrong form is only warned about; the level starts without those members.
    if (party->kind != ExprKind::listLiteral) {
        logWarningf("game party: not a list");
        return {};
    }
    for (const ExprNode* element : party->ops.list.items) {
        const auto name = nameOf(element);
        if (!name) continue;
        // A hero block is preferred and a fighter block is the fallback, both looked up from the
        // module that holds the game block.
        auto block = script::findBlock(world.registry, gameModule->name, "hero", *name);
        if (!block) block = script::findBlock(world.registry, gameModule->name, "fighter", *name);
        if (!block) {
            logWarningf("game party: no fighter ", *name);
            continue;
        }
        // A fighter who is listed twice, or whose name the level already uses, gets no second
        // object.
        if (hasObjectNamed(world, block->block->name)) continue;
        HV_TRY_ASSIGN(ScriptObject * hero,
                      createObjectFromBlock(world, block->module, *block->block, {}, block->block->name, nullptr));
        if (hero == nullptr) continue;
        // Set after the object is made, so being listed in the party outweighs the kind and flags
        // its block led to.
        if (hero->engine != nullptr) {
            hero->engine->kind = state::ObjectKind::actor;
            hero->engine->in_party = 1;
            hero->engine->hero = 1;
            hero->engine->fighter = 1;
        }
        HV_TRY(createChildObjects(world, block->module, *block->block, hero->name, false));
    }
    return {};
}

// Makes only party members whose name is still free; other carried entries are passed over here.
// The whole carry is used again in runStartHooks, by setupLevelWorld. The hero defaults go only to
// levels built from class files.
Status makeCarriedObjects(state::World& world, const PartyCarry& carry) {
    const state::WorldObject heroRecord = partyHeroDefaults();
    for (const CarriedObject& entry : carry.objects) {
        if (!entry.in_party || hasObjectNamed(world, entry.name)) continue;
        HV_TRY(makeCarriedObject(world, entry, isProjectLevel(world) ? nullptr : &heroRecord));
    }
    return {};
}

// Stops at the first character that is not a digit: "12abc" gives 12, while "-5" and an empty text
// give 0. The sum is unsigned, so a number that is too long wraps instead of overflowing a signed
// type.
std::int32_t leadingDigits(std::string_view text) {
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10u + static_cast<std::uint32_t>(c - '0');
    }
    return static_cast<std::int32_t>(value);
}

// Overwrites variables the object already has with the pairs its data source keeps under the
// object's name. Keys are first translated for the object's class group, and unknown ones are
// skipped, so no variable is ever added.
Status applyLevelVariables(state::World& world, ScriptObject& object) {
    const data::DataSource& source = world.data_source;
    if (source.readVariablesFile == nullptr) return {};
    HV_TRY_ASSIGN(std::vector<data::VarPair> pairs, source.readVariablesFile(source.state, object.name));
    const auto group = object.cls != nullptr ? classic::classGroup(*object.cls) : std::nullopt;
    // A class without a group, or an object without a class, is translated as the plain object
    // group.
    const auto used = group ? group : std::optional<classic::ClassicHostGroup>(classic::ClassicHostGroup::object);
    for (const data::VarPair& pair : pairs) {
        const std::string_view translated = classic::translateClassicName(used, pair.key);
        if (translated.size() >= kLevelVarNameLimit) continue;
        VarSlot* slot = variable(object, text::toLowerAscii(translated));
        if (slot == nullptr) continue;
        // The variable's declared kind picks the parser: "12.7" becomes 12 in an int variable,
        // since its digits end at the point. Variables of other kinds keep their value.
        if (slot->kind == VarKind::float_)
            slot->value = ScriptValue::ofFloat(parseNumberPrefix(pair.value));
        else if (slot->kind == VarKind::int_)
            slot->value = ScriptValue::ofInt(leadingDigits(pair.value));
    }
    return {};
}

// The name must be lower case, as for variable. A missing variable or one of another kind is left
// alone, and an int variable takes the value without its fraction.
void setNumber(ScriptObject& object, std::string_view name, float value) {
    VarSlot* slot = variable(object, name);
    if (slot == nullptr) return;
    if (slot->kind == VarKind::float_) slot->value = ScriptValue::ofFloat(value);
    else if (slot->kind == VarKind::int_) slot->value = ScriptValue::ofInt(static_cast<std::int32_t>(value));
}

// Reads engine unchecked, so call it only after isStartWorldObject has passed.
bool isStartAnim(const ScriptObject& object) {
    return object.engine->kind == state::ObjectKind::anim || object.engine->kind == state::ObjectKind::active_anim;
}

Status firstCalls(state::World& world) {
    ScriptRuntime& runtime = *world.runtime;
    const bool vardun = !isProjectLevel(world);
    // Runs by index because init and OnCreate may add objects, which would invalidate the
    // iterators of a range loop; objects added this way get their first calls too.
    for (std::size_t i = 0; i < runtime.objects.size(); ++i) {
        ScriptObject& object = *runtime.objects[i];
        if (!isStartWorldObject(object) || object.active == 0) continue;
        if (vardun) HV_TRY(applyLevelVariables(world, object));
        // The level object has its variables applied by now, but its own init waits for
        // setUpCamera, which must run initCamera first.
        if (object.engine->kind == state::ObjectKind::level) continue;
        // Set before init, so that a script may still choose another first frame.
        if (isStartAnim(object)) setNumber(object, "frame", 0.0f);
        HV_TRY(startCallFunction(runtime, object, "init"));
        static TraitHookCache onCreate;
        HV_TRY(startCallHook(runtime, object, onCreate, "Object.OnCreate"));
        // The default of 15 comes after init and OnCreate and only while the rate is still 0, so a
        // rate set by a script stands.
        if (isStartAnim(object) && script::runtime::framesPerSecondValue(object) == 0) setNumber(object, "frames_per_second", 15.0f);
        if (object.engine->kind == state::ObjectKind::actor) HV_TRY(finishActor(world, object));
    }
    return {};
}

// Geometry is loaded before any object is made, since path_objects needs one empty place for each
// path.
Status buildLevelObjects(state::World& world, const LevelStartRequest& request) {
    if (world.data_source.levelGeometry != nullptr) {
        HV_TRY_ASSIGN(world.geometry, world.data_source.levelGeometry(world.data_source.state));
    }
    world.path_objects.assign(world.geometry.paths.size(), nullptr);
    if (isProjectLevel(world))
        HV_TRY(loadProjectObjects(world));
    else
        HV_TRY(loadVardunObjects(world));
    if (request.carried != nullptr) HV_TRY(makeCarriedObjects(world, *request.carried));
    // An unknown name changes nothing, so the campaign leader set in startLevel stays selected.
    // The object's own spelling is stored, not the request's.
    if (!request.requestedHero.empty())
        if (ScriptObject* hero = script::runtime::objectByName(*world.runtime, request.requestedHero))
            world.selected_hero = std::string(hero->name);
    return firstCalls(world);
}

// initCamera and Level.OnCamera run first because the projection is made from the level's camera
// fields, which they may set. The level's init and OnCreate follow, when the projection is ready
// for them.
Status setUpCamera(state::World& world) {
    ScriptObject* level = world.level_object;
    if (level == nullptr) return {};
    ScriptRuntime& runtime = *world.runtime;
    HV_TRY(startCallFunction(runtime, *level, "initCamera"));
    static TraitHookCache onCamera;
    HV_TRY(startCallHook(runtime, *level, onCamera, "Level.OnCamera"));
    // Stays empty when the source offers no size or finds none, and the projection is then made
    // without a background.
    std::optional<BackgroundSize> background;
    if (world.data_source.backgroundSize != nullptr) {
        const data::BackgroundSize size = world.data_source.backgroundSize(world.data_source.state);
        if (size.found) background = BackgroundSize{static_cast<float>(size.width), static_cast<float>(size.height)};
    }
    world.projection = makeCameraProjection(readCameraFields(*level), background);
    HV_TRY(startCallFunction(runtime, *level, "init"));
    static TraitHookCache onCreate;
    return startCallHook(runtime, *level, onCreate, "Object.OnCreate");
}

// For a level built from class files the mere presence of the variable counts and its value is not
// read; a project level is judged by its class.
bool isCombat(state::World& world) {
    ScriptObject* level = world.level_object;
    if (level == nullptr) return false;
    if (isProjectLevel(world)) return script::runtime::isCombatLevel(level->cls);
    return variable(*level, "iscombat") != nullptr;
}

// The test kit: items and weapons whose owner a kit element names leave play.
void applyTestKit(state::World& world) {
    const script::DataBlock* game = firstGameBlock(world, nullptr);
    if (game == nullptr) return;
    const ExprNode* kit = nullptr;
    // The first test_kit field that holds a list is taken; one of another form is passed over.
    for (const script::BlockField& field : game->fields)
        if (text::equalsNoCase(field.name, "test_kit") && field.value != nullptr && field.value->kind == ExprKind::listLiteral) {
            kit = field.value;
            break;
        }
    if (kit == nullptr || kit->ops.list.items.empty()) return;
    for (const auto& owned : world.runtime->objects) {
        ScriptObject& object = *owned;
        if (!isStartWorldObject(object)) continue;
        if (object.engine->kind != state::ObjectKind::item && object.engine->kind != state::ObjectKind::weapon) continue;
        // Objects with this prefix stay in play, whoever owns them.
        if (text::startsWith(object.name, "hv_tk_")) continue;
        // Stays empty unless the owner is stored as text, so an owner held as an object reference
        // matches no named kit element.
        std::string_view owner;
        if (VarSlot* slot = script::runtime::ownerSlot(object); slot != nullptr && slot->value.kind == script::ValueKind::string)
            owner = slot->value.payload.s;
        for (const ExprNode* element : kit->ops.list.items) {
            const auto name = nameOf(element);
            if (!name) continue;
            // Only the last part of a qualified name is compared, without regard to case:
            // "pack::mira" matches the owner "Mira".
            const std::size_t colons = name->rfind("::");
            const std::string_view last = colons == std::string_view::npos ? *name : name->substr(colons + 2);
            if (text::equalsNoCase(last, owner)) {
                object.active = 0;
                object.engine->disabled = 1;
                break;
            }
        }
    }
}

// Brings the finished objects to life in a fixed order: carried state, the level's restore, the
// animations' restore, then post_init and OnStart, and at the end placement, idle animations and
// weapons. The object loops run by index, as hooks may add to the list.
Status runStartHooks(state::World& world, const LevelStartRequest& request) {
    ScriptRuntime& runtime = *world.runtime;
    ScriptObject* level = world.level_object;
    const bool project = isProjectLevel(world);
    // Both scales follow from the grid's width: 700 gives an actor_scale of 2 and a speed_scale of
    // 14. They are set before the level's restore, so its scripts can read or replace them.
    if (level != nullptr && isCombat(world) && world.geometry.grid.present) {
        const float width = world.geometry.grid.xSize;
        if (VarSlot* slot = variable(*level, "actor_scale")) script::runtime::setFloatByKind(*slot, width / 350.0f);
        if (VarSlot* slot = variable(*level, "speed_scale")) script::runtime::setFloatByKind(*slot, width * 0.02f);
    }
    // setupLevelWorld takes over whatever the party brought. Without a carry only the side roles
    // are refreshed, and a battle is passed along only while the World is in one.
    if (request.carried != nullptr)
        HV_TRY(setupLevelWorld(*request.carried, world));
    else
        HV_TRY(refreshSideRoles(world, world.inBattle ? world.battle.get() : nullptr));
    if (level != nullptr) {
        HV_TRY(startCallFunction(runtime, *level, "restore"));
        // Project levels place their actors between the restore function and Level.OnRestore, so
        // that hook already finds them in position.
        if (project) {
            HV_TRY(placeLevelActors(world, false));
            HV_TRY(levelEntry(world));
        }
        static TraitHookCache onRestore;
        HV_TRY(startCallHook(runtime, *level, onRestore, "Level.OnRestore"));
    }
    // Hooks may make objects: the loops run to the list's current end.
    for (std::size_t i = 0; i < runtime.objects.size(); ++i) {
        ScriptObject& object = *runtime.objects[i];
        if (!isStartWorldObject(object) || !isStartAnim(object)) continue;
        HV_TRY(startCallFunction(runtime, object, "restore"));
        static TraitHookCache animRestore;
        HV_TRY(startCallHook(runtime, object, animRestore, "Anim.OnRestore"));
    }
    for (std::size_t i = 0; i < runtime.objects.size(); ++i) {
        ScriptObject& object = *runtime.objects[i];
        // Objects marked as arrived get no post_init and no OnStart; neither do animations and
        // ambient objects.
        if (!isStartWorldObject(object) || object.engine->arrived != 0) continue;
        const state::ObjectKind kind = object.engine->kind;
        if (kind == state::ObjectKind::anim || kind == state::ObjectKind::active_anim || kind == state::ObjectKind::ambient)
            continue;
        HV_TRY(startCallFunction(runtime, object, "post_init"));
        static TraitHookCache onStart;
        HV_TRY(startCallHook(runtime, object, onStart, "Level.OnStart"));
    }
    // Comes after the start hooks, so an owner they gave to an item counts as well.
    if (project) applyTestKit(world);
    for (std::size_t i = 0; i < runtime.objects.size(); ++i) {
        ScriptObject& object = *runtime.objects[i];
        if (!isStartWorldObject(object)) continue;
        HV_TRY(readAllowRender(world, object));
        if (object.engine->kind != state::ObjectKind::actor) continue;
        const VarSlot* x = script::runtime::xSlot(object);
        const VarSlot* y = script::runtime::ySlot(object);
        // Positions are compared as whole numbers: x = 0.4 with y = 0 still counts as the origin
        // and leaves placed as it was.
        const bool away = (x != nullptr && script::valueAsInt(x->value) != 0) || (y != nullptr && script::valueAsInt(y->value) != 0);
        if (away) object.engine->placed = 1;
        // The idle animation is only a fallback; one that a hook has chosen is kept.
        if (object.engine->current_animation.empty()) startIdleAnim(world, object);
    }
    // These two come last, when owners, placement and the items taken out of play are settled.
    equipHandWeapons(world);
    preloadObjectModels(world);
    return {};
}

Status startSteps(state::World& world, const LevelStartRequest& request) {
    const rules::LoadedProject* project = rules::loadedProject();
    // Not the same question as isProjectLevel: this asks whether a rules project is loaded, that
    // one how the level's data source describes the level.
    const bool projectMode = project != nullptr && project->loaded;
    HV_TRY(runScriptStage(world, projectMode ? &project->sources : nullptr, LevelStartOptions{}, world.source_names));
    if (projectMode) HV_TRY(makeGameObject(world));
    HV_TRY(buildLevelObjects(world, request));
    HV_TRY(setUpCamera(world));
    HV_TRY(runStartHooks(world, request));
    // Asked once, after the hooks have run, and used on both sides of showLevel: the battle must
    // exist before the level is shown, while its music is picked afterwards.
    const bool combat = isCombat(world);
    if (combat) HV_TRY(buildLevelBattle(world));
    HV_TRY(showLevel(world));
    if (combat) pickBattleMusic(world);
    return announceLevelEnter(world);
}

// The level's sprites as its data source knows them: their frame counts.
void setSpriteResolver(state::World& world) {
    // The resolver keeps the address of the World's own data source, so it holds only while the
    // World stays where it is in memory. The lambda captures nothing and gets the source through
    // its context argument.
    if (world.data_source.spriteFrameCount == nullptr) return;
    world.sprite_resolver = [](const void* context, std::string_view name) {
        const data::DataSource& source = *static_cast<const data::DataSource*>(context);
        return source.spriteFrameCount(source.state, name);
    };
    world.sprite_resolver_context = &world.data_source;
}

}  // namespace

Result<std::unique_ptr<state::World>> startLevel(const LevelStartInputs& inputs, const LevelStartRequest& request) {
    std::unique_ptr<state::World> world;
    try {
        world = std::make_unique<state::World>();
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    if (inputs.opener == nullptr) return Error::NoSource;
    // When the opener fails there is no source to release yet, so the error returns directly and
    // the World is simply dropped.
    HV_TRY_ASSIGN(world->data_source, inputs.opener(inputs.openerContext, inputs.levelName));
    setSpriteResolver(*world);
    // From here a failure frees the contents, releases the source once and drops the record.
    auto fail = [&](Error error) -> Error {
        state::destroyWorld(world);
        return error;
    };
    const Status started = withMemoryBoundary([&]() -> Status {
        world->level_name = std::string(inputs.levelName);
        const rules::CampaignRow* campaign = firstCampaign();
        world->selected_hero = campaign != nullptr ? std::string(campaign->leader) : std::string();
        // Taken from the campaign leader before a requested hero can replace selected_hero in
        // buildLevelObjects.
        world->last_action_hero = world->selected_hero;
        world->other_world_view = request.gameView;
        world->other_world_lookup = request.lookup;
        world->other_world_flag = request.lookupFlag;
        // A cache passed in is borrowed and must outlive the World.
        world->row_cache = request.rowCache != nullptr ? request.rowCache : &world->own_row_cache;
        world->model_source = inputs.modelCache;
        world->dialog_glyph_widths = inputs.dialogGlyphWidths;
        // Only the lowest bit counts: a flag of 2 is stored as 0.
        world->start_flag = static_cast<std::uint8_t>(request.startFlag & 1u);
        return startSteps(*world, request);
    });
    if (!started) return fail(started.error());
    return world;
}

Status showLevel(state::World& world) {
    ScriptObject* level = world.level_object;
    if (level == nullptr) return {};
    // Videos queued before this point lie below this index and are not marked; only those added by
    // the two calls that follow are.
    const std::size_t before = world.video_queue.size();
    ScriptRuntime& runtime = *world.runtime;
    HV_TRY(startCallFunction(runtime, *level, "after_select_gui"));
    static TraitHookCache onShown;
    HV_TRY(startCallHook(runtime, *level, onShown, "Level.OnShown"));
    for (std::size_t i = before; i < world.video_queue.size(); ++i) world.video_queue[i].while_shown = 1;
    return {};
}

Status announceLevelEnter(state::World& world) {
    ScriptRuntime& runtime = *world.runtime;
    if (world.level_object != nullptr) {
        static TraitHookCache onEnter;
        HV_TRY(startCallHook(runtime, *world.level_object, onEnter, "Level.OnEnter"));
    }
    // The game object is told even when there is no level object, and then gets an empty value as
    // its argument.
    if (world.game_object == nullptr) return {};
    ScriptValue level = world.level_object != nullptr ? script::runtime::referenceTo(*world.level_object) : ScriptValue{};
    static TraitHookCache onLevelEnter;
    return startCallHook(runtime, *world.game_object, onLevelEnter, "Game.OnLevelEnter", &level, 1);
}

}  // namespace halvren::world
