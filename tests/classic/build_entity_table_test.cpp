/*
 * Parses small script projects and checks the entity table, name texts, examine texts and aliases
 * built from them. A Project parses its sources on construction, and build() then turns the parsed
 * files into the current tables, which are shared by the whole program. The helpers entities, idOf
 * and nameText read those shared tables rather than the Project, so a check must follow the build
 * it is about, and a later build replaces what an earlier one left.
 */
#include "classic/build_entity_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/text.h"
#include "classic/classic_texts.h"
#include "classic/entity_table.h"
#include "script/arena.h"
#include "script/script_file.h"

namespace halvren::classic {
namespace {

// Computed here independently of the engine: FNV-1a of the lower-cased name.
std::uint32_t fnvId(std::string_view name) {
    // The remainder and offset put automatic ids between 1000000 and 900999999, well above the
    // small classic_id values these tests declare.
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        h *= 16777619u;
    }
    return h % 900000000u + 1000000u;
}

using Sources = std::vector<std::pair<std::string, std::string>>;

struct Project {
    script::Arena arena;
    // Each text has its own heap string so that views of it survive the vector growing. The path
    // view is still needed after the source is pushed, and a short string held directly in the
    // vector would move its characters on reallocation.
    std::vector<std::unique_ptr<std::string>> texts;
    std::vector<script::ScriptFile> files;

    explicit Project(Sources sources) {
        for (auto& [path, source] : sources) {
            texts.push_back(std::make_unique<std::string>(path));
            const std::string_view kept = *texts.back();
            texts.push_back(std::make_unique<std::string>(source));
            script::ParseDiagnostic diagnostic;
            auto file = script::parseScriptFile(arena, *texts.back(), kept, diagnostic);
            // GoogleTest's ASSERT macros cannot be used in a constructor, so a file that fails to
            // parse is reported, left out, and the rest go on.
            EXPECT_TRUE(file) << path << ":" << diagnostic.line << ": " << diagnostic.message;
            if (file) files.push_back(*file);
        }
    }
    explicit Project(std::string source) : Project(Sources{{"main.hvs", std::move(source)}}) {}

