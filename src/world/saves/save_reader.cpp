/*
 * Turns the text of a save into a level snapshot and starts the game from it. readSaveText splits
 * the text into lines and feeds them to a SaveReader, which gathers one object's variables, skills
 * and components as pending parts and attaches them when the next "obj" or "end" line arrives. An
 * "end" line moves the gathered level into the snapshot. Names and values are copied into the
 * snapshot's arena, so they outlive the text they were read from. loadGame reads the whole
 * snapshot first, and only then does replaceRunningGame close the current game and enter the saved
 * level.
 */
#include "world/saves/save_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <memory>
#include <type_traits>
#include <new>
#include <utility>
#include <vector>

#include "base/fs.h"
#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "data/archive/safe_path.h"
#include "rules/rows/game_rows.h"
#include "world/levels/level_snapshots.h"
#include "world/saves/save_slots.h"
#include "world/saves/save_writer.h"

namespace halvren::world {

using script::Arena;
using script::ScriptValue;
using state::ObjectKind;

namespace {

// The classic ids of the immunity masks, in the snapshot's order.
constexpr std::array<std::int32_t, state::kImmunityClasses> kImmunityIds = {
    125, 105, 107, 124, 101, 113, 114, 131, 122, 118, 128, 108, 138, 120, 100, 115, 116, 129,
    135, 137, 119, 139, 130, 121, 132, 106, 126, 136, 117, 109, 123, 110, 102, 133, 127};

// The position of a word is the number of its ObjectKind, since parseObjectKindName casts the
// index; the order must follow the enum.
constexpr std::string_view kKindWords[] = {"level", "animation", "active_animation", "area",  "item",
                                           "actor", "weapon",    "ambient",          "other"};

bool isBlank(char c) { return c == ' '; }

std::size_t skipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && isBlank(text[at])) ++at;
    return at;
}

