/*
 * Compares the engine's built-in trait and type texts, once compiled, with tables written out by
 * hand. loadFoundation gives the shared compiled tables that most tests read, while others parse
 * the texts again or hand small sources to compileFoundation to see how errors are reported.
 * kTraits and kMethods are the expected contents. A change to the built-in traits therefore has to
 * be made in these tables too, along with the totals, the bit numbers and the list sizes that
 * follow from them.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "script/script_file.h"
#include "base/text.h"
#include "script/traits.h"

namespace halvren::script {
namespace {

// One expected trait. An empty supertrait or hostKind means that the trait names none.
struct TraitRow {
    const char* name;
    // The number of the trait's kind in its enum, compared after a cast. The rows with 2 have no
    // methods, and their names fill the last bits.
    int kind;
    const char* supertrait;
    const char* hostKind;
    // Counts the trait's own methods only. Battle has 11 although it also stands below Level and
    // Object.
    std::size_t methods;
};

// Order matters, since rows are compared by index with the compiled traits. A trait stands below
// the supertrait it names. The method counts add up to the 105 checked further down.
const TraitRow kTraits[] = {
        {"Object", 0, "", "object", 1},
        {"Level", 0, "Object", "level", 8},
        {"Battle", 0, "Level", "battle", 11},
        {"Game", 0, "", "game", 7},
        {"Area", 0, "Object", "area", 9},
        {"Item", 0, "Object", "item", 10},
        {"Weapon", 0, "Item", "weapon", 5},
        {"Anim", 0, "Object", "anim", 3},
        {"ActiveAnim", 0, "Anim", "active_anim", 0},
        {"Path", 0, "", "path", 1},
        {"Actor", 0, "Object", "actor", 4},
        {"Obstacle", 0, "Actor", "obstacle", 0},
        {"Fighter", 0, "Actor", "fighter", 27},
        {"Hero", 1, "Fighter", "", 11},
        {"Enemy", 1, "Fighter", "", 8},
        {"Monitor", 2, "Fighter", "", 0},
        {"NoKillCredit", 2, "Fighter", "", 0},
        {"Immobile", 2, "Fighter", "", 0},
        {"StartsUnseen", 2, "Fighter", "", 0},
        {"Leaves", 2, "Fighter", "", 0},
        {"NoHands", 2, "Fighter", "", 0},
        {"DoubleStrike", 2, "Fighter", "", 0},
};

// One expected method, found by trait and name together, because several traits declare methods of
// the same name.
struct MethodRow {
    const char* trait;
    const char* method;
    // The combine mode as a word. For the test it has to be one of those in kWords.
    const char* combine;
    // False for the native methods and for Fighter.OnResist, which is neither live nor native yet
    // still has a bit.
    bool live;
    bool native;
    // A bit belongs to a method name, not to a trait: OnStart is 3 in Level, Area, Item and Actor
    // alike.
    int bit;  // -1: none
    // The parameter names as one text, joined by a comma and a space.
    const char* parameters;
};

const MethodRow kMethods[] = {
        {"Object", "OnCreate", "all", true, false, 0, ""},
        {"Level", "OnCamera", "all", true, false, 1, ""},
        {"Level", "OnRestore", "all", true, false, 2, ""},
        {"Level", "OnStart", "all", true, false, 3, ""},
        {"Level", "OnUpdate", "all", true, false, 4, ""},
        {"Level", "OnShown", "all", true, false, 5, ""},
        {"Level", "OnEnter", "all", true, false, 6, ""},
        {"Level", "OnAfterBattle", "all", true, false, 7, "battle"},
        {"Level", "Placement", "first", true, false, 8, ""},
        {"Battle", "OnEnemiesAppear", "all", true, false, 9, ""},
        {"Battle", "OnEnemyTurnOver", "all", true, false, 10, "turn"},
        {"Battle", "OnTurnStart", "all", true, false, 11, "side, turn"},
        {"Battle", "OnTurnEnd", "all", true, false, 12, "side, turn"},
        {"Battle", "OnTick", "all", true, false, 13, ""},
        {"Battle", "OnAttack", "all", true, false, 14, "attacker, weapon, victims"},
        {"Battle", "OnResist", "chain", true, false, 15, "target, kind, amount"},
        {"Battle", "OnDamage", "chain", true, false, 16, "attacker, target, weapon, amount"},
        {"Battle", "OnVar", "all", true, false, 17, "name, value"},
        {"Battle", "Outcome", "first", true, false, 18, ""},
        {"Battle", "OnBattleEnd", "all", true, false, 19, "won"},
        {"Game", "OnDamage", "chain", true, false, 16, "attacker, target, weapon, amount"},
        {"Game", "OnResist", "chain", true, false, 15, "target, kind, amount"},
        {"Game", "OnTurnStart", "all", true, false, 11, "side, turn"},
        {"Game", "OnBattleEnd", "all", true, false, 19, "won"},
        {"Game", "OnItemUse", "handled", true, false, 20, "user, item, target"},
        {"Game", "OnLevelEnter", "all", true, false, 21, "level"},
        {"Game", "OnTurnEnd", "all", true, false, 12, "side, turn"},
        {"Area", "OnStart", "all", true, false, 3, ""},
        {"Area", "Accepts", "veto", true, false, 22, "item, user"},
        {"Area", "OnAction", "handled", true, false, 23, "name, hero"},
        {"Area", "OnExit", "all", true, false, 24, ""},
        {"Area", "OnCode", "all", true, false, 25, "code"},
        {"Area", "OnUseItem", "all", true, false, 26, "item, user"},
        {"Area", "OnFirstOpen", "all", true, false, 27, "hero"},
        {"Area", "OnEnter", "all", true, false, 6, "hero"},
        {"Area", "OnLeave", "all", true, false, 28, "hero"},
        {"Item", "OnClassInit", "all", true, false, 29, ""},
        {"Item", "OnStart", "all", true, false, 3, ""},
        {"Item", "Accepts", "veto", true, false, 22, "item, user"},
        {"Item", "OnAction", "handled", true, false, 23, "name, hero"},
        {"Item", "CanTake", "veto", true, false, 30, "hero"},
        {"Item", "OnTaken", "all", true, false, 31, "hero"},
        {"Item", "CanGive", "veto", true, false, 32, "from, to"},
        {"Item", "OnUse", "handled", true, false, 33, "user, target"},
        {"Item", "OnUseItem", "all", true, false, 26, "item, user"},
        {"Item", "OnFirstOpen", "all", true, false, 27, "hero"},
        {"Weapon", "CanAim", "veto", true, false, 34, "user, tile"},
        {"Weapon", "HitChance", "chain", true, false, 35, "user, target, chance"},
        {"Weapon", "BaseDamage", "chain", true, false, 36, "user, target, amount"},
        {"Weapon", "RechargeTurns", "chain", true, false, 37, "user, turns"},
        {"Weapon", "OnFired", "all", true, false, 38, "user, tile"},
        {"Anim", "OnRestore", "all", true, false, 2, ""},
        {"Anim", "OnUpdate", "all", true, false, 4, ""},
        {"Anim", "CanRender", "veto", true, false, 39, ""},
        {"Path", "OnNode", "all", true, false, 40, "no, dir, walker"},
        {"Actor", "OnActorReady", "all", true, false, 41, ""},
        {"Actor", "OnStart", "all", true, false, 3, ""},
        {"Actor", "OnUpdate", "all", true, false, 4, ""},
        {"Actor", "OnUseItem", "all", true, false, 26, "item, user"},
        {"Fighter", "OnSpawn", "all", true, false, 42, ""},
        {"Fighter", "OnTurnStart", "all", true, false, 11, "side, turn"},
        {"Fighter", "OnTurnEnd", "all", true, false, 12, "side, turn"},
        {"Fighter", "OnHit", "chain", true, false, 43, "attacker, weapon, amount"},
        {"Fighter", "OnStrike", "chain", true, false, 44, "target, weapon, amount"},
        {"Fighter", "OnDeath", "all", true, false, 45, "killer"},
        {"Fighter", "OnAllyDeath", "all", true, false, 46, "dead, killer"},
        {"Fighter", "OnVar", "all", true, false, 17, "name, value"},
        {"Fighter", "CanWalk", "veto", true, false, 47, ""},
        {"Fighter", "CanBeStruck", "veto", true, false, 48, "from_tile"},
        {"Fighter", "CanDie", "veto", true, false, 49, "killer"},
        {"Fighter", "OnRoleGained", "all", true, false, 50, "role"},
        {"Fighter", "OnRoleLost", "all", true, false, 51, "role"},
        {"Fighter", "WalkRange", "chain", true, false, 52, "range"},
        {"Fighter", "TurnPriority", "sum", true, false, 53, "side"},
        {"Fighter", "ExtraAction", "first", true, false, 54, ""},
        {"Fighter", "StandAngle", "first", true, false, 55, "after_move"},
        {"Fighter", "OnMoveEnd", "all", true, false, 56, ""},
        {"Fighter", "CanUse", "veto", true, false, 57, "weapon"},
        {"Fighter", "CanPush", "veto", true, false, 58, ""},
        {"Fighter", "OnDodge", "all", true, false, 59, "attacker"},
        {"Fighter", "HitChance", "chain", true, false, 35, "target, weapon, chance"},
        {"Fighter", "ChanceToBeHit", "chain", true, false, 60, "attacker, weapon, chance"},
        {"Fighter", "GuardDamage", "chain", true, false, 61, "attacker, weapon, amount"},
        {"Fighter", "Armor", "chain", true, false, 62, "attacker, weapon, armor"},
        {"Fighter", "OnResist", "chain", false, false, 15, "kind, amount"},
        {"Fighter", "OnDamageDealt", "all", true, false, 63, "target, weapon, lost"},
        {"Hero", "inventory", "all", false, true, -1, ""},
        {"Hero", "equipped", "all", false, true, -1, "place"},
        {"Hero", "party_slot", "all", false, true, -1, ""},
        {"Hero", "skill", "all", false, true, -1, "weapon"},
        {"Hero", "CanSelect", "veto", true, false, 64, ""},
        {"Hero", "ExperienceGain", "chain", true, false, 65, "amount"},
        {"Hero", "OnLevelUp", "all", true, false, 66, "level"},
        {"Hero", "OnSkillUp", "all", true, false, 67, "weapon, level"},
        {"Hero", "CounterChance", "chain", true, false, 68, "attacker, chance"},
        {"Hero", "CanCarry", "veto", true, false, 69, "item"},
        {"Hero", "OnPickUp", "all", true, false, 70, "item"},
        {"Enemy", "ai_profile", "all", false, true, -1, ""},
        {"Enemy", "forced_target", "all", false, true, -1, ""},
        {"Enemy", "reward", "all", false, true, -1, ""},
        {"Enemy", "PreferTarget", "first", true, false, 71, ""},
        {"Enemy", "ScoreTarget", "chain", true, false, 72, "occupant, weapon, score"},
        {"Enemy", "AiProfile", "first", true, false, 73, ""},
        {"Enemy", "ScoreTile", "first", true, false, 74, "tile, occupant, weapon, here, aim, damage, pct"},
        {"Enemy", "KillReward", "chain", true, false, 75, "killer, amount"},
};

// Cheap to call again and again, because loadFoundation hands back the same object after the first
// load.
const FoundationTables& tables() { return loadFoundation(); }

TEST(Foundation, TraitsInOrder) {
    const auto& t = tables();
    // Fatal on purpose: the loop below uses one index for both lists and would run past the
    // shorter one.
    ASSERT_EQ(t.traits.size(), std::size(kTraits));
    // A second check against a plain number, so that a row added to or dropped from both sides
    // still shows up.
    ASSERT_EQ(t.traits.size(), 22u);
    for (std::size_t i = 0; i < std::size(kTraits); ++i) {
        const TraitRecord& trait = t.traits[i];
        EXPECT_EQ(trait.name, kTraits[i].name);
        EXPECT_EQ(static_cast<int>(trait.kind), kTraits[i].kind) << trait.name;
        EXPECT_EQ(trait.supertrait, kTraits[i].supertrait) << trait.name;
        EXPECT_EQ(trait.hostKind, kTraits[i].hostKind) << trait.name;
        EXPECT_EQ(trait.methods.size(), kTraits[i].methods) << trait.name;
        EXPECT_FALSE(trait.description.empty()) << trait.name;
    }
    EXPECT_EQ(t.findTrait("Monitor")->description,
              "A strike only deals damage: no back bonus, last attacker, reaction or blood; the AI weighs it by its "
              "profile's monitor.");
}

TEST(Foundation, MethodsCombineModesFlagsAndBits) {
    // Indexed by the numeric value of the combine mode, so the order of the words must match the
    // order of the enum.
    static const char* kWords[] = {"all", "chain", "veto", "first", "handled", "sum"};
    std::size_t count = 0;
    for (const MethodRow& row : kMethods) {
        std::string name = std::string(row.trait) + "." + row.method;
        const TraitMethod* m = findTraitMethod(name);
        // Stops at the first missing method, as the checks after it dereference the pointer.
        ASSERT_NE(m, nullptr) << name;
        EXPECT_STREQ(kWords[static_cast<int>(m->combine)], row.combine) << name;
        EXPECT_EQ(m->live, row.live) << name;
        EXPECT_EQ(m->native, row.native) << name;
        EXPECT_EQ(m->hasBit, row.bit >= 0) << name;
        // A row with -1 has no bit to compare. Cast to unsigned it would become 4294967295.
        if (row.bit >= 0) {
            EXPECT_EQ(m->bit, static_cast<std::uint32_t>(row.bit)) << name;
        }
        EXPECT_EQ(m->parameterText, row.parameters) << name;
        // The symbol is the lower-case form of the name, while lookup by text keeps its case.
        EXPECT_EQ(symbolName(m->symbol), text::toLowerAscii(row.method)) << name;
        EXPECT_FALSE(m->when.empty()) << name;
        ++count;
    }
    std::size_t total = 0;
    for (const TraitRecord& trait : tables().traits) total += trait.methods.size();
    // The loop proves that each row has its method. Equal totals prove the reverse, that no
    // compiled method lacks a row.
    EXPECT_EQ(total, count);
    EXPECT_EQ(total, 105u);
}

// The 83 names are 76 method names, bits 0 to 75, followed by the seven marks at 76 to 82. A
// method name shared by several traits appears once, and native methods have no entry.
TEST(Foundation, BitNames) {
    const auto& names = tables().bitNames;
    ASSERT_EQ(names.size(), 83u);
    const char* marks[] = {"Monitor", "NoKillCredit", "Immobile", "StartsUnseen", "Leaves", "NoHands", "DoubleStrike"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(names[76 + i], marks[i]);
    std::set<std::string_view> unique(names.begin(), names.end());
    // The set drops duplicates, so equal sizes mean that no name holds two bits.
    EXPECT_EQ(unique.size(), names.size());
    for (const char* native : {"inventory", "equipped", "party_slot", "skill", "ai_profile", "forced_target", "reward"})
        EXPECT_EQ(unique.count(native), 0u) << native;
    EXPECT_EQ(names[0], "OnCreate");
    EXPECT_EQ(names[11], "OnTurnStart");
    EXPECT_EQ(names[75], "KillReward");
}

// A lookup needs the trait, a dot and the method exactly as declared. Wrong case or a missing half
// gives null, and so does a method that is only inherited.
TEST(Foundation, Lookups) {
    EXPECT_NE(findTraitMethod("Hero.CanSelect"), nullptr);
    EXPECT_EQ(findTraitMethod("hero.canselect"), nullptr);
    EXPECT_EQ(findTraitMethod("Hero"), nullptr);
    EXPECT_EQ(findTraitMethod("Hero."), nullptr);
    EXPECT_EQ(findTraitMethod(".CanSelect"), nullptr);
    EXPECT_EQ(findTraitMethod("Battle.OnCreate"), nullptr);  // inherited methods are not found under the subtrait
    EXPECT_EQ(findTraitMethod("Fighter.OnCreate"), nullptr);
    EXPECT_NE(findTraitMethod("Object.OnCreate"), nullptr);
    const TraitMethod* battleDamage = findTraitMethod("Battle.OnDamage");
    const TraitMethod* gameDamage = findTraitMethod("Game.OnDamage");
    ASSERT_TRUE(battleDamage && gameDamage);
    // The two OnDamage methods are separate records that share bit 16, so the bit alone doesn't
    // tell which trait is meant.
    EXPECT_NE(battleDamage, gameDamage);
    EXPECT_EQ(battleDamage->bit, 16u);
    EXPECT_EQ(gameDamage->bit, 16u);
    EXPECT_EQ(gameDamage->parameterText, "attacker, target, weapon, amount");
    EXPECT_EQ(gameDamage->function->params.count, 4u);
    const TraitMethod* take = findTraitMethod("Item.CanTake");
    ASSERT_TRUE(take);
    // A default can be a short text or a body of script. CanTake has the text, Placement the body,
    // and OnStart neither.
    EXPECT_EQ(take->defaultText, "may");
    EXPECT_TRUE(findTraitMethod("Level.OnStart")->defaultText.empty());
    EXPECT_FALSE(findTraitMethod("Level.Placement")->defaultBody.empty());
    EXPECT_TRUE(findTraitMethod("Level.OnStart")->defaultBody.empty());
}

// Fighter declares 27 methods, and the live list holds 26 because OnResist is left out. Game's
// OnResist is live, so its list keeps all 7. gatherTraitMethods returns an empty list both for a
// trait without methods and for an unknown name, and fighter in lower case is unknown.
TEST(Foundation, LiveMethodLists) {
    const auto& t = tables();
    EXPECT_EQ(t.fighterLiveMethods.size(), 26u);
    EXPECT_EQ(t.gameLiveMethods.size(), 7u);
    for (const TraitMethod& m : t.fighterLiveMethods) EXPECT_NE(m.name, "OnResist");
    bool gameResist = false;
    for (const TraitMethod& m : t.gameLiveMethods) gameResist |= m.name == "OnResist";
    EXPECT_TRUE(gameResist);
    EXPECT_EQ(gatherTraitMethods("Fighter").size(), 26u);
    EXPECT_TRUE(gatherTraitMethods("Monitor").empty());
    EXPECT_TRUE(gatherTraitMethods("fighter").empty());
}

TEST(Foundation, LoadsOnce) {
    const FoundationTables* first = &loadFoundation();
    // Read after the first load. The second load must intern nothing new, and a count taken
    // earlier could include the symbols of the first.
    std::uint32_t symbols = symbolCount();
    const FoundationTables* second = &loadFoundation();
    EXPECT_EQ(first, second);
    EXPECT_EQ(symbolCount(), symbols);
}

TEST(Foundation, EngineMethodTextsAndMeanings) {
    // Owns what the parsed file points to, so it has to outlive the use of file.
    Arena arena;
    ParseDiagnostic d;
    auto file = parseScriptFile(arena, foundationTraitsText(), "engine.hvs", d, true);
    // Parses the text directly because the check reads the declarations themselves, with their
    // texts and meanings, and not the compiled records.
    ASSERT_TRUE(file) << d.line << ": " << d.message;
    const TraitDecl* game = nullptr;
    for (ScriptModule* m : file->modules)
        for (TraitDecl* t : m->traits)
            if (t->name == "Game") game = t;
    // Needed before the loop, since game stays null when no module declares the trait.
    ASSERT_NE(game, nullptr);
    for (const TraitMethodDecl& m : game->methods) {
        ASSERT_NE(m.texts, nullptr);
        // There has to be one meaning per parameter, or a description would stand beside the wrong
        // one.
        EXPECT_EQ(m.texts->meanings.count, m.function->params.count) << m.function->name;
    }
    // The first method of Game is OnDamage, and index 1 is its second parameter, target.
    EXPECT_EQ(game->methods[0].texts->meanings[1].text, "the struck fighter");
}

// Writes the enums and structs out as one string each and compares it whole, so a changed name,
// value, label, type or order fails the test. The text parsed holds traits and types together in a
// single module, which is why the 22 traits are counted here as well.
TEST(Foundation, EngineTypes) {
    Arena arena;
    ParseDiagnostic d;
    std::string_view types = foundationTypesText();
    ASSERT_EQ(types.substr(0, 3), "// ");
    EXPECT_EQ(types.substr(0, types.find('\n')),
              "// The engine's types: the data the HV reader reads (core/schema), the battle's sides.");
    // A separate text from the types alone, which the checks above read only for their first line.
    auto file = parseScriptFile(arena, registeredFoundationText(), "engine.hvs", d, true);
    ASSERT_TRUE(file) << d.line << ": " << d.message;
    ASSERT_EQ(file->modules.count, 1u);
    const ScriptModule& m = *file->modules[0];
    EXPECT_EQ(m.traits.count, 22u);
    std::string enums;
    for (const EnumDecl* e : m.enums) {
        enums += std::string(e->name) + "(";
        for (const EnumValue& v : e->values) {
            // Puts a blank between values but none after the opening bracket.
            if (enums.back() != '(') enums += " ";
            // A value without a number in the source is written without one, so hero in Side reads
            // hero:Heroes while fire in WeaponKind reads fire=1:Fire.
            enums += std::string(v.name) + (v.hasValue ? "=" + std::to_string(v.value) : "") + ":" + std::string(v.label);
        }
        enums += ") ";
    }
    EXPECT_EQ(enums,
              "ItemPlace(gone=-1:Gone ground=0:On the ground backpack=1:In the backpack hand=11:In hand armor=13:Worn "
              "party=200:The party's) "
              "ItemKind(other=0:Other ammo=10:Ammunition medicine=20:Medicine armor=30:Armour) "
              "WeaponKind(none=0:None fire=1:Fire freeze=2:Cold electricity=3:Electricity teargas=4:Tear gas gas=5:Gas "
              "bullet=6:Bullets melee=7:Melee tranq=9:Tranquilizer energy=11:Energy attract=12:Decoy "
              "explosion=13:Explosion flammable=14:Fuel) "
              "Resistance(fire=1:Fire electricity=2:Electricity attract=3:Decoy energy=4:Energy freeze=5:Cold "
              "tranq=6:Tranquilizer gas=7:Gas flammable=8:Fuel) "
              "Effect(burn=1:Sets on fire freeze=2:Freezes gas=3:Gasses soak=4:Soaks with fuel defend=5:Defence stance "
              "sleep=6:Puts to sleep bite=8:Poison bite) "
              "ArmorClass(light=0:Light medium=1:Medium heavy=2:Heavy none=3:None) "
              "Gender(male=0:Male female=1:Female) "
              "AiMode(free=0:Free target=1:Only its target passive=2:Skips its turn guard=3:Guards its tile) "
              "Side(hero:Heroes enemy:Enemies civilian:Civilians) ");
    std::string structs;
    for (const TypeDecl* t : m.types) {
        EXPECT_EQ(t->isHost, 0);
        structs += std::string(t->name) + "(";
        for (const FieldDecl& f : t->fields) {
            if (structs.back() != '(') structs += " ";
            // A trailing = says only that the field has a default, not what it is. In Place,
            // object who has none and list<int> tile has one.
            structs += std::string(f.typeText) + " " + std::string(f.name) + (f.defaultValue ? "=" : "");
        }
        structs += ") ";
    }
    EXPECT_EQ(structs,
              "Place(object who list<int> tile= string at= int point= int floor=) "
              "PathPoint(int x int y float angle= int z=) "
              "Camera(bool perspective= float near_plane= float far_plane= float ortho_rotation_radians= float eye_x= "
              "float eye_y= float eye_z= float target_x= float target_y= float target_z= float fov= float floor_z= "
              "float camera_scale= float aspect_ratio= float camera_bank=) "
              "AiProfile(any scoring= any attack_weight= any threat_weight= any opponent_distance_weight= "
              "any guard_distance_weight= any mode= any damage_bonus= any ally_penalty= any lock= any monitor= "
              "any decoy_pull= any decoys= any step_away= any threat= any keep= any occupant= any tile= any wakeful= "
              "any near=) "
              "Speed(string anim float speed) Idle(int state= string anim int weight) "
              "Slot(int state= string name string anim) ");
}

// Errors come back to the caller here, as an error code with the diagnostic filled in. The first
// source breaks off in the parameter list on its second line, so the diagnostic has to say 2.
TEST(Foundation, CompileFaults) {
    ParseDiagnostic d;
    auto broken = compileFoundation("trait A for x \"d\" {\n  live fn F( { }\n}", d);
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error(), Error::ParseError);
    EXPECT_EQ(d.line, 2u);
    std::string many;
    // Each mark needs a bit name of its own, and 257 different ones are more than the tables take.
    for (int i = 0; i < 257; ++i) many += "mark trait M" + std::to_string(i) + " { }\n";
    auto tooMany = compileFoundation(many, d);
    ASSERT_FALSE(tooMany);
    EXPECT_EQ(tooMany.error(), Error::TooManyNames);
    // M and A get a bit each and the native n gets none, which makes two bit names.
    auto small = compileFoundation("mark trait M \"m\" { } trait T for t { native fn n(); live veto fn A(x) \"w\" { } }", d);
    ASSERT_TRUE(small) << d.message;
    EXPECT_EQ((*small)->bitNames.size(), 2u);
    EXPECT_FALSE((*small)->findMethod("T.n")->hasBit);
    EXPECT_EQ((*small)->findMethod("T.A")->combine, CombineMode::veto);
}

// Unlike compileFoundation, compileBuiltInTexts ends the program on an error, so each failing call
// runs in a child process. It has to exit with code 1 and print text that matches the pattern,
// which names the text at fault and, for a parse error, the line.
TEST(FoundationDeathTest, FaultsInTheBuiltInTextsStopTheProgram) {
    // In this style the test program is started anew for each death check instead of only being
    // forked, which suits a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(compileBuiltInTexts("trait A for a \"x\" {\n  fn F( { }\n}", foundationTypesText()),
                ::testing::ExitedWithCode(1),
                "foundation/traits.hvs:2: expected parameter name\nfoundation/traits.hvs: ParseError");
    // The traits are good here and the types are not, so the message must name the types text.
    EXPECT_EXIT(compileBuiltInTexts(foundationTraitsText(), "enum E { x = y }"), ::testing::ExitedWithCode(1),
                "foundation/types.hvs:1: expected a number\nfoundation/types.hvs: ParseError");
    std::string many;
    for (int i = 0; i < 257; ++i) many += "mark trait M" + std::to_string(i) + " { }\n";
    EXPECT_EXIT(compileBuiltInTexts(many, foundationTypesText()), ::testing::ExitedWithCode(1),
                "foundation/traits.hvs: TooManyNames");
    // Runs in the test's own process: with good texts the function has to return and not exit.
    auto good = compileBuiltInTexts(foundationTraitsText(), foundationTypesText());
    EXPECT_EQ(good->traits.size(), 22u);
}

// Only the exact lower-case words are modes. Chain and vetoes give an empty result, not a default
// mode.
TEST(Foundation, CombineWords) {
    EXPECT_EQ(combineModeByWord("all"), CombineMode::all);
    EXPECT_EQ(combineModeByWord("sum"), CombineMode::sum);
    EXPECT_EQ(combineModeByWord("veto"), CombineMode::veto);
    EXPECT_EQ(combineModeByWord("chain"), CombineMode::chain);
    EXPECT_EQ(combineModeByWord("first"), CombineMode::first);
    EXPECT_EQ(combineModeByWord("handled"), CombineMode::handled);
    EXPECT_FALSE(combineModeByWord("Chain"));
    EXPECT_FALSE(combineModeByWord("vetoes"));
}

}  // namespace
}  // namespace halvren::script
