// Choosing a hero by name outside a battle, and whether a hero may be
// chosen at all, over a project World whose hero vetoes its selection.
#include <gtest/gtest.h>

#include <string>

#include "support/battle_rig.h"
#include "world/interact/click_support.h"
#include "world/interact/hero_selection.h"

namespace halvren::world {
namespace {

constexpr const char* kHeroes =
    "component Picky for fighter { param answer; fn CanSelect() { return answer; } }\n"
    "hero nato { attach Picky(answer = false); }\n"
    "hero ilsa { attach Picky(answer = true); }\n"
    "hero bran { }\n"
    "level camp { }\n"
    "battle arena { }\n";

TEST(HeroSelection, AVetoKeepsTheOldSelectionOutsideABattle) {
    struct Case {
        const char* name;
        const char* hero;
        const char* level;  // null: none
        bool allowed;
        const char* selected;
    };
    const Case cases[] = {
        {"a veto", "nato", "camp", false, "wolf"},
        {"an answer yes", "ilsa", "camp", true, "ilsa"},
        {"no handler", "bran", "camp", true, "bran"},
        {"no level object: the hook still asked", "nato", nullptr, false, "wolf"},
        // selectHeroByName still asks the hook outside a battle; canSelectHero does not.
        {"a combat level allows whatever the hook says", "nato", "arena", true, "wolf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::BattleRig r(false, false, kHeroes);
        for (const char* hero : {"nato", "ilsa", "bran"}) r.make("hero", hero);
        if (c.level != nullptr) {
            r.make(std::string_view(c.level) == "arena" ? "battle" : "level", c.level);
            r.world->level_object = &r.object(c.level);
        }
        r.world->selected_hero = "wolf";
        EXPECT_EQ(canSelectHero(*r.world, r.object(c.hero)), c.allowed);
        selectHeroByName(*r.world, c.hero);
        EXPECT_EQ(r.world->selected_hero, c.selected);
        // The selection sound only with a selection.
        EXPECT_EQ(r.world->sound_queue.empty(), std::string(c.selected) == "wolf");
    }
}

}  // namespace
}  // namespace halvren::world