// The words of a line's rest, separated by one or more blanks.
class Words {
public:
    // Keeps a view only, so the line must outlive the reader and the words taken from it.
    explicit Words(std::string_view text) : text_(text) {}
    // The next word; empty when none is left.
    std::string_view next() {
        at_ = skipBlanks(text_, at_);
        const std::size_t start = at_;
        while (at_ < text_.size() && !isBlank(text_[at_])) ++at_;
        return text_.substr(start, at_ - start);
    }
    // What follows the blanks after the last word taken.
    std::string_view remainder() const { return text_.substr(std::min(skipBlanks(text_, at_), text_.size())); }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

template <class T>
Result<T> parseSmallUnsigned(std::string_view word) {
    // Parsing at 32 bits first lets the range be checked before narrowing: for a std::uint8_t, 255
    // passes and 256 is an Overflow.
    HV_TRY_ASSIGN(std::uint32_t value, text::parseU32(word));
    if (value > std::numeric_limits<T>::max()) return Error::Overflow;
    return static_cast<T>(value);
}

// A missing word counts as "0".
template <class T>
Result<T> numericField(std::string_view word) {
    if (word.empty()) return T{0};
    if constexpr (std::is_same_v<T, std::int32_t>) return text::parseI32(word);
    else return parseSmallUnsigned<T>(word);
}

Result<float> parseSaveFloat(std::string_view text) {
    // The common case without a copy; the house parser decides the rest.
    const bool plus = text.starts_with('+');
    // std::from_chars takes no leading plus, so it is cut off here. A second sign, as in "+-1",
    // must not slip through because of that, so such text goes to the other parser whole.
    const std::string_view digits = plus ? text.substr(1) : text;
    if (!digits.empty() && !(plus && (digits[0] == '-' || digits[0] == '+'))) {
        float value = 0.0f;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // Only a match of the whole text counts; "1.5x" stops early and falls through to the
        // parser below.
        if (error == std::errc() && end == digits.data() + digits.size()) return value;
    }
    return text::parseF32(text);
}

bool isWordEnd(char c) { return c == ' ' || c == ',' || c == ':' || c == ']' || c == '}'; }

Result<ScriptValue> bareWord(std::string_view word) {
    if (word == "nil") return ScriptValue::nil();
    if (word == "true") return ScriptValue::ofBool(true);
    if (word == "false") return ScriptValue::ofBool(false);
    if (word.empty()) return Error::BadSave;
    // Integers are tried before floats, so "3" stays an integer while "3.0" becomes a float.
    if (auto i = text::parseI32(word)) return ScriptValue::ofInt(*i);
    if (auto f = parseSaveFloat(word)) return ScriptValue::ofFloat(*f);
    return Error::BadSave;
}

// A list or map being read: its items so far, a map's key waiting for its value.
struct OpenContainer {
    // False for a list, which leaves keys empty and keyRead unset.
    bool map = false;
    // Set between a map's key and its value; while set, keys is one longer than items, otherwise
    // the two are equally long.
    bool keyRead = false;
    std::vector<ScriptValue> keys;
    std::vector<ScriptValue> items;
};

const ScriptValue* copyValues(Arena& arena, const std::vector<ScriptValue>& values) {
    if (values.empty()) return nullptr;
    // The arena gives raw memory, so the values are constructed in it rather than assigned.
    auto* out = static_cast<ScriptValue*>(arena.allocate(sizeof(ScriptValue) * values.size(), alignof(ScriptValue)));
    std::uninitialized_copy(values.begin(), values.end(), out);
    return out;
}

ScriptValue closeContainer(Arena& arena, const OpenContainer& open) {
    // One count serves both arrays of a map, because a map can only be closed after a value, when
    // each key has its item.
    const auto count = static_cast<std::uint32_t>(open.items.size());
    if (!open.map) return ScriptValue::ofList(copyValues(arena, open.items), count);
    auto* map = arena.make<script::ScriptMap>(copyValues(arena, open.keys), count, copyValues(arena, open.items), count);
    return ScriptValue::ofMap(map);
}

// One value that is not a list or map.
Result<ParsedSaveValue> scalarValue(Arena& arena, std::string_view text, std::size_t at) {
    // The caller must have checked that `at` lies inside the text.
    if (text[at] == '"') {
        HV_TRY_ASSIGN(ParsedSaveText quoted, parseQuotedSaveString(arena, text, at));
        return ParsedSaveValue{ScriptValue::ofString(quoted.text), quoted.end};
    }
    if (text[at] == '@') {
        // The quote must follow the "@" directly. The reference made below carries only the quoted
        // name and a null pointer; no object is looked up here.
        if (at + 1 >= text.size() || text[at + 1] != '"') return Error::BadSave;
        HV_TRY_ASSIGN(ParsedSaveText quoted, parseQuotedSaveString(arena, text, at + 1));
        auto* header = arena.make<script::ReferenceHeader>(quoted.text, std::string_view(), nullptr);
        return ParsedSaveValue{ScriptValue::ofObject(header), quoted.end};
    }
    std::size_t end = at;
    while (end < text.size() && !isWordEnd(text[end])) ++end;
    // An empty word is refused by bareWord, which is how "[1,]" fails: the value expected after
    // the comma starts at the bracket.
    HV_TRY_ASSIGN(ScriptValue value, bareWord(text.substr(at, end - at)));
    return ParsedSaveValue{value, end};
}

// The first level whose name matches without regard to case. The pointer goes into the snapshot's
// vector, so it holds only while that vector is left alone.
const state::SavedLevel* levelNamed(const state::LevelSnapshot& snapshot, std::string_view name) {
    for (const state::SavedLevel& level : snapshot.levels)
        if (level.name.size() == name.size() && text::equalsNoCase(level.name, name)) return &level;
    return nullptr;
}

// The reader's state between lines.
struct SaveReader {
    state::LevelSnapshot snapshot;
    bool levelOpen = false;
    std::string_view levelName;
    std::vector<state::SavedObject> objects;
    std::vector<state::AreaWalkRule> walkRules;
    std::vector<state::SavedSubscription> subscriptions;
    // Parts of the last object in `objects`, not yet attached to it.
    PendingSaveParts pending;

    Arena& arena() { return *snapshot.arena; }
    std::string_view copy(std::string_view text) { return arena().copyText(text); }