    void build(std::string_view language = "en") { buildEntityTableFrom(files, language); }
};

// One line per entity with its name, id and kind number, in table order, so comparing the whole
// text also checks the order and that nothing extra was listed.
std::string entities() {
    std::string out;
    for (const Entity& e : currentEntityTable().entities)
        out += text::cat(e.name, " ", e.classicId, " ", int(e.kind), "\n");
    return out;
}

// Matches the exact case, unlike findNamedId. The answer "none" means the entity is not in the
// table at all.
std::string idOf(std::string_view name) {
    for (const Entity& e : currentEntityTable().entities)
        if (e.name == name) return std::to_string(e.classicId);
    return "none";
}

std::string nameText(std::int32_t id) {
    const ClassicTextTable* texts = currentClassicTexts();
    if (texts == nullptr) return "none";
    auto found = texts->texts.find(id);
    return found == texts->texts.end() ? "none" : std::string(found->second);
}

TEST(BuildEntityTable, AutoIdsFollowTheByteOrderOfNamesAndStepOverReservedIds) {
    // Two names whose ids collide: the one first in byte order keeps the id,
    // the other moves up by one, whatever the order of declaration.
    std::unordered_map<std::uint32_t, std::string> seen;
    std::string first, second;
    // Tries n0, n1, n2 and so on until an id repeats, so no colliding pair has to be written down.
    // minmax then sorts the two names by bytes, and tie copies them before the loop's name goes
    // away.
    for (int i = 0; first.empty(); ++i) {
        const std::string name = text::cat("n", i);
        auto [at, fresh] = seen.try_emplace(fnvId(name), name);
        if (!fresh) std::tie(first, second) = std::minmax(at->second, name);
    }
    const std::uint32_t shared = fnvId(first);
    // A reserved id in the way of a third name moves it too.
    const std::uint32_t zed = fnvId("zed");
    // The later name in byte order is declared first, so an id given out in declaration order
    // would fail here. The reserved id is declared last, yet zed still has to step over it to zed
    // + 1.
    Project project(text::cat("fighter ", second, " {}\nfighter ", first, " {}\nfighter zed {}\n",
                              "item taken { classic_id = ", zed, "; }\n"));
    project.build();
    EXPECT_EQ(entities(), text::cat(second, " ", shared + 1, " 1\n", first, " ", shared, " 1\n", "zed ", zed + 1,
                                    " 1\ntaken ", zed, " 3\n"));
    EXPECT_EQ(findNamedId(first), shared);
    EXPECT_EQ(findNamedId("ZED"), zed + 1);
    EXPECT_EQ(findNamedId("nobody"), std::nullopt);
}

TEST(BuildEntityTable, KindsPartyAndLevelMembers) {
    Project project(R"(
        game main { party = [ann, pkg::bob]; party_order = [ann, cid]; }
        hero ann { classic_id = 1; }
        hero cid { classic_id = 2; }
        fighter grunt { classic_id = 3; }
        weapon gun { classic_id = 4; }
        actor npc { classic_id = 5; }
        area door { classic_id = 6; }
        anim flag {}
        level town {
            fighter grunt2 { classic_id = 7; }
            fighter bare {}
            item coin { name = "Coin"; }
        }
        module pkg { hero bob { classic_id = 8; } }
    )");
    project.build();
    // A hero is kind 0 only when in the party: cid, named just in party_order, gets 4 like the
    // actor, area and anim. Level members are 4 even when they are fighters or items. They come
    // after the module's entries, and town/bare, with neither a classic_id nor a name, is not
    // listed.
    EXPECT_EQ(entities(), text::cat("ann 1 0\ncid 2 4\ngrunt 3 1\ngun 4 2\nnpc 5 4\ndoor 6 4\nflag ", fnvId("flag"),
                                    " 4\npkg::bob 8 0\ntown/grunt2 7 4\ntown/coin ", fnvId("town/coin"), " 4\n"));
    const EntityTable& table = currentEntityTable();
    ASSERT_EQ(table.partyOrder.size(), 2u);
    EXPECT_EQ(table.partyOrder[0], "ann");
    EXPECT_EQ(table.partyOrder[1], "cid");
}

TEST(BuildEntityTable, OnANameClashTheEarlierEntryWins) {
    Project project(Sources{{"a.hvs", "fighter Guard { classic_id = 1; }\n"},
                            {"b.hvs", "item guard { classic_id = 2; }\nlevel L { actor x { classic_id = 3; } }\n"},
                            {"c.hvs", "module L { item x { classic_id = 4; } }\n"}});
    project.build();
    // Both guards stay in the table although their names differ only in case; the clash matters
    // just for the lookup by name. The separators keep module L's x apart from level L's x.
    EXPECT_EQ(entities(), "Guard 1 1\nguard 2 3\nL::x 4 3\nL/x 3 4\n");
    EXPECT_EQ(findNamedId("GUARD"), 1u);
    EXPECT_EQ(findNamedId("l/X"), 3u);
}

TEST(BuildEntityTable, SameAsParentsAndChains) {
    Project project(R"(
        module pkg {
            item thing { classic_id = 40; }
            weapon thing2 { classic_id = 41; }
            fighter base { classic_id = 42; }
            hero chief { classic_id = 43; }
            fighter kid : base {}
            fighter heir : chief {}
            fighter lost : nobody {}
        }
        item a { import pkg::thing<item>; }
        item b { import pkg::thing<weapon>; }
        item c { import "level01/guard"; }
        item d { import pkg::d; }
        item f { classic_id = "9"; import pkg::thing2; }
        battle level01 { fighter guard { classic_id = 50; } }
    )");
    // An entity whose import or parent cannot be resolved gets no automatic id and is left out,
    // while a plain fighter with an empty body gets one from its name.
    project.build();
    EXPECT_EQ(idOf("a"), "40");
    EXPECT_EQ(idOf("b"), "none");  // no weapon named thing in pkg
    EXPECT_EQ(idOf("c"), "50");
    EXPECT_EQ(idOf("d"), "none");  // names nothing
    EXPECT_EQ(idOf("f"), "41");    // a classic_id that is no number falls through
    EXPECT_EQ(idOf("pkg::kid"), "42");
    EXPECT_EQ(idOf("pkg::heir"), "43");  // a fighter's parent may be a hero
    EXPECT_EQ(idOf("pkg::lost"), "none");
    const auto& aliases = entityAliases();
    // The alias holds the target's name without the <item> filter.
    EXPECT_EQ(aliases.at("a"), "pkg::thing");
    EXPECT_EQ(aliases.count("c"), 0u);  // only plain names at the top level
    EXPECT_EQ(aliases.at("f"), "pkg::thing2");
}

TEST(BuildEntityTable, ASameAsChainPastSixteenStepsHasNoId) {
    auto chain = [](int links) {
        std::string source = "module m {\nitem i0 { classic_id = 77; }\n";
        // Item i(k) imports i(k-1), so reaching the 77 on i0 takes k steps: i16 needs exactly 16
        // and i17 one too many.
        for (int i = 1; i <= links; ++i) source += text::cat("item i", i, " { import m::i", i - 1, "; }\n");
        return source + "}\n";
    };
    Project within(chain(16));
    within.build();
    EXPECT_EQ(idOf("m::i16"), "77");
    Project beyond(chain(17));
    beyond.build();
    EXPECT_EQ(idOf("m::i16"), "77");
    EXPECT_EQ(idOf("m::i17"), "none");
}

TEST(BuildEntityTable, TextRowsDeclarationTextsAndWarnings) {
    // The hook is shared by the whole program, so the installed one is kept here and put back at
    // the end for the tests that follow.
    const UiTextKeyHook installed = uiTextKeyHook();
    setUiTextKeyHook([](std::string_view key) -> std::optional<std::uint32_t> {
        if (key == "menu_new_game") return 300;
        return std::nullopt;
    });
    Project project(Sources{{"src/texts.hvs", R"(module pkg { item thing { classic_id = 12; examine = "Own"; } }
area gate { classic_id = 13; examine = "Gate"; name = "Gate name"; }
UiText(key = menu_new_game, text = "Новая");
UiText(id = 5, text = "Five");
UiText(id = 5, text = "Five again");
Examine(id = @pkg::thing, text = "Row");
Examine(id = pkg::thing, text = "Skipped");
UiText(key = unknown_key, text = "x");
AreaExamine(id = 99);
Other(id = 1, text = "ignored");
)"}});
    LogCapture log;
    project.build("RU");
    // The text is held in Windows-1251, one byte per letter: five letters give five bytes, from CD
    // to FF.
    EXPECT_EQ(nameText(300), "\xCD\xEE\xE2\xE0\xFF");
    // A later row with the same id replaces the earlier one without a warning.
    EXPECT_EQ(nameText(5), "Five again");
    EXPECT_EQ(nameText(13), "Gate name");
    const ExamineTexts& examine = projectExamineTexts();
    EXPECT_EQ(examine.examine.at(12), "Own");  // the declaration wins over the row
    EXPECT_EQ(examine.areaExamine.at(13), "Gate");
    EXPECT_EQ(examine.examine.count(13), 0u);
    EXPECT_EQ(editionLanguage(), 5);
    EXPECT_EQ(log.text(), "warning: src/texts.hvs:7: Examine needs id and text\n"
                          "warning: src/texts.hvs:8: UiText needs id and text\n"
                          "warning: src/texts.hvs:9: AreaExamine needs id and text\n");
    setUiTextKeyHook(installed);
}

TEST(BuildEntityTable, LanguageIndexOfTheManifestCode) {
    struct Case {
        const char* code;
        std::uint8_t index;
    };
    // Codes match in either case; an unlisted, longer or empty code falls back to 0, the same
    // index as "en".
    const Case cases[] = {{"en", 0}, {"PL", 2}, {"de", 3}, {"Fr", 4}, {"RU", 5}, {"nl", 6},
                          {"es", 7}, {"it", 8}, {"hu", 9}, {"pt", 0}, {"rus", 0}, {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(languageIndexOf(c.code), c.index) << c.code;
}

TEST(BuildEntityTable, ALaterTableReplacesTheEarlierAndAnEmptyProjectEmptiesIt) {
    Project one("fighter solo { classic_id = 3; }\ngame g { party_order = [solo]; }\n");
    one.build();
    // Shows the table was filled first, so the empty one below is the work of the second build.
    ASSERT_EQ(currentEntityTable().entities.size(), 1u);
    Project none(std::string(""));
    none.build();
    EXPECT_TRUE(currentEntityTable().entities.empty());
    EXPECT_TRUE(currentEntityTable().partyOrder.empty());
    EXPECT_EQ(findNamedId("solo"), std::nullopt);
}

}  // namespace
}  // namespace halvren::classic
