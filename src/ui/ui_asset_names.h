#pragma once

// The names of the UI's assets.

#include <string>

namespace halvren::ui {

// The names the start-up asset loading reads from the active UI rows
// (`UiAssets`, `MainMenu`, `Campaign`); these are the built-in rows' values,
// Vardun's file names. A project's rows replace them once rule rows load.
struct UiAssetNames {
    // UiAssets
    std::string panel = "sprites/game_box.spr";
    std::string cursor = "sprites/mouse.spr";
    std::string fighterInfo = "sprites/FighterInfo.spr";
    std::string border = "sprites/border.spr";
    std::string spinner = "other/pila.spr";
    std::string atlas = "sprites/fonts.spr";
    std::string skills = "sprites/WeaponSkill.spr";
    std::string intro = "sprites/intro.spr";
    std::string heroStats = "sprites/HeroStats.spr";
    std::string dialogBox = "sprites/dialog_box.spr";
    std::string report = "sprites/raport.spr";
    std::string itemList = "sprites/item_list.spr";
    std::string scrollbar = "sprites/GScrollBar.spr";
    std::string inventory = "sprites/inventory.spr";
    std::string giveMan = "sprites/GiveMan.spr";
    std::string examine = "sprites/ebox.spr";
    std::string examineBox = "sprites/examine_box.spr";
    std::string safe = "sprites/sejf.spr";
    std::string save = "sprites/save.spr";
    std::string credits = "sprites/credits.spr";
    std::string hpFont = "02_hp";
    std::string safeFont = "03_sejf";
    std::string msgFont = "3d_msg";
    std::string creditsFont = "01_credits";
    std::string dialogFont = "02_dialog";
    std::string smallFont = "03_small";
    std::string systemFont = "04_system";
    // MainMenu
    std::string menuFont = "3d_menu";
    std::string menuGlow = "3d_menug";
    std::string light = "vardun-light.3df";
    std::string circle = "white_circle.3df";
    std::string flare = "menuflare.3df";
    std::string lens = "lens.3df";
    std::string lens2 = "lens2.3df";
    std::string arrow = "strzalka.3df";
    std::string menuCursor = "kursor.3df";
    // Campaign
    std::string menuLogo = "vardun.3df";
    std::string creditsText = "credits.inf";
};

// The names in force: the built-in rows' until rule rows can replace them.
const UiAssetNames& activeUiAssetNames();

}  // namespace halvren::ui