    Status line(std::string_view keyword, std::string_view rest);
    Status object(std::string_view rest);
    Status variable(std::string_view rest);
};

// Handles one line by its keyword. An unknown keyword falls through to success, so such lines are
// skipped.
Status SaveReader::line(std::string_view keyword, std::string_view rest) {
    if (keyword == "current") {
        if (!data::isSafePathComponent(rest)) return Error::BadSave;
        snapshot.current = copy(rest);
    } else if (keyword == "imm") {
        Words words(rest);
        // Words that do not parse count as 0, and 0 is not in the table, so a bad id changes
        // nothing. "imm 105 3" finds 105 at index 1 and sets immunities[1] to 3.
        const std::int32_t id = text::parseI32(words.next()).valueOr(0);
        const std::uint16_t mask = parseSmallUnsigned<std::uint16_t>(words.next()).valueOr(0);
        const auto* found = std::find(kImmunityIds.begin(), kImmunityIds.end(), id);
        if (found != kImmunityIds.end()) snapshot.immunities[static_cast<std::size_t>(found - kImmunityIds.begin())] = mask;
    } else if (keyword == "hero") {
        snapshot.hero = copy(rest);
    } else if (keyword == "name") {
        snapshot.name = copy(rest);
    } else if (keyword == "world") {
        // A level must be ended before the next begins. Objects, rules and subscriptions read
        // outside a level are dropped by the clearing below.
        if (levelOpen || !data::isSafePathComponent(rest)) return Error::BadSave;
        levelOpen = true;
        levelName = copy(rest);
        objects.clear();
        walkRules.clear();
        subscriptions.clear();
    } else if (keyword == "walk") {
        Words words(rest);
        const std::string_view allowed = words.next();
        const std::string_view layer = words.next();
        state::AreaWalkRule rule;
        rule.allowed = parseSmallUnsigned<std::uint8_t>(allowed).valueOr(0) != 0 ? 1 : 0;
        rule.layer = text::parseI32(layer).valueOr(0);
        // The area takes the rest of the line and may hold blanks: "1 -2 north gate" gives allowed
        // 1, layer -2 and the area "north gate".
        rule.area = std::string(words.remainder());
        walkRules.push_back(std::move(rule));
    } else if (keyword == "sub") {
        const std::size_t first = rest.find(' ');
        if (first == std::string_view::npos) return Error::BadSave;
        const std::size_t second = rest.find(' ', first + 1);
        state::SavedSubscription sub;
        sub.listener = copy(rest.substr(0, first));
        // In "door on_open battle start" the blanks are at 4 and 12, so the handler is the 7
        // characters "on_open" and the event is "battle start". Without a second blank the handler
        // runs to the end and the event stays unset.
        sub.handler = copy(rest.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1));
        if (second != std::string_view::npos) sub.event = unescapeSaveText(arena(), rest.substr(second + 1));
        subscriptions.push_back(sub);
    } else if (keyword == "comp") {
        // Variables read so far belong to whatever came before this line: the object itself, or
        // the previous component. With "var a", "comp X", "var b", "comp Y", "var c", a goes to
        // the object, b to X here, and c to Y when the object is finished.
        if (objects.empty()) return Error::BadSave;
        std::vector<state::SavedVar>* target =
            pending.components.empty() ? &objects.back().vars : &pending.components.back().vars;
        if (target->empty()) *target = std::move(pending.vars);
        pending.vars.clear();
        pending.components.push_back(state::SavedComponent{copy(rest), {}});
    } else if (keyword == "obj") {
        return object(rest);
    } else if (keyword == "var") {
        return variable(rest);
    } else if (keyword == "anim") {
        const std::size_t blank = rest.find(' ');
        // An animation line without an object or without a flag is skipped, not refused.
        if (objects.empty() || blank == std::string_view::npos) return {};
        objects.back().anim_flag = rest.substr(0, blank) != "0" ? 1 : 0;
        objects.back().anim = copy(rest.substr(blank + 1));
    } else if (keyword == "idle") {
        if (!objects.empty()) objects.back().idle = copy(rest);
    } else if (keyword == "skill") {
        Words words(rest);
        state::SavedSkill skill;
        // Missing numbers become 0, but a word that is no number fails the whole load.
        HV_TRY_ASSIGN(skill.a, numericField<std::int32_t>(words.next()));
        HV_TRY_ASSIGN(skill.b, numericField<std::int32_t>(words.next()));
        HV_TRY_ASSIGN(skill.c, numericField<std::int32_t>(words.next()));
        pending.skills.push_back(skill);
    } else if (keyword == "end") {
        // The last object has no following "obj" line to finish it, so it must get its parts
        // before the objects are moved out.
        finishSavedObject(pending, objects);
        if (!levelOpen) return Error::BadSave;
        snapshot.levels.push_back(
            state::SavedLevel{levelName, std::move(objects), std::move(walkRules), std::move(subscriptions)});
        // A moved-from vector is not promised to be empty, so each is cleared before the next
        // level uses it.
        objects.clear();
        walkRules.clear();
        subscriptions.clear();
        levelOpen = false;
    }
    return {};
}

