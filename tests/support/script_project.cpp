/*
 * Supplies script text for tests, either as files in a temporary folder or as strings built to a
 * requested size. One function writes a fixed source tree that mixes ordinary scripts, broken ones
 * and files that are not scripts. The generators number their names, so the same arguments give
 * the same text. bigScriptText opens a module for each unit and leaves appendGuardedFighterUnit to
 * close it, so those two must change together.
 */
#include "support/script_project.h"

namespace halvren::testing {

void writeSampleScriptProject(const TempDir& dir) {
    // OnHit counts before it tests, so hits > 2 first holds on the third hit. Its amount parameter
    // has the same name as the component's param, hence self.amount in the subtraction.
    dir.write("src/game.hvs",
              "// The game's own components.\n"
              "use foundation;\n"
              "trait Tough : Fighter { param bonus = 2; fn Bonus(); }\n"
              "component Thick for fighter : Fighter, Tough {\n"
              "    param amount = 1 \"Armour points\";\n"
              "    var int hits = 0;\n"
              "    fn OnHit(attacker, weapon, amount) {\n"
              "        hits += 1;\n"
              "        if (attacker is Hero and hits > 2) { return amount - self.amount; }\n"
              "        return amount;\n"
              "    }\n"
              "}\n"
              "enum Mood { calm, angry = 2 \"Angry\" }\n"
              "struct Loot { string item; int count = 1; }\n"
              "game vardun { title = \"Vardun\"; start = locations::museum; }\n"
              "Setting(name = \"speed\", value = 2);\n");
    dir.write("src/locations/museum.hvs",
              "module locations {\n"
              "    level museum : base::location {\n"
              "        music = ~s\"museum.mp3\";\n"
              "        area door { target = ~l\"street\"; }\n"
              "        hero \"Nato\" {\n"
              "            import characters::c_nato;\n"
              "            attach Thick(amount = 2);\n"
              "            fn OnStart() { host.say(~t\"hello\"); }\n"
              "        }\n"
              "    }\n"
              "}\n");
    // The who argument refers to the level by module and name, so renaming either in museum.hvs
    // means changing it here too.
    dir.write("src/scenes/intro.hvs",
              "scene intro {\n"
              "    say(\"Welcome\", who = @locations::museum);\n"
              "    camera::pan(x = 1, y = 2);\n"
              "}\n");
    dir.write("src/battles/first.hvs",
              "battle first {\n"
              "    turns = 3;\n"
              "    say(\"no\");\n"
              "}\n");
    // The quote opened on the third line has no partner in the rest of the file.
    dir.write("src/mods/extra/extra.hvs",
              "// a mod\n"
              "item coin {\n"
              "    label = \"never closed;\n"
              "}\n");
    // The plus has no right operand, after a group nested four parentheses deep.
    dir.write("src/mods/extra/deep.hvs", "fn f() { return ((((1)))) + ; }\n");
    // A project file that happens to be called like the foundation: ordinary.
    dir.write("src/engine.hvs", "\nrole trait Hidden { }\n");
    // A search of src by suffix alone would pick this file up, open brace and all; readme.txt is
    // the reverse case, lying under src without the suffix.
    dir.write("src/assets/skipped.hvs", "this is no script {");
    dir.write("src/readme.txt", "not a script");
}

}  // namespace halvren::testing

