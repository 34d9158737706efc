/*
 * Turns the --start value into the same options that opening a level's sprite.dat for play would
 * set, plus an optional start area. The text is split at the first colon into a kind and a rest,
 * and the kind decides how the rest gives a folder name. A test room without a battle asks the
 * loaded rules for one, so the start path has to be opened first. Options and area are written
 * after the last check, so a refused value leaves both unchanged.
 */
#include "app/start/start_target.h"

#include "app/start/start_messages.h"

#include "base/text.h"
#include "data/archive/safe_path.h"
#include "rules/project.h"

namespace halvren::app {

namespace {

struct SplitAt {
    std::string_view head;
    std::optional<std::string_view> tail;  // after the first "@"
};

// "cave@east" gives "cave" and "east"; "cave@" gives an empty tail and "cave" none, which lets
// callers tell the two apart. Both views point into `text`.
SplitAt splitAtSign(std::string_view text) {
    std::size_t at = text.find('@');
    if (at == std::string_view::npos) return {text, std::nullopt};
    return {text.substr(0, at), text.substr(at + 1)};
}

void writeSpriteDatPath(config::CommandLineOptions& options, std::string_view name) {
    options.archive = text::cat(name, "/sprite.dat");
    options.level = true;
    options.heroes = true;
    options.play = true;
}

}  // namespace

Status parseStartTarget(config::CommandLineOptions& options, std::optional<std::string>& startArea) {
    if (options.start.empty()) return {};
    const std::string_view value = options.start;
    auto syntaxError = [&]() -> Status {
        reportStartSyntax(value);
        return Error::Usage;
    };
    std::size_t colon = value.find(':');
    // Refuses a value without a colon and one that ends at it, such as "battle:", so `rest` is not
    // empty below.
    if (colon == std::string_view::npos || colon + 1 == value.size()) return syntaxError();
    std::string_view kind = value.substr(0, colon);
    std::string_view rest = value.substr(colon + 1);

    std::string name;
    std::optional<std::string> area;
    if (kind == "location") {
        SplitAt split = splitAtSign(rest);
        // An area is optional, but an "@" with nothing after it is an error here; a test room
        // takes it as no battle named.
        if (split.head.empty() || (split.tail && split.tail->empty())) return syntaxError();
        name = std::string(split.head);
        if (split.tail) area = std::string(*split.tail);
    } else if (kind == "battle") {
        name = std::string(rest);
    } else if (kind == "test-room") {
        SplitAt split = splitAtSign(rest);
        if (split.tail && !split.tail->empty()) {
            name = std::string(*split.tail);
        } else {
            std::optional<std::string> battle = rules::firstBattleBlockName();
            if (!battle) {
                reportStartTargetMissing(value);
                return Error::Usage;
            }
            name = std::move(*battle);
        }
    } else {
        return syntaxError();
    }
    // The name becomes a folder under `dat`.
    if (!data::isSafePathComponent(name)) return syntaxError();
    writeSpriteDatPath(options, name);
    if (area) startArea = std::move(area);
    return {};
}

}  // namespace halvren::app
