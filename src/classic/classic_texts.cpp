/*
 * Parses numbered text lines and keeps one program-wide set of them, with its language and a
 * project's examine texts. readNumberedTexts yields views into the caller's bytes, so a table must
 * own those bytes before it is installed; textById then answers from the installed table. A
 * program state reset empties all of it.
 */
#include "classic/classic_texts.h"

#include "base/program_state.h"

#include <new>

#include "base/line_reader.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "data/decimal.h"

namespace halvren::classic {

namespace {

struct CurrentTexts {
    std::optional<ClassicTextTable> table;
    std::uint8_t language = 0;
    ExamineTexts examine;
};

CurrentTexts& currentTexts() {
    static CurrentTexts state;
    return state;
}

const bool textsReset = registerProgramStateReset([] { currentTexts() = CurrentTexts{}; });

}  // namespace

Result<NumberedTexts> readNumberedTexts(std::string_view bytes) {
    // A text file parse is a boundary.
    return withMemoryBoundary([&]() -> Result<NumberedTexts> {
        NumberedTexts texts;
        text::LineReader reader(bytes);
        while (!reader.atEnd()) {
            const std::string_view line = *reader.nextLine();
            if (line.empty() || text::startsWith(line, "//")) continue;
            const auto kv = text::splitKeyValue(line);
            if (!kv) continue;
            const auto number = data::parseDecimalI32(kv->first);
            if (!number) continue;
            // A number given twice keeps its last text.
            texts[*number] = kv->second;
        }
        return texts;
    });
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
        // Tested after each digit, so value cannot overflow: "255x" gives 255, while "256" gives
        // 0.
        if (value >= 256) return 0;
    }
    return digits == 0 ? 0 : static_cast<std::uint8_t>(value);
}

const ClassicTextTable* currentClassicTexts() {
    const CurrentTexts& state = currentTexts();
    return state.table ? &*state.table : nullptr;
}

std::uint8_t editionLanguage() { return currentTexts().language; }

std::string_view textById(std::int32_t id, std::string_view fallback) {
    const ClassicTextTable* table = currentClassicTexts();
    if (table == nullptr) return fallback;
    const auto found = table->texts.find(id);
    // An entry whose text is empty is still found, so the fallback is not used for it.
    return found != table->texts.end() ? found->second : fallback;
}

void installClassicTexts(ClassicTextTable table) {
    CurrentTexts& state = currentTexts();
    // The language has to be read before the move below takes the map away.
    state.language = editionLanguageOf(table.texts);
    // The string sits behind a unique_ptr, so moving the table leaves its characters, and the
    // views into them, in place.
    state.table = std::move(table);
}

void installClassicTexts(ClassicTextTable table, std::uint8_t language) {
    CurrentTexts& state = currentTexts();
    state.language = language;
    state.table = std::move(table);
}

const ExamineTexts& projectExamineTexts() { return currentTexts().examine; }

void installProjectExamineTexts(ExamineTexts texts) { currentTexts().examine = std::move(texts); }

}  // namespace halvren::classic
