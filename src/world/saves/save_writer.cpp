/*
 * Turns a level snapshot into the line-based text of a save file and puts that text, with an
 * optional picture, into a slot. The text grows by appending to one string: a head with version,
 * current level, hero and name, then the levels with their objects, walk rules and subscriptions.
 * A text that would break the line format stops the writing with an error and may leave the string
 * half filled. Slot writing therefore finishes the whole text before it touches the disk.
 */
#include "world/saves/save_writer.h"

#include <charconv>

#include "base/fs.h"
#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "data/image/png_writer.h"
#include "world/levels/level_snapshots.h"

namespace halvren::world {

using script::ScriptValue;
using script::ValueKind;
using state::SavedObject;
using state::SavedVar;

namespace {

template <class Int>
void appendInt(std::string& out, Int value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// The text in the warning escaped, so that the warning stays one line.
Error refuse(std::string_view field, std::string_view text, std::string_view why) {
    std::string shown;
    escapeSaveText(shown, text);
    logWarningf("save: ", field, " \"", shown, "\" holds ", why);
    return Error::BadSave;
}

// Texts at the end of their line: blanks are fine, line breaks are not.
Status checkLineText(std::string_view field, std::string_view text) {
    if (hasLineBreak(text)) return refuse(field, text, "a line break");
    return {};
}

// Texts another field follows on the same line.
Status checkWord(std::string_view field, std::string_view text) {
    HV_TRY(checkLineText(field, text));
    if (text.find(' ') != std::string_view::npos) return refuse(field, text, "a blank");
    return {};
}

// Kinds without a short prefix of their own, which are written after "v:". One of them on an
// object is enough to make the save version 2.
bool isLongValue(const ScriptValue& value) {
    return value.kind == ValueKind::nil || value.kind == ValueKind::object || value.kind == ValueKind::list ||
           value.kind == ValueKind::map;
}

// Gives 2 as soon as a subscription, a component or a long value turns up, else 1. Variables of
// components need no look of their own, because a component alone already gives 2.
int saveVersion(const state::LevelSnapshot& snapshot) {
    for (const state::SavedLevel& level : snapshot.levels) {
        if (!level.subscriptions.empty()) return 2;
        for (const SavedObject& object : level.objects) {
            if (!object.components.empty()) return 2;
            for (const SavedVar& var : object.vars)
                if (isLongValue(var.value)) return 2;
        }
    }
    return 1;
}

// The lines below the object line carry no object name, so their place ties them to it. The
// object's own variables must stand before the first component line, since a var line after a comp
// line is that component's.
Status writeObject(std::string& out, const SavedObject& object) {
    HV_TRY(checkWord("object name", object.name));
    HV_TRY(checkWord("class", object.class_name));
    // A class really named "-" would look the same as an empty class once written, so it can't be
    // saved.
    if (object.class_name == kNoClassWord) return refuse("class", object.class_name, "the word of no class");
    out += "obj ";
    out += object.name;
    out += ' ';
    out += object.class_name.empty() ? kNoClassWord : std::string_view(object.class_name);
    out += ' ';
    out += objectKindWord(object.kind);
    out += ' ';
    // Each field gives its lowest bit: live is worth 1, disabled 2, placed 4, in_party 8 and
    // reserved 16. A live, placed object in the party is written as 1 + 4 + 8 = 13.
    const unsigned flags = (object.live & 1u) | (object.disabled & 1u) << 1 | (object.placed & 1u) << 2 |
                           (object.in_party & 1u) << 3 | (object.reserved & 1u) << 4;
    appendInt(out, flags);
    out += ' ';
    out += (object.floor & 1u) != 0 ? '1' : '0';
    out += ' ';
    appendInt(out, static_cast<unsigned>(object.stance));
    out += ' ';
    appendInt(out, object.points);
    out += '\n';
    HV_TRY(writeSaveVars(out, object.vars));
    for (const state::SavedComponent& component : object.components) {
        HV_TRY(checkLineText("component", component.name));
        out += "comp ";
        out += component.name;
        out += '\n';
        HV_TRY(writeSaveVars(out, component.vars));
    }
    for (const state::SavedSkill& skill : object.skills) {
        out += "skill ";
        appendInt(out, skill.a);
        out += ' ';
        appendInt(out, skill.b);
        out += ' ';
        appendInt(out, skill.c);
        out += '\n';
    }
    // An empty animation gets no line. The name may hold blanks, so it ends the line and the flag
    // comes before it.
    if (!object.anim.empty()) {
        HV_TRY(checkLineText("animation", object.anim));
        out += "anim ";
        out += (object.anim_flag & 1u) != 0 ? '1' : '0';
        out += ' ';
        out += object.anim;
        out += '\n';
    }
    if (!object.idle.empty()) {
        HV_TRY(checkLineText("idle", object.idle));
        out += "idle ";
        out += object.idle;
        out += '\n';
    }
    return {};
}

Status writeLevel(std::string& out, const state::SavedLevel& level) {
    HV_TRY(checkLineText("level name", level.name));
    out += "world ";
    out += level.name;
    out += '\n';
    for (const SavedObject& object : level.objects) HV_TRY(writeObject(out, object));
    for (const state::AreaWalkRule& rule : level.walk_rules) {
        HV_TRY(checkLineText("area", rule.area));
        out += "walk ";
        out += rule.allowed != 0 ? '1' : '0';
        out += ' ';
        appendInt(out, rule.layer);
        out += ' ';
        out += rule.area;
        out += '\n';
    }
    for (const state::SavedSubscription& sub : level.subscriptions) {
        // Listener and handler are set apart by blanks and must be single words. The event runs to
        // the end of the line and is escaped instead, so it may hold blanks and line breaks.
        HV_TRY(checkWord("listener", sub.listener));
        HV_TRY(checkWord("handler", sub.handler));
        out += "sub ";
        out += sub.listener;
        out += ' ';
        out += sub.handler;
        out += ' ';
        escapeSaveText(out, sub.event);
        out += '\n';
    }
    out += "end\n";
    return {};
}

}  // namespace

std::string_view objectKindWord(state::ObjectKind kind) {
    // The order follows the numeric values of ObjectKind, so a kind added or moved there needs the
    // same change here. Value 3 gives "area", and 9 or more gives "other".
    static constexpr std::string_view kWords[] = {"level", "animation", "active_animation", "area", "item",
                                                  "actor", "weapon",    "ambient",          "other"};
    const auto at = static_cast<std::size_t>(kind);
    return at < std::size(kWords) ? kWords[at] : kWords[8];
}

void escapeSaveText(std::string& out, std::string_view text) {
    // The backslash is doubled so that a text holding a backslash and the letter n doesn't come
    // back as a line feed.
    for (const char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
}

void writeSaveString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '"') out += "\\\"";
        else escapeSaveText(out, std::string_view(&c, 1));
    }
    out += '"';
}

