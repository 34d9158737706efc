/*
 * Reads an effect's blend and frame lines from its descriptor text, and forms the path under which
 * that descriptor lies.
 */
#include "data/level/effect_descriptor.h"

#include "base/fs.h"
#include "base/line_reader.h"
#include "base/text.h"

namespace halvren::data {

EffectDescriptor parseEffectDescriptor(std::string_view all) {
    EffectDescriptor descriptor;
    text::LineReader reader(all);
    while (auto next = reader.nextRawLine()) {
        std::string_view line = *next;
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Carriage returns are stripped first, so a blank line with a CRLF ending also stops the
        // reading.
        if (line.empty()) break;
        // A tag may stand anywhere in its line, and that line is then no frame.
        if (line.find("[alpha]") != std::string_view::npos || line.find("[ala]") != std::string_view::npos) {
            descriptor.blend = EffectBlend::alpha;
        } else if (line.find("[add]") != std::string_view::npos) {
            descriptor.blend = EffectBlend::additive;
        } else {
            descriptor.frames.emplace_back(line);
        }
    }
    return descriptor;
}

Result<std::string> effectDescriptorPath(std::string_view name) {
    // The name counts twice, so 121 characters is the longest that fits.
    std::string path = text::cat("effects/", name, "/", name, ".dsc");
    if (path.size() > 256) return fs::pathTooLong(path);
    return path;
}

}  // namespace halvren::data
