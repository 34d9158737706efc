#include "classic/classic_texts.h"

#include <new>

#include "base/text.h"
#include "data/decimal.h"

namespace halvren::classic {

namespace {

struct CurrentTexts {
    std::optional<ClassicTextTable> table;
    std::uint8_t language = 0;
};

CurrentTexts& currentTexts() {
    static CurrentTexts state;
    return state;
}

}  // namespace

std::optional<std::pair<std::string_view, std::string_view>> splitKeyValue(std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return std::pair{text::trim(line.substr(0, eq), " \t"), line.substr(eq + 1)};
}

Result<NumberedTexts> readNumberedTexts(std::string_view bytes) {
    NumberedTexts texts;
    try {
        std::size_t pos = 0;
        while (pos < bytes.size()) {
            std::size_t lf = bytes.find('\n', pos);
            if (lf == std::string_view::npos) lf = bytes.size();
            const std::string_view line = text::trim(bytes.substr(pos, lf - pos), "\t\n\r ");
            pos = lf + 1;
            if (line.empty() || text::startsWith(line, "//")) continue;
            const auto kv = splitKeyValue(line);
            if (!kv) continue;
            const auto number = data::parseDecimalI32(kv->first);
            if (!number) continue;
            texts[*number] = kv->second;
        }
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    return texts;
}

std::uint8_t editionLanguageOf(const NumberedTexts& texts) {
    const auto it = texts.find(950);
    if (it == texts.end()) return 0;
    unsigned value = 0;
    std::size_t digits = 0;
    for (char c : it->second) {
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<unsigned>(c - '0');
        ++digits;
        if (value >= 256) return 0;
    }
    return digits == 0 ? 0 : static_cast<std::uint8_t>(value);
}

const ClassicTextTable* currentClassicTexts() {
    const CurrentTexts& state = currentTexts();
    return state.table ? &*state.table : nullptr;
}

std::uint8_t editionLanguage() { return currentTexts().language; }

void installClassicTexts(ClassicTextTable table) {
    CurrentTexts& state = currentTexts();
    state.language = editionLanguageOf(table.texts);
    state.table = std::move(table);
}

}  // namespace halvren::classic