// The value's own text is already the shortest round-trip decimal without an exponent.
void writeSaveFloat(std::string& out, float value) { script::writeFloatValue(out, value); }

// Each round writes the value that "at" points to, if there is one, then lets the innermost open
// list or map choose the next. Nesting costs an entry in "open" and not a call, so deep values
// don't use up the call stack. The entries point into the value's own arrays, which must stay
// unchanged until the return.
void writeSaveValue(std::string& out, const ScriptValue& value) {
    // One open list or map: its items, and for a map its values beside them.
    struct Open {
        const ScriptValue* keys;
        const ScriptValue* values;  // a map's
        std::uint32_t count;
        // Steps already taken; 64 bits wide because a map takes two steps per entry, and twice a
        // 32-bit count may not fit 32 bits.
        std::uint64_t next;
        bool map;
    };
    std::vector<Open> open;
    const ScriptValue* at = &value;
    while (true) {
        if (at != nullptr) {
            const ScriptValue& v = *at;
            at = nullptr;
            switch (v.kind) {
            case ValueKind::int_:
                appendInt(out, v.payload.i);
                break;
            case ValueKind::float_: {
                const std::size_t from = out.size();
                writeSaveFloat(out, v.payload.f);
                // A whole number such as 3 becomes 3.0, which keeps it apart from an int. The
                // search starts at this number's first character, as "out" already holds earlier
                // text, and inf and nan stay as they are.
                if (out.find_first_of(".ein", from) == std::string::npos) out += ".0";
                break;
            }
            case ValueKind::string:
                writeSaveString(out, v.payload.s);
                break;
            case ValueKind::bool_:
                out += v.payload.b ? "true" : "false";
                break;
            case ValueKind::object:
                out += '@';
                writeSaveString(out, v.payload.object != nullptr ? v.payload.object->name : std::string_view());
                break;
            case ValueKind::list:
                out += '[';
                open.push_back({v.payload.list.items, nullptr, v.payload.list.count, 0, false});
                break;
            case ValueKind::map: {
                out += '{';
                const script::ScriptMap* map = v.payload.map;
                // Keys without a value and values without a key are left out, and a null map is
                // written as an empty one.
                const std::uint32_t count = map != nullptr ? std::min(map->keyCount, map->valueCount) : 0;
                open.push_back({map != nullptr ? map->keys : nullptr, map != nullptr ? map->values : nullptr, count, 0, true});
                break;
            }
            default:
                out += "nil";
                break;
            }
        }
        if (open.empty()) return;
        Open& top = open.back();
        // A map entry takes two steps: its key (even), then ": " and its value (odd).
        const std::uint64_t steps = top.map ? std::uint64_t(top.count) * 2 : top.count;
        // For the map {1: 2} the count is 1 and there are 2 steps: step 0 writes the key 1, step 1
        // writes ": " and the value 2, and the third visit finds 2 >= 2 and closes the map.
        if (top.next >= steps) {
            out += top.map ? '}' : ']';
            open.pop_back();
            continue;
        }
        const std::uint64_t step = top.next++;
        if (top.map) {
            if (step % 2 == 0) {
                if (step > 0) out += ", ";
                at = &top.keys[step / 2];
            } else {
                out += ": ";
                at = &top.values[step / 2];
            }
        } else {
            if (step > 0) out += ", ";
            at = &top.keys[step];
        }
    }
}