Status SaveReader::object(std::string_view rest) {
    // The pending parts belong to the previous object, so they are attached before a new one
    // becomes the last.
    finishSavedObject(pending, objects);
    Words words(rest);
    const std::string_view name = words.next();
    const std::string_view className = words.next();
    if (name.empty() || className.empty()) return Error::BadSave;
    state::SavedObject saved;
    saved.name = copy(name);
    if (className != kNoClassWord) saved.class_name = copy(className);
    saved.kind = parseObjectKindName(words.next()).value_or(ObjectKind::other);
    HV_TRY_ASSIGN(const std::uint8_t flags, numericField<std::uint8_t>(words.next()));
    HV_TRY_ASSIGN(const std::uint8_t floor, numericField<std::uint8_t>(words.next()));
    HV_TRY_ASSIGN(const std::uint8_t stance, numericField<std::uint8_t>(words.next()));
    HV_TRY_ASSIGN(saved.points, numericField<std::int32_t>(words.next()));
    if (stance > 9) return Error::BadSave;
    // The flags are packed from the lowest bit: 13 is 1 + 4 + 8, so the object is live, placed and
    // in the party, but neither disabled nor reserved.
    saved.live = flags & 1;
    saved.disabled = (flags >> 1) & 1;
    saved.placed = (flags >> 2) & 1;
    saved.in_party = (flags >> 3) & 1;
    saved.reserved = (flags >> 4) & 1;
    saved.floor = floor & 1;
    saved.stance = stance;
    objects.push_back(std::move(saved));
    return {};
}

Status SaveReader::variable(std::string_view rest) {
    const std::size_t blank = rest.find(' ');
    // After the name come a type letter, one separator and the value; a line too short for the
    // letter and separator is skipped. In "hp i 12" the blank is at 2, the letter at 3 and the
    // value starts at 5.
    if (blank == std::string_view::npos || rest.size() - blank - 1 < 2) return {};
    const char type = rest[blank + 1];
    const std::size_t at = blank + 3;
    const std::string_view value = rest.substr(std::min(at, rest.size()));
    state::SavedVar var;
    var.name = copy(rest.substr(0, blank));
    switch (type) {
    // Anything but exactly "0" is true, an empty value included.
    case 'b': var.value = ScriptValue::ofBool(value != "0"); break;
    case 'f': {
        HV_TRY_ASSIGN(const float f, parseSaveFloat(value));
        var.value = ScriptValue::ofFloat(f);
        break;
    }
    case 'i': {
        HV_TRY_ASSIGN(const std::int32_t i, text::parseI32(value));
        var.value = ScriptValue::ofInt(i);
        break;
    }
    case 'v': {
        if (at > rest.size()) return Error::BadSave;
        HV_TRY_ASSIGN(const ParsedSaveValue parsed, parseSaveValue(arena(), rest, at));
        // The value must use up the line; even a trailing blank fails the load.
        if (parsed.end != rest.size()) return Error::BadSave;
        var.value = parsed.value;
        break;
    }
    // Any other type letter is read as an escaped string.
    default: var.value = ScriptValue::ofString(unescapeSaveText(arena(), value)); break;
    }
    pending.vars.push_back(var);
    return {};
}

// The leader of the first campaign row, or empty when the rules have no campaigns.
std::string_view presetLeader() {
    const auto campaigns = rules::activeRules().view<rules::CampaignRow>();
    return campaigns.empty() ? std::string_view() : campaigns[0].leader;
}

}  // namespace

