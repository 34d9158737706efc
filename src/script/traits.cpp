/*
 * Compiles the foundation's trait text into lookup tables and answers name lookups from them.
 * Compilation parses the text, copies the declarations into records, numbers the method-set names,
 * then fills in symbols, bits and the live lists, each pass relying on the one before. One global
 * table set serves the lookups: loadFoundation builds it on first use, and replaceFoundation swaps
 * it, which ends the life of pointers taken from the old one. Faults in built-in text end the
 * process, while compileFoundation hands them back as errors.
 */
#include "script/traits.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "base/embedded.h"
#include "base/memory_boundary.h"
#include "base/log.h"
#include "script/script_file.h"

namespace halvren {
// The log's whole-line writer, for lines that carry no level prefix.
void writeLogLine(std::string_view prefix, std::string_view message);
}  // namespace halvren

namespace halvren::script {

// The length picks the case, so a word is compared with at most two candidates. Spelling is exact:
// "Sum" gives no mode, which compile reports as BadCombine.
std::optional<CombineMode> combineModeByWord(std::string_view word) {
    switch (word.size()) {
        case 3:
            if (word == "all") return CombineMode::all;
            if (word == "sum") return CombineMode::sum;
            break;
        case 4:
            if (word == "veto") return CombineMode::veto;
            break;
        case 5:
            if (word == "chain") return CombineMode::chain;
            if (word == "first") return CombineMode::first;
            break;
        case 7:
            if (word == "handled") return CombineMode::handled;
            break;
        default: break;
    }
    return std::nullopt;
}

// A linear scan, so with duplicate names the earliest trait wins. The pointer aims into the traits
// vector and lasts only while that vector is neither changed nor destroyed.
const TraitRecord* FoundationTables::findTrait(std::string_view name) const {
    for (const TraitRecord& trait : traits)
        if (trait.name == name) return &trait;
    return nullptr;
}

const TraitMethod* FoundationTables::findMethod(std::string_view qualified) const {
    // The split is at the first dot: "A.B.C" looks in trait "A" for a method named "B.C". A name
    // without a dot finds nothing.
    std::size_t dot = qualified.find('.');
    if (dot == std::string_view::npos) return nullptr;
    const TraitRecord* trait = findTrait(qualified.substr(0, dot));
    if (trait == nullptr) return nullptr;
    std::string_view method = qualified.substr(dot + 1);
    for (const TraitMethod& m : trait->methods)
        if (m.name == method) return &m;
    return nullptr;
}

namespace {

// Allocations in here may throw, so call it through compileFoundation, which puts the memory
// boundary around it.
Result<std::unique_ptr<FoundationTables>> compile(std::string_view text, ParseDiagnostic& diagnostic) {
    auto tables = std::make_unique<FoundationTables>();
    // The tables own the parse arena because the records keep pointers to parsed functions. An
    // early error return frees both together.
    tables->arena = std::make_unique<Arena>();
    Arena& arena = *tables->arena;
    HV_TRY_ASSIGN(ScriptFile file, parseScriptFile(arena, text, "engine.hvs", diagnostic, true));

    for (ScriptModule* module : file.modules) {
        for (TraitDecl* decl : module->traits) {
            if (decl->engine == nullptr) return Error::NotBuiltIn;
            TraitRecord record;
            record.name = decl->name;
            record.description = decl->engine->description;
            record.hostKind = decl->engine->hostKind;
            // Only the first listed supertrait is recorded; a trait without one keeps an empty
            // view.
            record.supertrait = decl->supertraits.empty() ? std::string_view() : decl->supertraits[0];
            record.kind = decl->engine->kind;
            for (const TraitMethodDecl& m : decl->methods) {
                if (m.texts == nullptr) return Error::NotBuiltIn;
                TraitMethod method;
                method.function = m.function;
                method.name = m.function->name;
                std::string params;
                for (const ScriptParam& p : m.function->params) {
                    if (!params.empty()) params += ", ";
                    params += p.name;
                }
                // The joined string dies with this loop turn, so the view must refer to an arena
                // copy.
                method.parameterText = arena.copyText(params);
                // Three parameters "a, b, c" give 2 commas; none and one both give 0, so the count
                // alone can't tell those two apart.
                method.commas = 0;
                for (char c : params)
                    if (c == ',') ++method.commas;
                method.when = m.texts->when.text;
                method.defaultText = m.texts->defaultText.text;
                method.defaultBody = m.function->body;
                auto mode = combineModeByWord(m.texts->combine);
                if (!mode) return Error::BadCombine;
                method.combine = *mode;
                method.native = m.isNative != 0;
                method.live = m.texts->live != 0;
                record.methods.push_back(method);
            }
            tables->traits.push_back(std::move(record));
        }
    }

    // A name's position in bitNames is its bit number. Methods of the same name in different
    // traits therefore share one bit, and the scan keeps a repeat from using up another.
    auto addBit = [&](std::string_view name) {
        for (std::string_view existing : tables->bitNames)
            if (existing == name) return;
        tables->bitNames.push_back(name);
    };
    // Numbering follows the text: a mark trait M followed by a trait with scripted methods x and y
    // gives M bit 0, x bit 1 and y bit 2. Reordering the declarations renumbers them.
    for (const TraitRecord& trait : tables->traits) {
        if (trait.kind == TraitKind::mark) addBit(trait.name);
        for (const TraitMethod& method : trait.methods)
            if (!method.native) addBit(method.name);
    }
    // Exactly 256 distinct names fit, as bits 0 to 255; one more is an error.
    if (tables->bitNames.size() > kMethodSetBits) return Error::TooManyNames;

    for (TraitRecord& trait : tables->traits) {
        for (TraitMethod& method : trait.methods) {
            // Native methods get a symbol too, so this comes before the skip. They keep bit 0 with
            // hasBit false, so hasBit has to be checked before bit is used.
            HV_TRY_ASSIGN(method.symbol, internName(method.name));
            if (method.native) continue;
            for (std::size_t i = 0; i < tables->bitNames.size(); ++i) {
                if (tables->bitNames[i] == method.name) {
                    method.bit = static_cast<std::uint32_t>(i);
                    method.hasBit = true;
                    break;
                }
            }
        }
    }
    // The lists hold copies, so they are filled only after symbols and bits are set; copied
    // earlier, they would keep zeros. A missing trait leaves its list empty.
    for (const char* name : {"Fighter", "Game"}) {
        const TraitRecord* trait = tables->findTrait(name);
        if (trait == nullptr) continue;
        auto& list = name[0] == 'F' ? tables->fighterLiveMethods : tables->gameLiveMethods;
        for (const TraitMethod& method : trait->methods)
            if (method.live) list.push_back(method);
    }
    return tables;
}

// An asset that isn't found reads as empty text.
std::string_view embedded(std::string_view path) {
    auto asset = findEmbeddedAsset(path);
    return asset ? *asset : std::string_view();
}

// Never returns, which is why compileBuiltInTexts can use its results after the error branches.
[[noreturn]] void stopProgram(std::string_view file, Error error) {
    writeLogLine("", text::cat(file, ": ", errorName(error)));
    std::exit(1);
}

// Owns the current tables; null until the first load or replacement.
const FoundationTables* gTables = nullptr;

}  // namespace

Result<std::unique_ptr<FoundationTables>> compileFoundation(std::string_view text, ParseDiagnostic& diagnostic) {
    return withMemoryBoundary([&] { return compile(text, diagnostic); });
}

std::string_view foundationTraitsText() { return embedded("foundation/traits.hvs"); }
std::string_view foundationTypesText() { return embedded("foundation/types.hvs"); }

std::string_view registeredFoundationText() {
    // Built once and never destroyed, so the returned view stays valid even during exit. The
    // traits come first, so their line numbers are the same in the joined text.
    static const std::string* text = new std::string(std::string(foundationTraitsText()) + std::string(foundationTypesText()));
    return *text;
}

std::unique_ptr<FoundationTables> compileBuiltInTexts(std::string_view traitsText, std::string_view typesText) {
    ParseDiagnostic diagnostic;
    auto tables = compileFoundation(traitsText, diagnostic);
    if (!tables) {
        Error e = tables.error();
        // These four errors don't come with a position in the text, so the line and message are
        // printed only for parse faults.
        if (e != Error::OutOfMemory && e != Error::NotBuiltIn && e != Error::BadCombine && e != Error::TooManyNames)
            writeLogLine("", text::cat("foundation/traits.hvs:", static_cast<unsigned long long>(diagnostic.line), ": ",
                                       diagnostic.message));
        stopProgram("foundation/traits.hvs", e);
    }
    // The engine's types go into every registered foundation file: a fault in
    // them is as fatal as one in the traits.
    Arena scratch;
    ParseDiagnostic typesDiagnostic;
    // Only success matters here: the parsed types go away with the scratch arena.
    auto types = parseScriptFile(scratch, typesText, "engine.hvs", typesDiagnostic, true);
    if (!types) {
        if (types.error() != Error::OutOfMemory)
            writeLogLine("", text::cat("foundation/types.hvs:", static_cast<unsigned long long>(typesDiagnostic.line), ": ",
                                       typesDiagnostic.message));
        stopProgram("foundation/types.hvs", types.error());
    }
    return std::move(*tables);
}

const FoundationTables& loadFoundation() {
    if (gTables == nullptr) gTables = compileBuiltInTexts(foundationTraitsText(), foundationTypesText()).release();
    return *gTables;
}

// Passing null makes the next loadFoundation compile the embedded text again.
void replaceFoundation(std::unique_ptr<FoundationTables> tables) {
    delete gTables;
    gTables = tables.release();
}

const TraitMethod* findTraitMethod(std::string_view name) { return loadFoundation().findMethod(name); }

// The copies still hold views and function pointers that belong to the tables, so they must not
// outlive a replaceFoundation. An unknown trait gives the same empty result as one without live
// methods.
std::vector<TraitMethod> gatherTraitMethods(std::string_view traitName) {
    std::vector<TraitMethod> out;
    const TraitRecord* trait = loadFoundation().findTrait(traitName);
    if (trait == nullptr) return out;
    for (const TraitMethod& method : trait->methods)
        if (method.live) out.push_back(method);
    return out;
}

}  // namespace halvren::script
