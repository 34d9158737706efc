#pragma once

// Vardun's numbered texts and the edition language they show.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/result.h"
#include "data/level/inf_table.h"

namespace halvren::classic {

using NumberedTexts = std::unordered_map<std::int32_t, std::string_view>;

// Vardun's numbered texts with the file bytes they point into.
struct ClassicTextTable {
    std::unique_ptr<const std::string> bytes;
    NumberedTexts texts;
};

// `<number>=<text>` lines; the texts point into `bytes`.
Result<NumberedTexts> readNumberedTexts(std::string_view bytes);

// The leading decimal digits of text 950; 0 when there are none or they
// reach 256.
std::uint8_t editionLanguageOf(const NumberedTexts& texts);

// The program's current texts (null before any were read) and the edition
// language kept with them (0 at start).
const ClassicTextTable* currentClassicTexts();
std::uint8_t editionLanguage();
// The current table's text of the id, else the fallback.
std::string_view textById(std::int32_t id, std::string_view fallback);
// Replaces the current texts (freeing the previous table) and sets the
// edition language from them.
void installClassicTexts(ClassicTextTable table);
// The same with the language given, for a project, whose language the
// manifest names.
void installClassicTexts(ClassicTextTable table, std::uint8_t language);

// A project's examine and area examine texts, in Vardun's code page; empty
// until a project's entity table is built.
struct ExamineTexts {
    data::InfTable examine;
    data::InfTable areaExamine;
};
const ExamineTexts& projectExamineTexts();
void installProjectExamineTexts(ExamineTexts texts);

}  // namespace halvren::classic