std::string_view unescapeSaveText(Arena& arena, std::string_view text) {
    if (text.find('\\') == std::string_view::npos) return arena.copyText(text);
    // Unescaping never lengthens the text, so its own size is enough room; the unused tail is
    // given back after the loop.
    char* out = static_cast<char*>(arena.allocate(text.size(), 1));
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            // An escaped character other than n or r stands for itself, which covers quotes and
            // backslashes. A backslash at the very end has nothing to escape and is kept.
            c = next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        }
        out[n++] = c;
    }
    arena.giveBack(out + n, text.size() - n);
    return {out, n};
}

Result<ParsedSaveText> parseQuotedSaveString(Arena& arena, std::string_view text, std::size_t at) {
    const std::size_t start = at + 1;
    // A backslash is skipped together with the character after it, so an escaped quote does not
    // end the string. That step can land past the end of the text, hence the >= in the check
    // below.
    std::size_t end = start;
    while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
    if (end >= text.size()) return Error::BadSave;
    return ParsedSaveText{unescapeSaveText(arena, text.substr(start, end - start)), end + 1};
}

Result<ParsedSaveValue> parseSaveValue(Arena& arena, std::string_view text, std::size_t at) {
    // The stack of open containers stands in for recursion. In "[1, {2: 3}]" the list opens and
    // takes 1, the map opens and takes 2 as key and 3 as item, "}" makes the map a value of the
    // list, and "]" leaves the stack empty, which ends the parse.
    std::vector<OpenContainer> open;
    for (;;) {
        // The start of a value.
        at = skipBlanks(text, at);
        if (at >= text.size()) return Error::BadSave;
        ScriptValue value;
        const char c = text[at];
        if (c == '[' || c == '{') {
            if (open.size() >= kSaveValueDepthLimit) return Error::BadSave;
            open.push_back(OpenContainer{c == '{', false, {}, {}});
            at = skipBlanks(text, at + 1);
            // An empty container is finished at once and handled like any other value below;
            // otherwise the loop goes back to read its first element.
            if (at < text.size() && text[at] == (c == '{' ? '}' : ']')) {
                value = closeContainer(arena, open.back());
                open.pop_back();
                ++at;
            } else {
                continue;
            }
        } else {
            HV_TRY_ASSIGN(const ParsedSaveValue scalar, scalarValue(arena, text, at));
            value = scalar.value;
            at = scalar.end;
        }
        // A finished value goes into the container around it, closing those it ends.
        for (;;) {
            // The end is just past the value, with blanks after it left unread for the caller to
            // judge.
            if (open.empty()) return ParsedSaveValue{value, at};
            OpenContainer& top = open.back();
            at = skipBlanks(text, at);
            if (at >= text.size()) return Error::BadSave;
            // In a map each finished value is first a key, which needs a colon after it, and then
            // an item.
            if (top.map && !top.keyRead) {
                if (text[at] != ':') return Error::BadSave;
                top.keys.push_back(value);
                top.keyRead = true;
                ++at;
                break;
            }
            top.items.push_back(value);
            top.keyRead = false;
            if (text[at] == ',') {
                ++at;
                break;
            }
            if (text[at] != (top.map ? '}' : ']')) return Error::BadSave;
            ++at;
            // The container must be closed before it is popped, since `top` refers into the stack.
            // The result then goes round again as a value of the container outside it.
            value = closeContainer(arena, top);
            open.pop_back();
        }
    }
}

std::optional<ObjectKind> parseObjectKindName(std::string_view word) {
    for (std::size_t i = 0; i < std::size(kKindWords); ++i)
        if (word == kKindWords[i]) return static_cast<ObjectKind>(i);
    return std::nullopt;
}

// Gives the pending variables to the last component, or to the object when it has none, then adds
// the skills and components. The pending parts end up empty in every case, ready for the next
// object.
void finishSavedObject(PendingSaveParts& pending, std::vector<state::SavedObject>& objects) {
    if (!objects.empty()) {
        state::SavedObject& last = objects.back();
        std::vector<state::SavedVar>& target =
            pending.components.empty() ? last.vars : pending.components.back().vars;
        if (target.empty()) target = std::move(pending.vars);
        if (last.skills.empty()) last.skills = std::move(pending.skills);
        if (!pending.components.empty()) {
            for (state::SavedComponent& component : pending.components) last.components.push_back(std::move(component));
        }
        last.vars.shrink_to_fit();
        last.skills.shrink_to_fit();
    }
    // The parts of objects that a "world" line discarded go with them.
    pending.vars.clear();
    pending.skills.clear();
    pending.components.clear();
}

