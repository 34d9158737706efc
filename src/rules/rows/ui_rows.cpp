/*
 * Defines the three kinds of row that name the interface's assets, effects and sounds. Each kind
 * has a defaults object, a field table that maps script names to member offsets, a spec that binds
 * the two, and one built-in row. The built-in rows are filled by position, so they depend on the
 * member order in the header, while the field tables go by offset and do not. The public kinds at
 * the end attach the built-in row to each spec.
 */
#include "rules/rows/ui_rows.h"

#include <cstddef>

#include "rules/rows/row_forms.h"
#include "rules/rows/row_kind.h"

namespace halvren::rules {

namespace {

using F = FieldReader;
using U = FieldUse;

// Every name is empty here; the stock names are in kBuiltinUiAssets instead. The spec keeps a
// pointer to this object, so it has to be a static one.
constexpr UiAssetsRow kUiAssetsDefaults{};
// All the fields are defaulted strings, so a row may name a single sprite and leave out the rest.
// None is marked as a key, which fits a kind that has one row per project. The script name is the
// member's name in snake case, such as fighter_info for fighterInfo.
const FieldSpec kUiAssetsFields[] = {
    {"panel", F::string, U::defaulted, false, offsetof(UiAssetsRow, panel)},
    {"cursor", F::string, U::defaulted, false, offsetof(UiAssetsRow, cursor)},
    {"fighter_info", F::string, U::defaulted, false, offsetof(UiAssetsRow, fighterInfo)},
    {"border", F::string, U::defaulted, false, offsetof(UiAssetsRow, border)},
    {"spinner", F::string, U::defaulted, false, offsetof(UiAssetsRow, spinner)},
    {"atlas", F::string, U::defaulted, false, offsetof(UiAssetsRow, atlas)},
    {"skills", F::string, U::defaulted, false, offsetof(UiAssetsRow, skills)},
    {"intro", F::string, U::defaulted, false, offsetof(UiAssetsRow, intro)},
    {"hero_stats", F::string, U::defaulted, false, offsetof(UiAssetsRow, heroStats)},
    {"dialog_box", F::string, U::defaulted, false, offsetof(UiAssetsRow, dialogBox)},
    {"report", F::string, U::defaulted, false, offsetof(UiAssetsRow, report)},
    {"item_list", F::string, U::defaulted, false, offsetof(UiAssetsRow, itemList)},
    {"scrollbar", F::string, U::defaulted, false, offsetof(UiAssetsRow, scrollbar)},
    {"inventory", F::string, U::defaulted, false, offsetof(UiAssetsRow, inventory)},
    {"give_man", F::string, U::defaulted, false, offsetof(UiAssetsRow, giveMan)},
    {"examine", F::string, U::defaulted, false, offsetof(UiAssetsRow, examine)},
    {"examine_box", F::string, U::defaulted, false, offsetof(UiAssetsRow, examineBox)},
    {"safe", F::string, U::defaulted, false, offsetof(UiAssetsRow, safe)},
    {"save", F::string, U::defaulted, false, offsetof(UiAssetsRow, save)},
    {"credits", F::string, U::defaulted, false, offsetof(UiAssetsRow, credits)},
    {"hp_font", F::string, U::defaulted, false, offsetof(UiAssetsRow, hpFont)},
    {"safe_font", F::string, U::defaulted, false, offsetof(UiAssetsRow, safeFont)},
    {"msg_font", F::string, U::defaulted, false, offsetof(UiAssetsRow, msgFont)},
    {"credits_font", F::string, U::defaulted, false, offsetof(UiAssetsRow, creditsFont)},
    {"dialog_font", F::string, U::defaulted, false, offsetof(UiAssetsRow, dialogFont)},
    {"small_font", F::string, U::defaulted, false, offsetof(UiAssetsRow, smallFont)},
    {"system_font", F::string, U::defaulted, false, offsetof(UiAssetsRow, systemFont)},
};
// The 27 counts the entries of kUiAssetsFields by hand: twenty sprites and seven fonts. Raise it
// with each field added.
constexpr RowKindSpec kUiAssetsSpec{"UiAssets", sizeof(UiAssetsRow), alignof(UiAssetsRow), &kUiAssetsDefaults,
                                kUiAssetsFields, 27};

// Not all empty: the header gives morphSparksSize 80 and morphSparksRgb 1, 1, 1 as member
// defaults, and this object carries them.
constexpr UiEffectsRow kUiEffectsDefaults{};
// Nine names, then the only two fields in these tables that are not strings. The reader has to
// suit the member's type, since the table holds a bare offset and the compiler cannot check that
// float32 points at a float or vec3 at a RowVec3.
const FieldSpec kUiEffectsFields[] = {
    {"morph_sparks", F::string, U::defaulted, false, offsetof(UiEffectsRow, morphSparks)},
    {"effect_mesh", F::string, U::defaulted, false, offsetof(UiEffectsRow, effectMesh)},
    {"explosion", F::string, U::defaulted, false, offsetof(UiEffectsRow, explosion)},
    {"select_marker", F::string, U::defaulted, false, offsetof(UiEffectsRow, selectMarker)},
    {"facing_arrow", F::string, U::defaulted, false, offsetof(UiEffectsRow, facingArrow)},
    {"click_marker", F::string, U::defaulted, false, offsetof(UiEffectsRow, clickMarker)},
    {"area_marker", F::string, U::defaulted, false, offsetof(UiEffectsRow, areaMarker)},
    {"shock", F::string, U::defaulted, false, offsetof(UiEffectsRow, shock)},
    {"grid", F::string, U::defaulted, false, offsetof(UiEffectsRow, grid)},
    {"morph_sparks_size", F::float32, U::defaulted, false, offsetof(UiEffectsRow, morphSparksSize)},
    {"morph_sparks_rgb", F::vec3, U::defaulted, false, offsetof(UiEffectsRow, morphSparksRgb)},
};
// The 11 is the nine names plus the size and the colour, and must follow the table above.
constexpr RowKindSpec kUiEffectsSpec{"UiEffects", sizeof(UiEffectsRow), alignof(UiEffectsRow), &kUiEffectsDefaults,
                                 kUiEffectsFields, 11};

// Every sound name is empty here; the stock names are in kBuiltinUiSounds.
constexpr UiSoundsRow kUiSoundsDefaults{};
// The string reader takes the whole value as one string, so several names separated by blanks stay
// together in one member; nothing here splits them. `explosion` is also a field of UiEffects,
// where it fills a different row's member.
const FieldSpec kUiSoundsFields[] = {
    {"select_hero", F::string, U::defaulted, false, offsetof(UiSoundsRow, selectHero)},
    {"give", F::string, U::defaulted, false, offsetof(UiSoundsRow, give)},
    {"item_choose", F::string, U::defaulted, false, offsetof(UiSoundsRow, itemChoose)},
    {"item_put", F::string, U::defaulted, false, offsetof(UiSoundsRow, itemPut)},
    {"item_select", F::string, U::defaulted, false, offsetof(UiSoundsRow, itemSelect)},
    {"weapons_tab", F::string, U::defaulted, false, offsetof(UiSoundsRow, weaponsTab)},
    {"items_tab", F::string, U::defaulted, false, offsetof(UiSoundsRow, itemsTab)},
    {"keys_tab", F::string, U::defaulted, false, offsetof(UiSoundsRow, keysTab)},
    {"explosion", F::string, U::defaulted, false, offsetof(UiSoundsRow, explosion)},
    {"no_ammo", F::string, U::defaulted, false, offsetof(UiSoundsRow, noAmmo)},
    {"set_points", F::string, U::defaulted, false, offsetof(UiSoundsRow, setPoints)},
    {"take_items", F::string, U::defaulted, false, offsetof(UiSoundsRow, takeItems)},
    {"safe_key", F::string, U::defaulted, false, offsetof(UiSoundsRow, safeKey)},
    {"heal", F::string, U::defaulted, false, offsetof(UiSoundsRow, heal)},
    {"menu_slide_in", F::string, U::defaulted, false, offsetof(UiSoundsRow, menuSlideIn)},
    {"menu_slide_out", F::string, U::defaulted, false, offsetof(UiSoundsRow, menuSlideOut)},
    {"push_barrel", F::string, U::defaulted, false, offsetof(UiSoundsRow, pushBarrel)},
    {"push_box", F::string, U::defaulted, false, offsetof(UiSoundsRow, pushBox)},
    {"click", F::string, U::defaulted, false, offsetof(UiSoundsRow, click)},
    {"keyboard", F::string, U::defaulted, false, offsetof(UiSoundsRow, keyboard)},
    {"menu_open", F::string, U::defaulted, false, offsetof(UiSoundsRow, menuOpen)},
    {"key_accept", F::string, U::defaulted, false, offsetof(UiSoundsRow, keyAccept)},
    {"miss", F::string, U::defaulted, false, offsetof(UiSoundsRow, miss)},
    {"walk_ok", F::string, U::defaulted, false, offsetof(UiSoundsRow, walkOk)},
    {"walk_bad", F::string, U::defaulted, false, offsetof(UiSoundsRow, walkBad)},
    {"inventory_open", F::string, U::defaulted, false, offsetof(UiSoundsRow, inventoryOpen)},
    {"inventory_close", F::string, U::defaulted, false, offsetof(UiSoundsRow, inventoryClose)},
    {"silence", F::string, U::defaulted, false, offsetof(UiSoundsRow, silence)},
    {"blood", F::string, U::defaulted, false, offsetof(UiSoundsRow, blood)},
};
// The 29 counts the entries of kUiSoundsFields and must change with them.
constexpr RowKindSpec kUiSoundsSpec{"UiSounds", sizeof(UiSoundsRow), alignof(UiSoundsRow), &kUiSoundsDefaults,
                                kUiSoundsFields, 29};

// Filled by position in the member order of UiAssetsRow. As all members are string views, a wrong
// order still compiles: a member inserted after `panel` would take "sprites/mouse.spr", each later
// name would move down by one, and systemFont would end up empty. The first twenty entries are
// paths with their extension, the last seven are font names without one.
constexpr UiAssetsRow kBuiltinUiAssets{
    "sprites/game_box.spr",
    "sprites/mouse.spr",
    "sprites/FighterInfo.spr",
    "sprites/border.spr",
    "other/pila.spr",
    "sprites/fonts.spr",
    "sprites/WeaponSkill.spr",
    "sprites/intro.spr",
    "sprites/HeroStats.spr",
    "sprites/dialog_box.spr",
    "sprites/raport.spr",
    "sprites/item_list.spr",
    "sprites/GScrollBar.spr",
    "sprites/inventory.spr",
    "sprites/GiveMan.spr",
    "sprites/ebox.spr",
    "sprites/examine_box.spr",
    "sprites/sejf.spr",
    "sprites/save.spr",
    "sprites/credits.spr",
    "02_hp",
    "03_sejf",
    "3d_msg",
    "01_credits",
    "02_dialog",
    "03_small",
    "04_system",
};
// By position again: nine names, then the size, then the colour. The first three names have no
// extension and the other six end in .3df. The size repeats the member default of 80, but the
// colour 0.5, 0.5, 0.8 replaces the default of 1, 1, 1.
constexpr UiEffectsRow kBuiltinUiEffects{
    "poswiata",
    "chaingun",
    "explosion1",
    "sel.3df",
    "facingArrow.3df",
    "disturb.3df",
    "strzalki.3df",
    "current.3df",
    "combatGrid.3df",
    80.0f, {0.5f, 0.5f, 0.8f},
};
// By position in the member order of UiSoundsRow, so check the header and not the text when
// changing an entry: `menuOpen` is "menu1", while "menu_open" belongs to `inventoryOpen` and
// "menu_close" to `inventoryClose`. The entries for `miss` and `blood` are single strings that
// hold two and three names.
constexpr UiSoundsRow kBuiltinUiSounds{
    "selecthero",
    "invgive",
    "Itemchoose",
    "Itemput",
    "invselect",
    "invbuttonweapons",
    "invbuttonitems",
    "invbuttonkeys",
    "granat",
    "battle_noammo",
    "upgrade_setpoints",
    "takeitems1",
    "safekey",
    "health2",
    "battle_menuslide_in",
    "battle_menuslide_out",
    "pull_barell",
    "pull_wood_box",
    "click",
    "keyboard",
    "menu1",
    "keyaccept",
    "miss01 miss02",
    "setway",
    "setway-wrong",
    "menu_open",
    "menu_close",
    "silents",
    "blood1 blood2 blood3",
};

}  // namespace

// The local specs know only fields and defaults; withBuiltins adds the stock row. Each built-in
// array must go with the spec of its own row type.
constexpr RowKindSpec uiAssetsKind = withBuiltins(kUiAssetsSpec, builtinList<kBuiltinUiAssets>),
                      uiEffectsKind = withBuiltins(kUiEffectsSpec, builtinList<kBuiltinUiEffects>),
                      uiSoundsKind = withBuiltins(kUiSoundsSpec, builtinList<kBuiltinUiSounds>);

}  // namespace halvren::rules