namespace halvren::testing {

std::string traitChainText(int traits, int components, bool members) {
    // The header takes two lines, so trait Ti stands on line i + 3 and the first component on line
    // traits + 3.
    std::string text = "// A chain of traits, each on the one before, and components on its top.\nmodule chain {\n";
    for (int i = 0; i < traits; ++i) {
        const std::string n = std::to_string(i);
        text += "trait T" + n;
        if (i > 0) text += " : T" + std::to_string(i - 1);
        text += members ? " { fn M" + n + "() {} }\n" : " {}\n";
    }
    // With 3 traits and 2 components, T2 : T1 : T0 is the chain and both C0 and C1 name T2.
    // Components need at least one trait, or the top would be "T-1".
    const std::string top = "T" + std::to_string(traits - 1);
    for (int i = 0; i < components; ++i) text += "component C" + std::to_string(i) + " : " + top + " {}\n";
    text += "}\n";
    return text;
}

void writeTraitChainProject(const TempDir& dir, int traits, int components) {
    dir.write("src/chain.hvs", traitChainText(traits, components, true));
}

// Expects text to end inside an open module called "unit" + n, since the scene refers to the
// fighter by that path. With n "7" and archetype "boss" the fighter opens as "fighter f7 : boss
// {"; an empty archetype drops the colon too.
void appendGuardedFighterUnit(std::string& text, const std::string& n, const std::string& archetype) {
    text += "component Guard" + n + " for fighter : Fighter {\n";
    text += "    param bonus = 2 \"Bonus\";\n    var int hits = 0;\n";
    text += "    fn OnHit(attacker, weapon, amount) {\n";
    text += "        hits += 1;\n        if (attacker is Hero and hits > 2) { return amount - bonus; }\n";
    text += "        for i in 0 .. hits { amount = amount * 2 / 3; }\n        return amount;\n    }\n}\n";
    text += "fighter f" + n + (archetype.empty() ? std::string() : " : " + archetype) + " {\n";
    text += "    hp = 30; tags = [\"a\", \"b\"]; look = ~k\"soldier\";\n";
    text += "    attach Guard" + n + "(bonus = 3);\n    fn OnStart() { host.say(~t\"hi\", loud: true); }\n}\n";
    // The last brace closes the caller's module, not the scene.
    text += "scene s" + n + " { say(\"line\", who = @unit" + n + "::f" + n + "); wait(30); }\n}\n";
}

std::string bigScriptText(std::size_t bytes) {
    std::string text = "use foundation;\n";
    // The size is tested before a unit is added, so the text ends on a whole module and may run
    // past bytes by part of one. The opening line has 16 characters: a request for 16 adds no
    // unit, and 17 adds one.
    for (int i = 0; text.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        text += "module unit" + n + " {\n";
        text += "fn f" + n + "(a, b: int = 3, c: list<int>) {\n";
        text += "    var int total = 0;\n";
        text += "    for i in 0 .. b { total += i * 2 + a.count(\"x\", y: 1.5); }\n";
        text += "    if (total > 10 and not c.is_empty() || a is Fighter) { return [1, 2, {\"k\": @level::crate}]; }\n";
        text += "    while (total >= 0) { total -= 1; if (total % 7 == 0) break; }\n";
        text += "    print(~t\"text" + n + "\", classic::add(total, 1));\n    return total;\n}\n";
        appendGuardedFighterUnit(text, n, "");
    }
    return text;
}

std::string bigBlockScriptText(int blocks) {
    std::string text;
    for (int i = 0; i < blocks; ++i) {
        // Modules hold up to 1000 blocks, while block numbers run on across them: 1001 blocks give
        // m0 with 0 to 999 and m1 with block 1000 alone.
        if (i % 1000 == 0) text += "module m" + std::to_string(i / 1000) + " {\n";
        const std::string n = std::to_string(i);
        switch (i % 4) {
            case 0: text += "fighter f" + n + " { report_icon = \"icon" + n + "\"; extra_wait = true; }\n"; break;
            case 1: text += "weapon w" + n + " { class = \"c" + n + "\"; skill_icon = \"s\"; fx = Flame(range = 200); }\n"; break;
            case 2: text += "action a" + n + " { label = \"Act " + n + "\"; }\n"; break;
            default: text += "level l" + n + " { music = \"track" + n + "\"; }\n"; break;
        }
        // The second test closes a last module that isn't full. When the last block is also the
        // thousandth, one brace is still written, and zero blocks give an empty string.
        if (i % 1000 == 999 || i + 1 == blocks) text += "}\n";
    }
    return text;
}

}  // namespace halvren::testing
