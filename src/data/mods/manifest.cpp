/*
 * Turns manifest text into records through one shared line loop that hands each key and trimmed
 * value to a parser's callback. The game parser stores views, so its text must outlive the result;
 * the package parser copies the texts and converts the rest to typed values. A repeated key
 * overwrites the earlier one, except that a package value which fails to convert leaves the field
 * as it was.
 */
#include "data/mods/manifest.h"

#include "base/line_reader.h"
#include "base/text.h"

namespace halvren::data {

namespace {

// Calls `take(key, value)` for each key line of the manifest, in order.
template <class Take>
void readManifestLines(std::string_view text, Take take) {
    text::LineReader reader(text);
    while (auto line = reader.nextLine()) {
        // A '#' marks a comment only as the line's first character; after a value it is part of
        // that value.
        if (line->empty() || line->front() == '#') continue;
        const auto pair = text::splitKeyValue(*line);
        if (!pair) continue;
        take(pair->first, text::trim(pair->second, "\t "));
    }
}

// At most `limit` bytes, never ending inside a UTF-8 character, so that a
// cut title is still text that can be drawn.
std::string cutAtCharacter(std::string_view value, std::size_t limit) {
    if (value.size() <= limit) return std::string(value);
    // value[end] is the first byte dropped. While it is a UTF-8 continuation byte (10xxxxxx), the
    // cut would split a character, so it moves back. With a limit of 64 and a two-byte character
    // at bytes 63 and 64, the result has 63 bytes. The early return above keeps this index in
    // range.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
    return std::string(value.substr(0, end));
}

std::optional<std::uint16_t> versionPart(std::string_view part) {
    if (part.empty()) return std::nullopt;
    auto value = text::parseU32(part);
    // Checked before the cast, which would otherwise wrap 65536 to 0.
    if (!value || *value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

// "2" gives 2.0 and "0.1.7" gives 0.1, as text after a second dot is ignored. "0." gives nothing,
// because its minor part is empty.
std::optional<EngineVersion> parseEngineVersion(std::string_view value) {
    std::size_t dot = value.find('.');
    auto major = versionPart(value.substr(0, dot));
    if (!major) return std::nullopt;
    if (dot == std::string_view::npos) return EngineVersion{*major, 0};
    std::string_view rest = value.substr(dot + 1);
    auto minor = versionPart(rest.substr(0, rest.find('.')));
    if (!minor) return std::nullopt;
    return EngineVersion{*major, *minor};
}

}  // namespace

GameManifest parseGameManifest(std::string_view text) {
    GameManifest manifest;
    readManifestLines(text, [&](std::string_view key, std::string_view value) {
        if (key == "format") manifest.format = value;
        else if (key == "engine") manifest.engine = value;
        else if (key == "id") manifest.id = value;
        else if (key == "title") manifest.title = value;
        else if (key == "base") manifest.base = value;
        else if (key == "language") manifest.language = value;
        else if (key == "game") manifest.game = value;
    });
    return manifest;
}

PackageManifest parsePackageManifest(std::string_view text) {
    PackageManifest manifest;
    readManifestLines(text, [&](std::string_view key, std::string_view value) {
        if (key == "format") {
            if (value == "hvs") manifest.format = PackageFormat::hvs;
            else if (value == "classic") manifest.format = PackageFormat::classic;
        } else if (key == "engine") {
            // A version that does not parse leaves the default 0.1, which counts as playable.
            if (auto version = parseEngineVersion(value)) manifest.engine = *version;
        } else if (key == "id") {
            manifest.id = cutAtCharacter(value, PackageManifest::idLimit);
        } else if (key == "title") {
            manifest.title = cutAtCharacter(value, PackageManifest::titleLimit);
        } else if (key == "base") {
            if (value == "en") manifest.base = BaseEdition::en;
            else if (value == "ru") manifest.base = BaseEdition::ru;
        }
    });
    return manifest;
}

bool isPlayableVersion(EngineVersion version) {
    // Older minors of the same major pass, while a different major fails whatever its minor.
    return version.major == engineVersion.major && version.minor <= engineVersion.minor;
}

}  // namespace halvren::data
