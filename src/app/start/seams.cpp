/*
 * Connects the hooks declared in the data, script, classic, world and battle namespaces to the
 * functions that fill them, then registers the natives' bodies. installSeams does this once per
 * process; unsetSeams reads everything back through the getters and names what is still null. The
 * two must be kept in step: a hook installed in the first but not tested in the second could go
 * missing unnoticed. The optional report runs last, since it would otherwise list seams that were
 * about to be set.
 */
#include "app/start/seams.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/hosts/battle_click_host.h"
#include "app/hosts/camera_host.h"
#include "app/start/engine_services.h"
#include "base/text.h"
#include "battle/natives/battle_natives.h"
#include "classic/build_entity_table.h"
#include "classic/class_sources.h"
#include "classic/object_row_cache.h"
#include "battle/turns/turn_services.h"
#include "core/hooks/engine_services.h"
#include "core/natives/natives.h"
#include "data/level/row_cache_generation.h"
#include "render/light_targets.h"
#include "render/effects/effect_textures.h"
#include "render/model_cache.h"
#include "script/runtime/native_bodies.h"
#include "script/runtime/trait_calls.h"
#include "ui/screen_hits.h"
#include "ui/ui_natives.h"
#include "ui/ui_text_keys.h"
#include "world/interact/battle_menu.h"
#include "world/view/camera.h"
#include "world/view/level_view.h"
#include "world/view/model_services.h"
#include "world/interact/screen_services.h"
#include "world/interact/world_clicks.h"
#include "world/state/name_alias.h"
#include "world/natives/world_natives.h"

namespace halvren::app {

namespace {

using AnyFunction = void (*)();
// The table is treated as an array of equal pointers: at 8 bytes each, a table of 320 bytes would
// give 40 slots. A member of another type would be misread as a slot, even where its size passes
// the assertion below.
constexpr std::size_t kServiceSlots = sizeof(core::EngineServices) / sizeof(AnyFunction);
static_assert(sizeof(core::EngineServices) % sizeof(AnyFunction) == 0, "EngineServices holds function pointers only");

void reportSeams() {
    const std::vector<std::string> unset = unsetSeams();
    std::string line = unset.empty() ? "seams: all set" : "seams: unset: ";
    // The separator goes before each name but the first, so two names a and b end the line as "a,
    // b".
    for (std::size_t i = 0; i < unset.size(); ++i) line += (i == 0 ? "" : ", ") + unset[i];
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

void installSeams() {
    static bool installed = false;
    if (installed) return;
    // Set before the work starts, so a call made during or after the steps returns at once, and
    // the environment check also runs only on the first call.
    installed = true;
    installEngineServices();
    data::installRowCacheGenerationHook(&classic::startObjectRowGeneration);
    script::runtime::setClassicSourcesHook(&classic::classicSourceEntries);
    classic::setUiTextKeyHook(&ui::uiTextIdByKey);
    // The functions go in by position, so their order must follow the fields of the services
    // struct.
    world::setModelServices({&render::modelByNameOfSource, &render::actorScaleValue, &render::preloadModelOfSource,
                             &render::effectFrameCountOfSource});
    world::setKeyboardStateReader(&readSdlKeyboard);
    world::setLightTargetHooks({&render::createLightTargets, &render::freeLevelViewBuffers});
    world::state::setAliasMapHook(&classic::entityAliases);
    world::setScreenServices(ui::screenHitServices());
    world::setBattleClickHooks(battleClickEntries());
    // The natives' bodies, one step per floor that owns some.
    script::runtime::registerRuntimeNatives();
    world::registerWorldNatives();
    battle::registerBattleNatives();
    ui::registerUiNatives();
    // An empty value counts as not set. The report only prints; unset seams do not stop the start.
    if (const char* check = std::getenv("HALVREN_CHECK_SEAMS"); check != nullptr && *check != '\0') reportSeams();
}

std::vector<std::string> unsetSeams() {
    std::vector<std::string> unset;
    const core::EngineServices& services = core::engineServices();
    for (std::size_t i = 0; i < kServiceSlots; ++i) {
        AnyFunction slot = nullptr;
        // The members have different function types, so each slot's bytes are copied into a
        // generic pointer, which is compared with null and never called. The offset is i times the
        // pointer size: slot 3 starts at byte 24 with 8-byte pointers.
        std::memcpy(&slot, reinterpret_cast<const char*>(&services) + i * sizeof(AnyFunction), sizeof(AnyFunction));
        // The number counts from 0 in declaration order, so "slot 3" is the fourth member of the
        // struct.
        if (slot == nullptr) unset.push_back(text::cat("core::EngineServices slot ", i));
    }
    const battle::TurnServices& turns = battle::turnServices();
    // The same walk over the battle table, which likewise relies on TurnServices holding nothing
    // but function pointers.
    for (std::size_t i = 0; i < sizeof(battle::TurnServices) / sizeof(AnyFunction); ++i) {
        AnyFunction slot = nullptr;
        std::memcpy(&slot, reinterpret_cast<const char*>(&turns) + i * sizeof(AnyFunction), sizeof(AnyFunction));
        if (slot == nullptr) unset.push_back(text::cat("battle::TurnServices slot ", i));
    }
    if (script::runtime::tileValueHook() == nullptr) unset.emplace_back("script::runtime tile value hook");
    if (script::runtime::classicSourcesHook() == nullptr) unset.emplace_back("script::runtime classic sources hook");
    if (data::rowCacheGenerationHook() == nullptr) unset.emplace_back("data row cache generation hook");
    if (classic::uiTextKeyHook() == nullptr) unset.emplace_back("classic ui text key hook");
    // A group of hooks gives one entry however many of its members are null, unlike the tables
    // above, which give one per slot.
    if (world::modelServices().modelByName == nullptr || world::modelServices().actorScaleValue == nullptr ||
        world::modelServices().preloadModel == nullptr || world::modelServices().effectFrameCount == nullptr)
        unset.emplace_back("world model services");
    if (world::keyboardStateReader() == nullptr) unset.emplace_back("world keyboard state reader");
    if (world::lightTargetHooks().create == nullptr || world::lightTargetHooks().free == nullptr)
        unset.emplace_back("world light target hooks");
    if (world::state::aliasMapHook() == nullptr) unset.emplace_back("world::state alias map hook");
    if (const world::ScreenServices& screens = world::screenServices();
        screens.layoutActionPopup == nullptr || screens.inventorySlotAt == nullptr || screens.menuItemAt == nullptr ||
        screens.activateMenuItem == nullptr || screens.heroStatBar == nullptr)
        unset.emplace_back("world screen services");
    if (const world::BattleClickHooks& clicks = world::battleClickHooks();
        clicks.tileAtScreenPoint == nullptr || clicks.clickBattleTile == nullptr || clicks.useMedicine == nullptr)
        unset.emplace_back("world battle click hooks");
    // Faults of the native bodies join the same list, so an empty result means that both hooks and
    // natives are complete.
    for (std::string& fault : core::nativeBodyFaults()) unset.push_back(text::cat("native ", fault));
    return unset;
}

}  // namespace halvren::app