Status writeSaveVars(std::string& out, const std::vector<SavedVar>& vars) {
    for (const SavedVar& var : vars) {
        HV_TRY(checkWord("variable", var.name));
        out += "var ";
        out += var.name;
        out += ' ';
        // The prefix tells the type, so a string needs no quotes and runs to the end of the line,
        // and a whole float needs no added ".0".
        const ScriptValue& v = var.value;
        switch (v.kind) {
        case ValueKind::int_:
            out += "i:";
            appendInt(out, v.payload.i);
            break;
        case ValueKind::float_:
            out += "f:";
            writeSaveFloat(out, v.payload.f);
            break;
        case ValueKind::string:
            out += "s:";
            escapeSaveText(out, v.payload.s);
            break;
        case ValueKind::bool_:
            out += v.payload.b ? "b:1" : "b:0";
            break;
        default:
            out += "v:";
            writeSaveValue(out, v);
            break;
        }
        out += '\n';
    }
    return {};
}

Status writeSaveText(const state::LevelSnapshot& snapshot, std::string_view saveName, std::string& out) {
    return withMemoryBoundary([&]() -> Status {
        out.clear();
        HV_TRY(checkLineText("current level", snapshot.current));
        HV_TRY(checkLineText("hero", snapshot.hero));
        HV_TRY(checkLineText("save name", saveName));
        out += "HVSAVE ";
        out += saveVersion(snapshot) == 2 ? '2' : '1';
        out += "\ncurrent ";
        out += snapshot.current;
        out += "\nhero ";
        out += snapshot.hero;
        out += "\nname ";
        out += saveName;
        out += '\n';
        // A class with a zero mask gets no line. The index links mask and id: a mask of 3 at index
        // 0 gives "imm 125 3".
        for (std::size_t i = 0; i < kImmunityClassIds.size(); ++i) {
            if (snapshot.immunities[i] == 0) continue;
            out += "imm ";
            appendInt(out, kImmunityClassIds[i]);
            out += ' ';
            appendInt(out, static_cast<unsigned>(snapshot.immunities[i]));
            out += '\n';
        }
        for (const state::SavedLevel& level : snapshot.levels) HV_TRY(writeLevel(out, level));
        return {};
    });
}

Result<std::optional<std::string>> writeSaveSlot(GameView& view, const std::optional<std::string>& savesFolder,
                                                 std::uint64_t slotIndex, std::string_view saveName,
                                                 const data::RgbaImage* thumbnail) {
    return withMemoryBoundary([&]() -> Result<std::optional<std::string>> {
        // snapshotLevel sets the selected hero from the current World, without which it fails.
        state::LevelSnapshot snapshot;
        if (Status snapped = snapshotLevel(view, snapshot); !snapped) {
            // Every refusal of a save carries its own warning.
            if (snapped.error() == Error::BadSave)
                logWarningf("save: a value nests lists and maps deeper than ", kSavedValueDepth);
            return snapped.error();
        }
        std::string text;
        HV_TRY(writeSaveText(snapshot, saveName, text));
        std::optional<std::string> path = saveSlotPath(savesFolder, slotIndex);
        // Without a slot path the call succeeds with an empty result, though the snapshot and the
        // text were made first and could have failed.
        if (!path) return path;
        HV_TRY(fs::createFolders(*savesFolder));
        HV_TRY(fs::writeFileAtomic(*path, text));
        HV_TRY_ASSIGN(const std::string thumbnailPath, slotThumbnailPath(*path));
        // The save is already in place here, so an error from the picture is returned although the
        // new save stays. Without a picture the old file goes, since it would show the save that
        // was just replaced.
        if (thumbnail != nullptr) {
            data::StringWriter png;
            HV_TRY(data::encodePng(png, *thumbnail));
            HV_TRY(fs::writeFileAtomic(thumbnailPath, png.bytes));
        } else {
            (void)fs::deleteFile(thumbnailPath);
        }
        return path;
    });
}

}  // namespace halvren::world
