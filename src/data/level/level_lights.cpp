/*
 * Parses a level's light list and its background settings, with opposite answers to bad input.
 * parseLightsFile is strict: a count, that many light lines, then four keyed lines in a fixed
 * order, and the first mismatch ends it with an error. parseBackgroundConfig has no error result:
 * it walks the text with forEachConfigLine, passes over what does not parse, and walks it again
 * when the first pass finds a camera.
 */
#include "data/level/level_lights.h"

#include "base/text.h"
#include "data/level/level_text.h"

namespace halvren::data {

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The value of `key` in a light line: from right after the key up to the
// letters of the next "name:" on the line, so the keys may come in any order.
std::optional<std::string_view> lightValue(std::string_view line, std::string_view key) {
    std::size_t at = line.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t start = at + key.size();
    // For "pos:" in "pos:1,2,3 color:9,9,9" the next colon is the one after color; stepping back
    // over its letters leaves "1,2,3 ". The blank at the end stays, and the number parsers drop
    // it.
    std::size_t colon = line.find(':', start);
    if (colon == std::string_view::npos) return line.substr(start);
    std::size_t end = colon;
    while (end > start && isAsciiLetter(line[end - 1])) --end;
    return line.substr(start, end - start);
}

// Takes one number with blanks or commas around it: " 50," gives 50, while "50 60" fails on the
// second number.
Result<float> parseRange(std::string_view value) {
    std::size_t begin = value.find_first_not_of(" ,");
    if (begin == std::string_view::npos) return Error::BadSyntax;
    std::size_t end = value.find_first_of(" ,", begin);
    if (end == std::string_view::npos) end = value.size();
    HV_TRY_ASSIGN(float range, parseLevelFloat(text::trim(value.substr(begin, end - begin), " \t")));
    if (value.find_first_not_of(" ,", end) != std::string_view::npos) return Error::BadSyntax;
    return range;
}

Result<OmniLight> parseLightLine(std::string_view line) {
    auto pos = lightValue(line, "pos:");
    auto color = lightValue(line, "color:");
    auto range = lightValue(line, "range:");
    if (!pos || !color || !range) return Error::BadSyntax;
    OmniLight light;
    // Comma and blank both separate here, so "1 2 3" and "1, 2, 3" read alike. The colours read by
    // readKeyedColour need commas.
    HV_TRY_ASSIGN(light.pos, parseVec3(*pos, ", "));
    HV_TRY_ASSIGN(light.color, parseVec3(*color, ", "));
    HV_TRY_ASSIGN(light.range, parseRange(*range));
    return light;
}

Result<std::array<float, 3>> readKeyedColour(LineReader& reader, std::string_view key) {
    HV_TRY_ASSIGN(std::string_view rest, readKeyedText(reader, key));
    return parseVec3(rest, ",");
}

}  // namespace

Result<LevelLighting> parseLightsFile(std::string_view text) {
    LineReader reader(text);
    HV_TRY_ASSIGN(std::uint32_t count, readKeyedCount(reader, "omniNo="));
    LevelLighting lighting;
    lighting.lights.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto line = reader.nextNonEmptyLine();
        if (!line) return Error::BadSyntax;
        HV_TRY_ASSIGN(OmniLight light, parseLightLine(*line));
        lighting.lights.push_back(light);
    }
    // The light count must be exact: if it is too low, a leftover light line lands here and fails
    // the key check.
    HV_TRY_ASSIGN(lighting.ambient, readKeyedColour(reader, "ambient="));
    HV_TRY_ASSIGN(lighting.directionalColor, readKeyedColour(reader, "directionalColor="));
    HV_TRY_ASSIGN(lighting.shadowLight, readKeyedColour(reader, "shadowLight="));
    HV_TRY_ASSIGN(lighting.shadowIntensity, readKeyedFloat(reader, "shadowIntensity="));
    return lighting;
}

namespace {

struct ConfigLine {
    std::string_view key;
    float value = 0.0f;
};

// The key and the parsed second word of a line, or none when it has no usable value.
std::optional<ConfigLine> configLine(std::string_view line) {
    // The carriage return is among the separators so that it does not stick to the number in a CR
    // LF file. Words after the second are ignored.
    std::vector<std::string_view> words = splitAtRuns(line, " \t\r");
    if (words.size() < 2) return std::nullopt;
    auto value = parseLevelFloat(words[1]);
    if (!value) return std::nullopt;
    return ConfigLine{words[0], *value};
}

template <class Visit>
void forEachConfigLine(std::string_view text, Visit visit) {
    std::size_t start = 0;
    // start may equal the size, for an empty text or after a final newline; the empty line seen
    // then has no words and is passed over. The last line moves start to size + 1, which ends the
    // loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (auto line = configLine(text.substr(start, end - start))) {
            if (!visit(*line)) return;
        }
        start = end + 1;
    }
}

}  // namespace

BackgroundConfig parseBackgroundConfig(std::string_view text) {
    BackgroundConfig config;
    config.gscale = 200.0f;
    config.g0 = 57088.0f;
    config.g1 = 27904.0f;
    bool camera = false;
    // This pass decides the kind. A "tl" line with a readable number means a camera and stops the
    // walk; a bare "tl" does not get here, as configLine drops it. A repeated key keeps its last
    // value.
    forEachConfigLine(text, [&](const ConfigLine& line) {
        if (line.key == "tl") {
            camera = true;
            return false;
        }
        if (line.key == "gscale") config.gscale = line.value;
        else if (line.key == "g0") config.g0 = line.value;
        else if (line.key == "g1") config.g1 = line.value;
        return true;
    });
    if (!camera) {
        config.hasDepthScale = true;
        return config;
    }
    // A camera starts from a fresh config, so depth-scale numbers read so far are dropped. The
    // walk starts over because camera keys may stand before the "tl" line.
    BackgroundConfig cam;
    cam.tl = -1.0f;
    forEachConfigLine(text, [&](const ConfigLine& line) {
        if (line.key == "vx") cam.vx = line.value;
        else if (line.key == "vy") cam.vy = line.value;
        else if (line.key == "vz") cam.vz = line.value;
        else if (line.key == "tx") cam.tx = line.value;
        else if (line.key == "ty") cam.ty = line.value;
        else if (line.key == "tz") cam.tz = line.value;
        else if (line.key == "tl") cam.tl = line.value;
        return true;
    });
    // With "tl 0" or a negative value the result has neither hasCamera nor hasDepthScale set.
    cam.hasCamera = cam.tl > 0.0f;
    return cam;
}

}  // namespace halvren::data
