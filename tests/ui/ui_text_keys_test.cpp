/*
 * Checks the lookup from a text key to its number, first on hand-picked keys and then over the
 * whole table, where every listed key must lead back to its own number.
 */
#include "ui/ui_text_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace halvren::ui {
namespace {

TEST(UiTextKeys, KeysMatchWholeIgnoringCaseOnly) {
    struct Case {
        const char* key;
        std::optional<std::uint32_t> id;
    };
    // An absent optional is a miss, while not_defined is a real key whose number is 0, so a caller
    // must test for presence and not for zero.
    const Case cases[] = {
        {"menu_new_game", 300}, {"MENU_NEW_GAME", 300}, {"Menu_New_Game", 300}, {" menu_new_game", std::nullopt},
        {"not_defined", 0},     {"Open", 1},            {"menu_voice_volume", 328}, {"menu_music_volume", 316},
        {"menu_sfx_volume", 317}, {"resist_decoy", std::nullopt}, {"resist_sleep", std::nullopt},
        {"318", std::nullopt},  {"menu", std::nullopt}, {"", std::nullopt},     {"language", 950},
        {"heal", 18},           {"exp", 578},           {"resist_flammable", 808}, {"sys_cancel", 917},
    };
    for (const Case& c : cases) EXPECT_EQ(uiTextIdByKey(c.key), c.id) << '"' << c.key << '"';
}

// The table the loader, the HUD and the popups share: 142 keys, no key or
// number twice, each key finding its own number.
TEST(UiTextKeys, TableHoldsEachKeyAndIdOnce) {
    const auto keys = uiTextKeys();
    EXPECT_EQ(keys.size(), 142u);
    std::set<std::string_view> names;
    std::set<std::uint32_t> ids;
    for (const auto& [key, id] : keys) {
        // insert reports false in second for a value already in the set.
        EXPECT_TRUE(names.insert(key).second) << "key twice: " << key;
        EXPECT_TRUE(ids.insert(id).second) << "id twice: " << id;
        EXPECT_EQ(uiTextIdByKey(key), id) << key;
    }
}

}  // namespace
}  // namespace halvren::ui
