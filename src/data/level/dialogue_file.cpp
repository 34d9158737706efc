/*
 * Turns the text of a .dlg file into lines with a speaker, a camera pair and a voice file name,
 * and finds such a file among an archive's entry names. parseDialogue makes two passes: the first
 * cuts the text into entries, the second walks the finished lines to name their voices, carrying
 * the last known speaker code along. One entry is open at a time; a speaker line or a lone dash
 * ends it and begins the next.
 */
#include "data/level/dialogue_file.h"

#include <optional>

#include "base/text.h"
#include "data/level/speaker_codes.h"

namespace halvren::data {

namespace {

constexpr std::size_t nameBufferSize = 112;
constexpr std::size_t longestVoiceBase = 64;
constexpr std::size_t skipIndex = 7;

struct Entry {
    std::string who;
    std::string text;
    std::int32_t cam[2] = {0, 0};
    bool hasCam = false;
};

// The first two numbers count and the rest is ignored: "10, 20, 30" gives 10 and 20. A missing
// comma or a part that is no number gives none, and the entry's camera then stays as it was.
std::optional<std::pair<std::int32_t, std::int32_t>> parseCam(std::string_view rest) {
    rest = text::trim(rest, " \t");
    std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    std::string_view first = text::trim(rest.substr(0, comma), " ");
    std::string_view second = rest.substr(comma + 1);
    second = text::trim(second.substr(0, second.find(',')), " ");
    auto a = text::parseI32(first);
    auto b = text::parseI32(second);
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
}

// Voice names use lower case and underscores, so "Port-Meet.DLG" gives "port_meet".
std::string voiceBase(std::string_view askedName) {
    if (askedName.size() >= 4 && text::endsWithNoCase(askedName, ".dlg")) askedName.remove_suffix(4);
    std::string base = text::toLowerAscii(askedName);
    for (char& c : base) {
        if (c == '-') c = '_';
    }
    return base;
}

}  // namespace

Result<std::string> dialogFileName(std::string_view name) {
    if (name.size() + 4 > nameBufferSize) return Error::NoSpaceLeft;
    return text::cat(name, ".dlg");
}

bool dialogueHasSkipMark(std::string_view askedName, std::uint32_t editionLanguage) {
    return editionLanguage == skipMarkEditionLanguage && text::equalsNoCase(askedName, "port_meet_bt.dlg");
}

std::vector<DialogueLine> parseDialogue(std::string_view text, std::string_view askedName, bool skipMark) {
    std::vector<DialogueLine> lines;
    Entry entry;
    bool open = false;
    bool skipping = false;
    // Moves the strings out of the entry, so begin has to reset it before more text is gathered.
    auto close = [&] {
        DialogueLine line;
        line.who = std::move(entry.who);
        line.text = std::move(entry.text);
        line.cam[0] = entry.cam[0];
        line.cam[1] = entry.cam[1];
        line.hasCam = entry.hasCam;
        lines.push_back(std::move(line));
    };
    auto begin = [&](std::string who) {
        entry = Entry{};
        entry.who = std::move(who);
        open = true;
    };

    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(start, end - start);
        start = end + 1;
        std::string_view trimmed = text::trim(raw, " \t\r");

        // This test comes before the one for '#', which would drop the line as a comment. The
        // camera belongs to the entry already open, so it has to follow the speaker line or dash
        // that began it.
        if (raw.size() > 3 && text::startsWith(raw, "#CAM") && open && !skipping) {
            if (auto cam = parseCam(raw.substr(4))) {
                entry.cam[0] = cam->first;
                entry.cam[1] = cam->second;
                entry.hasCam = true;
            }
            continue;
        }
        if (trimmed.empty() || trimmed[0] == '#') continue;
        if (trimmed.size() >= 7 && text::startsWith(trimmed, "DIALOG ")) continue;
        // A speaker line starts in the first column and ends with a colon. An indented line that
        // ends with a colon is spoken text.
        if (!raw.empty() && raw[0] != ' ' && raw[0] != '\t' && trimmed.back() == ':') {
            if (open && !skipping) close();
            begin(std::string(trimmed.substr(0, trimmed.size() - 1)));
            skipping = false;
            continue;
        }
        if (trimmed == "-") {
            if (!open) continue;
            // Copied before close() moves it away, because the same speaker goes on after the
            // dash.
            std::string who = entry.who;
            if (!skipping) {
                close();
                // The entry was just pushed, so size() - 1 is its index. With the mark, the dash
                // that ends entry 7 starts a stretch that is dropped up to the next dash or
                // speaker line.
                skipping = skipMark && lines.size() - 1 == skipIndex;
            } else {
                skipping = false;
            }
            begin(std::move(who));
            continue;
        }
        if (open && !skipping) {
            if (!entry.text.empty()) entry.text.push_back(' ');
            entry.text.append(trimmed);
        }
    }
    if (open && !skipping) close();

    std::string base = voiceBase(askedName);
    std::string_view code = noSpeakerCode;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A speaker without a row keeps the code of the last one that had it, or noSpeakerCode at
        // the start.
        if (const SpeakerCode* row = findSpeakerCode(lines[i].who)) code = row->code;
        if (base.size() > longestVoiceBase) continue;
        // The dropped entry still uses up its number: with the mark, index 7 gets 07 and index 8
        // gets 09.
        std::size_t number = (skipMark && i > skipIndex) ? i + 1 : i;
        lines[i].voice = text::cat(base, "_", code, "_", number < 10 ? "0" : "", number, ".wav");
    }
    return lines;
}

Result<std::size_t> findDialogEntry(const std::vector<std::string_view>& entryNames, std::string_view askedName) {
    auto search = [&](std::string_view name) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < entryNames.size(); ++i) {
            if (text::equalsNoCase(entryNames[i], name)) return i;
        }
        return std::nullopt;
    };
    if (auto found = search(askedName)) return *found;
    auto withSuffix = dialogFileName(askedName);
    // A name over 108 characters leaves no room for the suffix; the bare name is then searched
    // again, which ends in NotFound.
    if (auto found = search(withSuffix ? std::string_view(*withSuffix) : askedName)) return *found;
    return Error::NotFound;
}

}  // namespace halvren::data
