#include "classic/classic_id.h"

#include <cstdlib>
#include <string>

#include "base/text.h"

namespace halvren::classic {

namespace {

bool isIdentChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::optional<float> readFloat(std::string_view run) {
    if (run.empty()) return std::nullopt;
    const std::string copy(run);
    char* end = nullptr;
    const float value = std::strtof(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<float> scanClassicId(std::string_view text) {
    enum class Last { none, number, quoted };
    Last last = Last::none;
    float lastValue = 0;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i < n && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const std::size_t close = text.find("*/", i + 2);
            i = close == std::string_view::npos ? n : close + 2;
        } else if (c == '"') {
            const std::size_t close = text.find('"', i + 1);
            i = close == std::string_view::npos ? n : close + 1;
        } else if (isIdentChar(c)) {
            const std::size_t start = i;
            while (i < n && isIdentChar(text[i])) ++i;
            if (!text::equalsNoCase(text.substr(start, i - start), "nameID")) continue;
            std::size_t p = i;
            while (p < n && (text[p] == ' ' || text[p] == '\t')) ++p;
            if (p >= n || text[p] != '=' || (p + 1 < n && text[p + 1] == '=')) continue;
            ++p;
            while (p < n && (text[p] == ' ' || text[p] == '\t')) ++p;
            if (p < n && text[p] == '"') {
                const std::size_t close = text.find('"', p + 1);
                last = Last::quoted;
                i = close == std::string_view::npos ? n : close + 1;
                continue;
            }
            const std::size_t runStart = p;
            if (p < n && text[p] == '-') ++p;
            while (p < n && ((text[p] >= '0' && text[p] <= '9') || text[p] == '.')) ++p;
            if (const auto value = readFloat(text.substr(runStart, p - runStart))) {
                last = Last::number;
                lastValue = *value;
            }
            i = p > i ? p : i;
        } else {
            ++i;
        }
    }
    if (last == Last::number) return lastValue;
    return std::nullopt;
}

std::optional<std::size_t> findIncludeDirective(std::string_view text, std::size_t start) {
    constexpr std::string_view kDirective = "#include ";
    for (std::size_t i = start; i + kDirective.size() <= text.size(); ++i) {
        if (text::equalsNoCase(text.substr(i, kDirective.size()), kDirective)) return i;
    }
    return std::nullopt;
}

std::optional<float> classicIdOfClass(const ClassTextLookup& lookup, std::string_view text, int depth) {
    if (const auto own = scanClassicId(text)) return own;
    if (depth <= 0) return std::nullopt;
    std::size_t from = 0;
    while (const auto at = findIncludeDirective(text, from)) {
        const std::size_t nameStart = *at + 9;
        std::size_t nameEnd = nameStart;
        while (nameEnd < text.size() && text[nameEnd] != ' ' && text[nameEnd] != '\t' && text[nameEnd] != '\n' &&
               text[nameEnd] != '\r') {
            ++nameEnd;
        }
        from = nameEnd;
        const std::string entryName = text::cat("classes\\", text.substr(nameStart, nameEnd - nameStart));
        if (const auto included = lookup(entryName)) {
            if (const auto id = classicIdOfClass(lookup, *included, depth - 1)) return id;
        }
    }
    return std::nullopt;
}

}  // namespace halvren::classic
