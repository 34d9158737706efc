/*
 * Declares three plain rows of names, one each for interface assets, effects and sounds. Their
 * members are views, so a row does not own its text and must not outlive it. The source file
 * reaches the members in two ways: the field tables by offset, the built-in rows by position. A
 * new member therefore needs a field entry, a higher field count and a built-in value at the same
 * place in the order.
 */
#pragma once

// The names of the UI's sprites and fonts, of its effect textures, and of
// the sounds of interface events. One row of each kind per project.

#include <string_view>

#include "rules/rows/extra_slots.h"
#include "rules/rows/row_spec.h"
#include "rules/rules.h"

namespace halvren::rules {

// The order of members is the order of the built-in values: sprites up to `credits`, then fonts
// from `hpFont` on. Keep the struct a plain aggregate, with no constructor or virtual function, as
// both the brace initialisation and offsetof rely on it.
struct UiAssetsRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::UiAssets;
    std::string_view panel;
    std::string_view cursor;
    std::string_view fighterInfo;
    std::string_view border;
    std::string_view spinner;
    std::string_view atlas;
    std::string_view skills;
    std::string_view intro;
    std::string_view heroStats;
    std::string_view dialogBox;
    std::string_view report;
    std::string_view itemList;
    std::string_view scrollbar;
    std::string_view inventory;
    std::string_view giveMan;
    std::string_view examine;
    std::string_view examineBox;
    std::string_view safe;
    std::string_view save;
    std::string_view credits;
    std::string_view hpFont;
    std::string_view safeFont;
    std::string_view msgFont;
    std::string_view creditsFont;
    std::string_view dialogFont;
    std::string_view smallFont;
    std::string_view systemFont;
};

// The names come first and the two numeric members last, as the built-in row lists them.
struct UiEffectsRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::UiEffects;
    std::string_view morphSparks;
    std::string_view effectMesh;
    std::string_view explosion;
    std::string_view selectMarker;
    std::string_view facingArrow;
    std::string_view clickMarker;
    std::string_view areaMarker;
    std::string_view shock;
    std::string_view grid;
    // These two defaults apply to a row built without values for them, so such a row has a size of
    // 80 and not 0, and a colour of 1, 1, 1 and not black.
    float morphSparksSize = 80;
    RowVec3 morphSparksRgb{1, 1, 1};
};

// A value may hold several names separated by blanks, one of which plays.
struct UiSoundsRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::UiSounds;
    std::string_view selectHero;
    std::string_view give;
    std::string_view itemChoose;
    std::string_view itemPut;
    std::string_view itemSelect;
    std::string_view weaponsTab;
    std::string_view itemsTab;
    std::string_view keysTab;
    std::string_view explosion;
    std::string_view noAmmo;
    std::string_view setPoints;
    std::string_view takeItems;
    std::string_view safeKey;
    std::string_view heal;
    std::string_view menuSlideIn;
    std::string_view menuSlideOut;
    std::string_view pushBarrel;
    std::string_view pushBox;
    std::string_view click;
    std::string_view keyboard;
    std::string_view menuOpen;
    std::string_view keyAccept;
    std::string_view miss;
    std::string_view walkOk;
    std::string_view walkBad;
    std::string_view inventoryOpen;
    std::string_view inventoryClose;
    std::string_view silence;
    std::string_view blood;
};



}  // namespace halvren::rules
