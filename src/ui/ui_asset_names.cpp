/*
 * Copies the asset names of the active UI and main menu rows into one struct and keeps it until
 * the rules change. Callers share that struct. A later call can rewrite it in place, so a
 * reference taken earlier then shows the new names.
 */
#include "ui/ui_asset_names.h"

#include <cstdint>

#include "rules/rows/extra_store.h"
#include "rules/rows/menu_rows.h"
#include "rules/rows/ui_rows.h"

namespace halvren::ui {

namespace {

// menuLogo and creditsText are not set here and keep the defaults of UiAssetNames.
UiAssetNames namesOf(const rules::UiAssetsRow& a, const rules::MainMenuRow& m) {
    UiAssetNames n;
    n.panel = a.panel;
    n.cursor = a.cursor;
    n.fighterInfo = a.fighterInfo;
    n.border = a.border;
    n.spinner = a.spinner;
    n.atlas = a.atlas;
    n.skills = a.skills;
    n.intro = a.intro;
    n.heroStats = a.heroStats;
    n.dialogBox = a.dialogBox;
    n.report = a.report;
    n.itemList = a.itemList;
    n.scrollbar = a.scrollbar;
    n.inventory = a.inventory;
    n.giveMan = a.giveMan;
    n.examine = a.examine;
    n.examineBox = a.examineBox;
    n.safe = a.safe;
    n.save = a.save;
    n.credits = a.credits;
    n.hpFont = a.hpFont;
    n.safeFont = a.safeFont;
    n.msgFont = a.msgFont;
    n.creditsFont = a.creditsFont;
    n.dialogFont = a.dialogFont;
    n.smallFont = a.smallFont;
    n.systemFont = a.systemFont;
    n.menuFont = m.font;
    n.menuGlow = m.glow;
    n.light = m.light;
    n.circle = m.circle;
    n.flare = m.flare;
    n.lens = m.lens;
    n.lens2 = m.lens2;
    n.arrow = m.arrow;
    n.menuCursor = m.cursor;
    return n;
}

}  // namespace

const UiAssetNames& activeUiAssetNames() {
    // Rebuilt when the rules or the store's standing change; the rows' texts
    // are copied, so the names outlive a later reset.
    static UiAssetNames names;
    // All ones differs from the key of a low generation, so the first call builds the names.
    static std::uint64_t builtFor = ~std::uint64_t{0};
    // Generation and store flag share one key: generation 5 gives 11 with a current extra store
    // and 10 without, so a change in either rebuilds.
    const std::uint64_t now = (std::uint64_t{rules::rulesGeneration()} << 1) | (rules::extraStoreCurrent() ? 1 : 0);
    if (now != builtFor) {
        names = namesOf(*rules::currentExtraRow<rules::UiAssetsRow>(), *rules::currentExtraRow<rules::MainMenuRow>());
        builtFor = now;
    }
    return names;
}

}  // namespace halvren::ui
