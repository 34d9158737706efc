/*
 * Describes four kinds of rule row as constant data. Field tables tie each script name to a
 * reader, a use and the offset of the member it fills, kindSpec joins a table to a default row,
 * and the kinds at the end add built-in rows where there are any. A table and its row struct meet
 * only through offsetof, so the reader chosen for a field has to suit the member's type. The specs
 * point to the tables and default rows instead of copying them, which is why these live at
 * namespace scope.
 */
#include "rules/rows/game_rows.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "rules/rows/row_kind.h"

namespace halvren::rules {

namespace {

using F = FieldReader;
using U = FieldUse;

// clang-format off
const FieldSpec kCampaignFields[] = {
    {"level", F::string, U::required, false, offsetof(CampaignRow, level)},
    {"leader", F::string, U::required, false, offsetof(CampaignRow, leader)},
    {"party", F::string, U::required, false, offsetof(CampaignRow, party)},
    {"panel_first", F::string, U::required, false, offsetof(CampaignRow, panelFirst)},
    {"area", F::string, U::required, false, offsetof(CampaignRow, area)},
    {"scene", F::string, U::required, false, offsetof(CampaignRow, scene)},
    {"intro", F::string, U::required, false, offsetof(CampaignRow, intro)},
    {"startup", F::string, U::required, false, offsetof(CampaignRow, startup)},
    {"menu_logo", F::string, U::required, false, offsetof(CampaignRow, menuLogo)},
    {"menu_music", F::string, U::required, false, offsetof(CampaignRow, menuMusic)},
    {"credits_music", F::string, U::required, false, offsetof(CampaignRow, creditsMusic)},
    {"credits", F::string, U::required, false, offsetof(CampaignRow, credits)},
    {"credits_video", F::string, U::required, false, offsetof(CampaignRow, creditsVideo)},
    {"note", F::string, U::note, false, offsetof(CampaignRow, note)},
    {"point", F::int32, U::required, false, offsetof(CampaignRow, point)},
};

// fighter and fighter_class share one offset: both spellings fill the same NameOrId, through
// different readers. There is no second member to keep in step.
const FieldSpec kCharacterFields[] = {
    {"fighter", F::nameOrId, U::defaulted, true, offsetof(CharacterRow, fighter)},
    {"fighter_class", F::nameOrIdClass, U::defaulted, true, offsetof(CharacterRow, fighter)},
    {"note", F::string, U::note, false, offsetof(CharacterRow, note)},
    {"as_hero", F::boolean, U::defaulted, false, offsetof(CharacterRow, asHero)},
    {"as_enemy", F::boolean, U::defaulted, false, offsetof(CharacterRow, asEnemy)},
};

const FieldSpec kExpLevelFields[] = {
    {"note", F::string, U::note, false, offsetof(ExpLevelRow, note)},
    {"level", F::int32, U::required, true, offsetof(ExpLevelRow, level)},
    {"exp", F::int32, U::required, false, offsetof(ExpLevelRow, exp)},
};

// The numbers must equal the ActionKind enumerators, since the word's number is what ends up in
// the kind member: "explore" gives 2, which is ActionKind::explore. The count in the table below
// is written by hand and has to grow with this list.
constexpr RowWord kActionKindWords[] = {{"call", 0}, {"take", 1}, {"explore", 2}};
constexpr RowWordTable kActionKinds{kActionKindWords, 3};

// For kind, the 1 before the word table matches the single byte that ActionKind occupies.
const FieldSpec kActionFields[] = {
    {"name", F::exactString, U::required, true, offsetof(ActionRow, name)},
    {"label", F::string, U::defaulted, false, offsetof(ActionRow, label)},
    {"note", F::string, U::note, false, offsetof(ActionRow, note)},
    {"classic_id", F::int32, U::defaulted, false, offsetof(ActionRow, classicId)},
    {"text", F::int32, U::defaulted, false, offsetof(ActionRow, text)},
    {"kind", F::word, U::defaulted, false, offsetof(ActionRow, kind), 0, 1, &kActionKinds},
    {"auto_open", F::boolean, U::defaulted, false, offsetof(ActionRow, autoOpen)},
    {"on_exit", F::boolean, U::defaulted, false, offsetof(ActionRow, onExit)},
    {"walk_click", F::boolean, U::defaulted, false, offsetof(ActionRow, walkClick)},
};
// clang-format on

constexpr CampaignRow kCampaignDefaults{};
constexpr CharacterRow kCharacterDefaults{};
constexpr ExpLevelRow kExpLevelDefaults{};
constexpr ActionRow kActionDefaults{};

// N is deduced from the array, so the field count follows the table when a field is added. Both
// references must be to objects with static storage, because the spec keeps their addresses.
template <class Row, std::size_t N>
constexpr RowKindSpec kindSpec(std::string_view kind, const Row& defaults, const FieldSpec (&fields)[N]) {
    return {kind, sizeof(Row), alignof(Row), &defaults, fields, N};
}

constexpr RowKindSpec kCampaignSpec = kindSpec("Campaign", kCampaignDefaults, kCampaignFields);
constexpr RowKindSpec kCharacterSpec = kindSpec("Character", kCharacterDefaults, kCharacterFields);
constexpr RowKindSpec kExpLevelSpec = kindSpec("ExpLevel", kExpLevelDefaults, kExpLevelFields);
constexpr RowKindSpec kActionSpec = kindSpec("Action", kActionDefaults, kActionFields);

// The values are matched to CampaignRow by position, and nearly all members are string views, so a
// member moved or inserted in the struct would shift the texts without a compile error. Here the
// third value is the empty party, the fourth the three names of panelFirst, and the last two are
// note and point.
constexpr CampaignRow kCampaign{"01_port",
                                "Kestrov",
                                "",
                                "Kestrov Belqa Varoune",
                                "",
                                "",
                                "introkon.avi",
                                "logo1.avi quorvane.avi brelkin.avi logo.avi presents.avi intro.avi",
                                "vardun.3df",
                                "menu",
                                "credits",
                                "credits.inf",
                                "",
                                "Vardun",
                                0};

// Doubling holds from level 10; level 9 stands as the game has it.
constexpr ExpLevelRow kExpLevels[] = {
    {{}, 0, 0},         {{}, 1, 220},       {{}, 2, 450},        {{}, 3, 705},        {{}, 4, 1010},
    {{}, 5, 1385},      {{}, 6, 1910},      {{}, 7, 2720},       {{}, 8, 4260},       {{}, 9, 8745},
    {{}, 10, 17490},    {{}, 11, 34980},    {{}, 12, 69960},     {{}, 13, 139920},    {{}, 14, 279840},
    {{}, 15, 559680},   {{}, 16, 1119360},  {{}, 17, 2238720},   {{}, 18, 4477440},   {{}, 19, 8954880},
};

// Sets the three members that differ between verbs. Label, note, text and the flags keep their
// defaults. Ids start at 1 because a classicId of 0 marks a row that is numbered later.
constexpr ActionRow action(std::int32_t id, std::string_view name, ActionKind kind = ActionKind::call) {
    ActionRow r;
    r.classicId = id;
    r.name = name;
    r.kind = kind;
    return r;
}

// Builds the verbs in id order, so the verb with id n sits at index n - 1. The array size is
// fixed: a verb too many does not compile, while one too few would leave a row with no name at the
// end.
constexpr std::array<ActionRow, 18> makeActions() {
    std::array<ActionRow, 18> rows = {
        action(1, "Open"),       action(2, "Close"),        action(3, "Take", ActionKind::take),
        action(4, "Use"),        action(5, "Cancel"),       action(6, "Ok"),
        action(7, "Explore", ActionKind::explore),          action(8, "TakeAll"),
        action(9, "TakeSelected"), action(10, "TurnOn"),    action(11, "TurnOff"),
        action(12, "SwitchOn"),  action(13, "SwitchOff"),   action(14, "PullOn"),
        action(15, "PullOff"),   action(16, "Up"),          action(17, "Down"),
        action(18, "Heal"),
    };
    // The flags go by index, so a verb inserted above would move them to the wrong rows. Index 0
    // is Open (id 1), 1 is Close (id 2) and 6 is Explore (id 7).
    rows[0].onExit = true;
    rows[1].walkClick = true;
    rows[6].autoOpen = true;
    return rows;
}
// Computed at compile time into a namespace-scope object, which is what allows it to be a template
// argument of builtinList below.
constexpr std::array<ActionRow, 18> kActions = makeActions();

}  // namespace

// Character rows get no built-in list, so characterKind is the bare spec. The other three kinds
// carry the rows defined above.
constexpr RowKindSpec campaignKind = withBuiltins(kCampaignSpec, builtinList<kCampaign>),
                      characterKind = kCharacterSpec,
                      expLevelKind = withBuiltins(kExpLevelSpec, builtinList<kExpLevels>),
                      actionKind = withBuiltins(kActionSpec, builtinList<kActions>);


}  // namespace halvren::rules
