#pragma once

// The foundation traits: the built-in text compiled once into the tables of
// traits and methods that the engine calls scripts through.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "script/declarations.h"
#include "script/parser.h"
#include "script/symbols.h"

namespace halvren::script {

enum class CombineMode : std::uint8_t { all = 0, chain = 1, veto = 2, first = 3, handled = 4, sum = 5 };

// A combine word's mode; none for a word of another length or spelling.
std::optional<CombineMode> combineModeByWord(std::string_view word);

struct TraitMethod {
    std::string_view name;
    std::string_view parameterText;  // "attacker, weapon, amount"
    std::uint32_t commas = 0;        // of parameterText, counted once
    std::string_view when;
    std::string_view defaultText;
    StatementList defaultBody;  // empty for natives
    const ScriptFunction* function = nullptr;
    std::uint32_t bit = 0;
    bool hasBit = false;
    SymbolId symbol = 0;
    CombineMode combine = CombineMode::all;
    bool native = false;
    bool live = false;
};

struct TraitRecord {
    std::string_view name;
    std::string_view description;
    std::string_view hostKind;
    std::string_view supertrait;
    std::vector<TraitMethod> methods;
    TraitKind kind = TraitKind::trait;
};

// The bits of an object's method set.
inline constexpr std::size_t kMethodSetBits = 256;

struct FoundationTables {
    std::unique_ptr<Arena> arena;
    std::vector<TraitRecord> traits;
    std::vector<std::string_view> bitNames;
    std::vector<TraitMethod> fighterLiveMethods;
    std::vector<TraitMethod> gameLiveMethods;

    const TraitRecord* findTrait(std::string_view name) const;
    const TraitMethod* findMethod(std::string_view qualified) const;  // "Trait.Method"
};

// Compiles a foundation text (parsed as "engine.hvs" with the engine's
// syntax). Errors: a parse error (diagnostic filled), NotBuiltIn,
// BadCombine, TooManyNames, OutOfMemory.
Result<std::unique_ptr<FoundationTables>> compileFoundation(std::string_view text, ParseDiagnostic& diagnostic);

// The embedded texts: the traits, and the engine's types that the
// registered copy of the foundation file appends to them.
std::string_view foundationTraitsText();
std::string_view foundationTypesText();
// Both texts, as the registry parses them for "engine.hvs".
std::string_view registeredFoundationText();

// Compiles built-in texts; a fault in either stops the program, after
// "foundation/traits.hvs:<line>: <message>" for a parse fault, with
// "foundation/traits.hvs: <ErrorName>" (the types text names its own file).
std::unique_ptr<FoundationTables> compileBuiltInTexts(std::string_view traitsText, std::string_view typesText);

// Compiles the embedded foundation on the first call and checks the engine's
// types; a fault in either stops the program with its fatal message.
const FoundationTables& loadFoundation();
// Puts tables in the place of the embedded foundation, as a test of a
// foundation that lacks a method does before its first lookup.
void replaceFoundation(std::unique_ptr<FoundationTables> tables);
// "Trait.Method", both parts compared exactly; the trait's own methods only.
const TraitMethod* findTraitMethod(std::string_view name);
// Copies of the live methods of the first trait of that exact name.
std::vector<TraitMethod> gatherTraitMethods(std::string_view traitName);

}  // namespace halvren::script
