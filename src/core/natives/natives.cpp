/*
 * Holds the fixed table of natives and hands it to the script runtime. A row is data only; the
 * function that runs is looked up by the row's name, so rows and bodies are joined by spelling
 * alone. Registration walks the table in order and gives up at the first row without a body. The
 * fault check makes the same comparison in both directions without registering anything and
 * gathers what it finds, so it can show the full extent of a mismatch that registration reports as
 * a single error.
 */
#include "core/natives/natives.h"

#include <string>
#include <unordered_set>

#include "base/memory_boundary.h"
#include "classic/components.h"
#include "script/runtime/native_bodies.h"

namespace halvren::core {

namespace {

// Each row gives the name used to find the body, then the script name, the signature and four
// flags. The script name may be empty, and it need not be unique: `ActorDelay` and
// `ActorQueueDelay` both use `path::Delay`, yet each needs a body under its own name. In the
// signatures, parameters marked with ? come after the unmarked ones. A row whose last flag is 1
// takes a string first. Initialisation is by position, so a value left out in the middle shifts
// the rest. Keep the row count equal to `kNativeCount`: more rows do not compile, and fewer leave
// default rows at the end.
constexpr NativeRow kRows[kNativeCount] = {
    {"s_stricmp", "", "int(string, string)", 1, 0, 1, 0},
    {"EqualsIgnoreCase", "", "bool(string a, string b)", 1, 0, 0, 0},
    {"print", "", "int(string)", 0, 0, 0, 0},
    {"GetName", "", "string()", 1, 0, 1, 0},
    {"EnableObject", "object::Enable", "int(string)", 0, 0, 0, 0},
    {"DisableObject", "object::Disable", "int(string)", 0, 0, 0, 0},
    {"DeleteObject", "object::Delete", "int(string)", 0, 0, 0, 0},
    {"ABA_Impulse", "object::Impulse", "int(string)", 0, 0, 0, 0},
    {"PlaySound", "sound::Play", "int(sound, ?int)", 0, 0, 0, 0},
    {"PlayRandomSound2D", "sound::PlayRandom2D", "int(int, int, string, ?int)", 0, 0, 0, 0},
    {"Ambient_New", "sound::NewAmbient", "int(string, int, int, string)", 0, 1, 0, 0},
    {"PlaceActor", "actor::Place", "int(string, string, int, ?int)", 0, 1, 0, 0},
    {"RegisterIdleAnimation", "actor::RegisterIdleAnimation", "int(int, string, int)", 0, 1, 0, 0},
    {"RegisterAnimation", "actor::RegisterAnimation", "int(int, string, string)", 0, 1, 0, 0},
    {"NotInPlaceAnimation", "actor::NotInPlaceAnimation", "int(string)", 0, 1, 0, 0},
    {"ReferenceAnimation", "actor::ReferenceAnimation", "int(string)", 0, 1, 0, 0},
    {"Actor_SetAsyncAnimation", "actor::SetAsyncAnimation", "int(string, string, ?int, ?int)", 0, 0, 0, 0},
    {"Actor_TextEffect", "actor::TextEffect", "int(string, any)", 0, 0, 0, 0},
    {"IsObject", "object::Exists", "bool(string)", 1, 0, 0, 0},
    {"IsHere", "object::IsHere", "bool(any x)", 1, 0, 0, 0},
    {"Disable", "", "int()", 0, 0, 1, 0},
    {"SetActorState", "actor::InitState", "int(int)", 0, 0, 0, 0},
    {"ActorInArea", "actor::InArea", "bool(string, string)", 1, 0, 0, 0},
    {"Actor_HaveAmmoForWeapon", "item::HasAmmo", "bool(string, string)", 0, 0, 0, 0},
    {"AnyHero_HaveAmmoForWeapon", "hero::AnyHasAmmo", "bool(string)", 0, 0, 0, 0},
    {"SetGlobalStringVariable", "level::SetGlobalString", "int(string, string)", 0, 0, 0, 0},
    {"ActorSetWalkSpeed", "actor::SetWalkSpeed", "int(string, float)", 0, 1, 0, 0},
    {"Actor_SetAnimation", "actor::SetAnimation", "int(string, string, ?int)", 0, 0, 0, 0},
    {"Actor_SetState", "actor::SetState", "int(string, int, ?int)", 0, 0, 0, 0},
    {"AdjustAngle", "actor::SetModelAngle", "int(float)", 0, 0, 0, 0},
    {"AttachActorsByLink", "actor::AttachByLink", "int(string, string, string)", 0, 0, 0, 0},
    {"DetachActorsFrom", "actor::DetachAllFrom", "int(string)", 0, 0, 0, 0},
    {"WalkOnSceneryTrack", "actor::WalkOnTrack", "int(string, string, ?float, ?int)", 0, 0, 0, 0},
    {"StopActor", "actor::Stop", "int(string)", 0, 0, 0, 0},
    {"Vibrato", "actor::Vibrato", "int(string, float, float)", 0, 0, 0, 0},
    {"HeroInArea", "hero::AnyInArea", "bool(string)", 1, 0, 0, 0},
    {"GUI_GetSelectedHero", "hero::GetSelected", "string()", 1, 0, 0, 0},
    {"StartScriptlet", "scene::Start", "int(scene)", 0, 0, 0, 0},
    {"GUI_Panorama", "gui::Panorama", "int(int)", 0, 0, 0, 0},
    {"LEVEL_Load", "level::Load", "int(level)", 0, 0, 0, 0},
    {"LEVEL_LoadAB", "level::LoadAfterBattle", "int(level)", 0, 0, 0, 0},
    {"PlaceCombatActor", "battle::PlaceProp", "int(string, float, float, float)", 0, 1, 0, 0},
    {"AIFreeTile", "battle::IsFreeTile", "bool(int, int)", 1, 0, 0, 0},
    {"EnableHeroes", "hero::EnableAll", "int()", 0, 0, 0, 0},
    {"DisableHeroes", "hero::DisableOthers", "int()", 0, 0, 0, 0},
    {"AIEnemyAppear", "fighter::Appear", "int(string, int, int, int, int)", 0, 0, 0, 0},
    {"Weapon_New", "item::NewWeapon", "int(string, string, ?string, ?int)", 0, 1, 0, 0},
    {"Item_New", "item::New", "int(string, string, ?string, ?int)", 0, 1, 0, 0},
    {"FighterGetHp", "fighter::GetHp", "int(string)", 0, 0, 0, 0},
    {"FighterSetHp", "fighter::SetHp", "int(string, int)", 0, 0, 0, 0},
    {"FighterSetWeaponSkillLevel", "fighter::SetWeaponSkill", "int(string, int, int)", 0, 0, 0, 0},
    {"AIGetTurnNo", "battle::GetTurnNo", "int()", 1, 0, 0, 0},
    {"BattleNearest", "battle::Nearest", "any(list tile, string side)", 1, 0, 0, 0},
    {"EndTurnGlobal", "battle::EndTurn", "int()", 0, 0, 0, 0},
    {"AITargetLock", "fighter::LockTarget", "int(string, string)", 0, 0, 0, 0},
    {"Item_Animation", "item::Animation", "int(string, string, int)", 0, 0, 0, 1},
    {"Item_SetPos", "item::SetPos", "int(string, float, float, float)", 0, 0, 0, 1},
    {"Item_SetAngle", "item::SetAngle", "int(string, float)", 0, 0, 0, 1},
    {"Item_SetNameID", "item::SetNameID", "int(string, int)", 0, 0, 0, 1},
    {"ForbidWalkInArea", "level::ForbidWalk", "int(string, ?int)", 0, 0, 0, 0},
    {"TestActorMapChange", "level::TestFloorChange", "int(string, int)", 0, 0, 0, 0},
    {"SetActorMap", "actor::SetFloor", "int(string, int)", 0, 0, 0, 0},
    {"ActorSetWalkAnimation", "path::SetWalkAnimation", "int(string, ?int)", 0, 0, 0, 0},
    {"ActorAnimation", "path::Animation", "int(string, ?int, ?int, ?int)", 0, 0, 0, 0},
    {"ActorAsyncAnimation", "path::AsyncAnimation", "int(string, ?int, ?int, ?int)", 0, 0, 0, 0},
    {"ActorQueueWalkAnimation", "path::QueueWalkAnimation", "int(string, ?int, ?int, ?int)", 0, 0, 0, 0},
    {"ActorAdjustAngle", "path::AdjustAngle", "int()", 0, 0, 0, 0},
    {"Signature", "scene::Signature", "int(int)", 0, 0, 0, 0},
    {"GUI_IsHero", "hero::InParty", "bool(string)", 1, 0, 0, 0},
    {"LEVEL_IncAdvVar", "level::IncAdvVar", "int()", 0, 0, 0, 0},
    {"LEVEL_DecAdvVar", "level::DecAdvVar", "int()", 0, 0, 0, 0},
    {"LEVEL_GetAdvVar", "level::GetAdvVar", "int()", 1, 0, 0, 0},
    {"LEVEL_SetAdvVar", "level::SetAdvVar", "int(int)", 0, 0, 0, 0},
    {"GetNameID", "object::GetNameID", "int(string)", 0, 0, 0, 1},
    {"GetClass", "object::GetClass", "string(string)", 0, 0, 0, 1},
    {"str", "", "string(any)", 1, 0, 0, 0},
    {"GetLevel", "level::GetName", "string()", 1, 0, 0, 0},
    {"Item_GetNameID", "item::GetNameID", "int(string)", 0, 0, 0, 1},
    {"SetAddonScriptlet", "scene::StartNext", "int(scene)", 0, 0, 0, 0},
    {"DialogInit", "", "int(string, string)", 0, 0, 1, 0},
    {"Dialog", "scene::Dialog", "int(dialog)", 0, 0, 0, 0},
    {"SetActorAddVariables", "actor::SetModelOffset", "int(string, float, float, float)", 0, 1, 0, 0},
    {"HERO_EnableEnumerate", "hero::SetInParty", "int(string, int)", 0, 0, 0, 0},
    {"FighterSetLevel", "fighter::SetLevel", "int(string, int)", 0, 0, 0, 0},
    {"LinkActor", "actor::LinkRider", "int(string, string)", 0, 0, 0, 0},
    {"PutLargeTimeBomb", "battle::PutLargeTimeBomb", "int(int, int)", 0, 0, 0, 0},
    {"ActorModifyScale", "actor::ModifyScale", "int(float)", 0, 1, 0, 0},
    {"FadeIn", "scene::FadeIn", "int()", 0, 0, 0, 0},
    {"Actor_QueueDelay", "actor::QueueDelay", "int(string, int)", 0, 0, 0, 0},
    {"Actor_QueueJustifyPosition", "actor::QueueJustifyPosition", "int(string)", 0, 0, 0, 0},
    {"Actor_QueuePlace", "actor::QueuePlace", "int(string, string, int)", 0, 0, 0, 0},
    {"Actor_ActivateLink", "actor::ShowItemInHand", "int(string, string)", 0, 0, 0, 0},
    {"Actor_DeactivateAllLinks", "actor::HideAllLinkMeshes", "int(string)", 0, 0, 0, 0},
    {"ActivateLink", "actor::ShowLinkMesh", "int(string, string, ?int)", 0, 0, 0, 0},
    {"AVI_Play", "scene::PlayVideo", "int(string, int, int, int)", 0, 0, 0, 0},
    {"GUI_SelectMode", "gui::SelectMode", "int(string)", 0, 0, 0, 0},
    {"PlaceHeroes", "hero::PlaceAll", "int(string, ?int)", 0, 0, 0, 0},
    {"GUI_Disable", "gui::SetMode", "int(int)", 0, 0, 0, 0},
    {"ActorEnableRotation", "path::EnableRotation", "int(int)", 0, 0, 0, 0},
    {"ActorDisableInterpolation", "path::DisableInterpolation", "int()", 0, 0, 0, 0},
    {"ActorQueueWaitForAnimation", "path::WaitForAnimation", "int(?string)", 0, 0, 0, 0},
    {"ActorQueueWaitForInterpolation", "path::WaitForInterpolation", "int()", 0, 0, 0, 0},
    {"ActorDelay", "path::Delay", "int(int)", 0, 0, 0, 0},
    {"ActorQueueDelay", "path::Delay", "int(int)", 0, 0, 0, 0},
    {"Actor_QueueState", "actor::QueueState", "int(string, int)", 0, 0, 0, 0},
    {"ActorPutBackItem", "actor::PutBackItem", "int(string)", 0, 0, 0, 0},
    {"ActorPutFrontItem", "actor::PutFrontItem", "int(string)", 0, 0, 0, 0},
    {"AttachActors", "actor::Attach", "int(string, string, float, float, float, float)", 0, 0, 0, 0},
    {"DeactivateLink", "actor::HideLinkMesh", "int(string)", 0, 0, 0, 0},
    {"RegisterExtraBody", "actor::RegisterExtraBody", "int(int, int, string)", 0, 1, 0, 0},
    {"ActorAsyncWalkAnimation", "path::AsyncWalkAnimation", "int(?int, ?int)", 0, 0, 0, 0},
    {"AllowWalkInArea", "level::AllowWalk", "int(string, ?int)", 0, 0, 0, 0},
    {"Item_SetPlace", "item::SetPlace", "int(string, int)", 0, 0, 0, 1},
    {"Item_GetPlace", "item::GetPlace", "int(string)", 0, 0, 0, 1},
    {"Item_SetVisible", "item::SetVisible", "int(string, int)", 0, 0, 0, 1},
    {"Item_SetFuncID", "item::SetFuncID", "int(string, any)", 0, 0, 0, 1},
    {"ActionId", "object::ActionId", "int(string name)", 1, 0, 0, 0},
    {"Item_GetType", "item::GetType", "int(string)", 0, 0, 0, 1},
    {"Item_EnableWalkCircle", "item::EnableWalkCircle", "int(string)", 0, 0, 0, 1},
    {"Item_DisableWalkCircle", "item::DisableWalkCircle", "int(string)", 0, 0, 0, 1},
    {"Actor_QueueGOScriptFunc", "actor::QueueCall", "int(string, string, string)", 0, 0, 0, 0},
    {"Actor_GORunFun", "actor::Call", "any(string, string, string)", 0, 0, 0, 0},
    {"GO_RunFun", "object::Call", "any(string, string)", 0, 0, 0, 0},
    {"AnyHero_HaveItem", "hero::AnyHasItem", "bool(string)", 1, 0, 0, 0},
    {"AIGuardPoint", "fighter::GuardTile", "int(string, int, int)", 0, 0, 0, 0},
    {"FighterDamage", "fighter::Damage", "int(string who, int amount, ?string kind, ?string from)", 0, 0, 0, 0},
    {"FighterSetTarget", "fighter::SetTarget", "int(string who, string target)", 0, 0, 0, 0},
    {"FighterGetLastAttacker", "fighter::GetLastAttacker", "any(string who)", 0, 0, 0, 0},
    {"FighterNative", "fighter::Native", "any(string who, string name)", 0, 0, 0, 0},
    {"FighterAddState", "fighter::AddState", "int(string who, string state, ?int turns)", 0, 0, 0, 0},
    {"FighterSide", "fighter::Side", "string(string who)", 0, 0, 0, 0},
    {"FighterAlive", "fighter::IsAlive", "bool(string who)", 0, 0, 0, 0},
    {"FighterPopup", "fighter::Popup", "int(string who, string text)", 0, 0, 0, 0},
    {"FighterTransform", "fighter::Transform", "int(string who, string into, ?string anim, ?string idle, ?sound sound)", 0, 0, 0, 0},
    {"BattleSpawnEnemy", "battle::SpawnEnemy", "any(character fighter, int x, int y)", 0, 0, 0, 0},
    {"BattleSpawnHero", "battle::SpawnHero", "any(character fighter, int x, int y)", 0, 0, 0, 0},
    {"BattleSpawnCivilian", "battle::SpawnCivilian", "any(character fighter, int x, int y, ?string ai)", 0, 0, 0, 0},
    {"BattleWin", "battle::Win", "int()", 0, 0, 0, 0},
    {"BattleLose", "battle::Lose", "int()", 0, 0, 0, 0},
    {"BattleGetVar", "battle::GetVar", "any(string name)", 0, 0, 0, 0},
    {"BattleSetVar", "battle::SetVar", "any(string name, any value)", 0, 0, 0, 0},
    {"BattleAddVar", "battle::AddVar", "any(string name, any delta)", 0, 0, 0, 0},
    {"Subscribe", "events::Subscribe", "bool(string event, method handler)", 0, 0, 0, 0},
    {"Unsubscribe", "events::Unsubscribe", "int(string event, ?method handler)", 0, 0, 0, 0},
    {"Emit", "events::Emit", "int(string event, ?any args...)", 0, 0, 0, 0},
};

}  // namespace

// Gives the address of the first row and no length, so a caller must stop after `kNativeCount`
// rows. The table has static storage, so the pointer stays valid and nobody frees it.
const NativeRow* nativeRows() { return kRows; }

// Registers the whole table with one runtime. The same `context` pointer goes along with each row
// unchanged; nothing here reads it or takes ownership of it. A failure is not rolled back: rows
// ahead of the failing one have already been passed to the runtime, so an error means a partly
// registered table and not an untouched runtime.
Status registerNatives(script::runtime::ScriptRuntime& runtime, void* context) {
    // The table's registration is a boundary: tools register outside a level start.
    return withMemoryBoundary([&]() -> Status {
        // Rows are registered in table order, so moving a row changes when it is registered and
        // which of several bad rows is reported first.
        for (const NativeRow& row : kRows) {
            // The descriptor takes the signature before the script name, the reverse of how a row
            // writes them. For `PlaySound` it starts with "int(sound, ?int)" and then
            // "sound::Play". Both are texts, so swapping them could go unnoticed by the compiler.
            // The row's first name is not part of the descriptor; it is passed separately below.
            script::runtime::NativeDescriptor descriptor{row.signature, row.scriptName, static_cast<std::uint8_t>(row.query),
                                                static_cast<std::uint8_t>(row.setup),
                                                static_cast<std::uint8_t>(row.unlisted),
                                                static_cast<std::uint8_t>(row.thisArg)};
            // The lookup uses the row's first name, not its script name: the body for
            // `object::Enable` is found as `EnableObject`. Changing that first name therefore
            // means changing the name the body is listed under as well.
            const script::runtime::NativeFunction body = script::runtime::findNativeBody(row.name);
            // Checked before registering, so a null function is never handed to the runtime. The
            // error does not say which row failed; `nativeBodyFaults` gives the names.
            if (body == nullptr) return Error::NoSuchNative;
            HV_TRY(classic::registerNative(runtime, row.name, body, context, descriptor));
        }
        // Reached only when each row had a body. The lambda spells out `Status` as its return type
        // because neither these empty braces nor the bare `Error` above would let it be deduced.
        return {};
    });
}

// Compares the table with the listed bodies and returns one line of text for each fault, such as
// "PlaySound: no body". It needs no runtime and changes nothing, so it can be called before or
// without registration. An empty result means that each row has a body, each body has a row and no
// body name was reported as repeated.
std::vector<std::string> nativeBodyFaults() {
    std::vector<std::string> faults;
    // Holds views of the row names, not copies; the table outlives this local set, so they stay
    // valid.
    std::unordered_set<std::string_view> rows;
    // Filled completely before the last loop asks it about bodies. A set keeps one entry per name,
    // so two rows of the same name merge here and are not reported as a fault.
    for (const NativeRow& row : kRows) rows.insert(row.name);
    // Goes on after a miss, unlike registration, so several missing bodies show up in one call.
    for (const NativeRow& row : kRows)
        if (script::runtime::findNativeBody(row.name) == nullptr) faults.push_back(std::string(row.name) + ": no body");
    // A repeated body needs its own pass: its row does find a body, so the loop above sees nothing
    // wrong with it.
    for (std::string_view name : script::runtime::repeatedNativeBodies())
        faults.push_back(std::string(name) + ": a second body");
    // The opposite direction: a body that no row names would never be registered, and registration
    // would still succeed. Names are compared exactly, case included, so a body listed as
    // `playsound` would be reported here while the row `PlaySound` is reported above as having
    // none.
    for (const script::runtime::NativeBody& body : script::runtime::nativeBodies())
        if (rows.count(body.name) == 0) faults.push_back(std::string(body.name) + ": no row");
    return faults;
}

}  // namespace halvren::core