Result<state::LevelSnapshot> readSaveText(std::string_view text, std::string_view presetHero) {
    return withMemoryBoundary([&]() -> Result<state::LevelSnapshot> {
        SaveReader reader;
        // Stands until a "hero" line replaces it.
        reader.snapshot.hero = reader.copy(presetHero);
        std::size_t at = 0;
        bool first = true;
        // With <= even an empty text yields one empty line, which then fails the header check.
        while (at <= text.size()) {
            const std::size_t feed = text.find('\n', at);
            const std::size_t end = feed == std::string_view::npos ? text.size() : feed;
            std::string_view line = text.substr(at, end - at);
            while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            at = end + 1;
            if (first) {
                if (line != "HVSAVE 1" && line != "HVSAVE 2") return Error::BadSave;
                first = false;
            } else if (!line.empty()) {
                const std::size_t blank = line.find(' ');
                const std::string_view keyword = line.substr(0, blank);
                // Only one blank is cut after the keyword, so further blanks stay part of the
                // rest.
                const std::string_view rest = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
                HV_TRY(reader.line(keyword, rest));
            }
            if (feed == std::string_view::npos) break;
        }
        // The current level must be among the levels read, because replaceRunningGame enters it by
        // name.
        if (reader.snapshot.levels.empty() || levelNamed(reader.snapshot, reader.snapshot.current) == nullptr)
            return Error::BadSave;
        HV_TRY(gatherCarriedItems(reader.snapshot));
        return std::move(reader.snapshot);
    });
}

Result<state::LevelSnapshot> readSaveFile(const std::string& path, std::string_view presetHero) {
    // The limit is the largest size allowed; the reader refuses one that reaches it.
    HV_TRY_ASSIGN(const std::string text, fs::readFile(path, kSaveFileLimit + 1));
    return readSaveText(text, presetHero);
}

void keepLoadedSnapshot(GameView& view, state::LevelSnapshot&& snapshot) {
    view.loaded.snapshot = std::move(snapshot);
    view.loaded.present = true;
}

Status replaceRunningGame(GameView& view, const std::string& datFolder, state::LevelSnapshot&& snapshot) {
    closeGameView(view);
    resetGameView(view);
    keepLoadedSnapshot(view, std::move(snapshot));
    // The level pointer below goes into the view's own snapshot, not the moved-from argument, so
    // it is still good when switchLevel uses it.
    const state::LevelSnapshot& kept = view.loaded.snapshot;
    for (std::size_t i = 0; i < kept.immunities.size(); ++i) view.row_cache.revealed_immunities[i] = kept.immunities[i];
    const state::SavedLevel* current = levelNamed(kept, kept.current);
    // The running game is already closed at this point; snapshots from readSaveText have passed
    // this same check before.
    if (current == nullptr) return Error::BadSave;
    LevelStartRequest request;
    request.requestedHero = std::string(kept.hero);
    request.startFlag = 1;
    HV_TRY(switchLevel(view, datFolder, kept.current, std::move(request), const_cast<state::SavedLevel*>(current)));
    return {};
}

Status loadGame(GameView& view, const std::string& datFolder, const std::optional<std::string>& savesFolder,
                std::uint64_t slotIndex) {
    const std::optional<std::string> path = saveSlotPath(savesFolder, slotIndex);
    // A slot without a path is no error: the call succeeds and the running game goes on.
    if (!path) return {};
    // Reading comes before anything is closed, so a save that fails to read leaves the running
    // game as it was.
    HV_TRY_ASSIGN(state::LevelSnapshot snapshot, readSaveFile(*path, presetLeader()));
    return replaceRunningGame(view, datFolder, std::move(snapshot));
}

void logLoadError(Error error) { logErrorf("load: ", errorName(error)); }
void logRetryError(Error error) { logErrorf("retry: ", errorName(error)); }

}  // namespace halvren::world
