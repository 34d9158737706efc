// Developer tool: loads Vardun class files from a folder and prints what the
// class loader made of them.
//   classic_tool class FOLDER PATH...   one runtime for all PATHs
//   classic_tool call FOLDER PATH FUNCTION [ARG...]   runs one function
//   classic_tool entities PROJECT   the entity table and texts of a project
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/start/seams.h"
#include "base/error.h"
#include "base/fs.h"
#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "classic/build_entity_table.h"
#include "classic/class_loading.h"
#include "classic/classic_texts.h"
#include "classic/entity_table.h"
#include "data/mods/manifest.h"
#include "data/mods/manifest_text.h"
#include "script/arena.h"
#include "script/script_file.h"
#include "script/script_sources.h"
#include "classic/classic_compiler.h"
#include "core/natives/natives.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "script/symbols.h"
#include "world/objects/world_objects.h"

namespace {

using namespace halvren;

// Runs one of three commands and prints a plain-text report. The class and call commands set up a
// ScriptRuntime that asks for files through readUnder, with a Folder as context, and load classes
// by path; call then creates an object and runs a function on it. The entities command uses no
// runtime: it parses scripts into an arena, starts the entity table build and reads the outcome
// from shared tables. The exit code is 0 for success, 1 for a failure and 2 for wrong usage.
constexpr std::size_t kClassFileLimit = 64u << 20;

struct Folder {
    std::string root;
    std::uint32_t reads = 0;
};

// Gives the bytes, an empty optional when no file matches the path, or an error when a matching
// file can't be read, so the caller can tell absent from unreadable. The cast is unchecked:
// context must point to a Folder.
Result<std::optional<std::string>> readUnder(void* context, std::string_view path) {
    auto& folder = *static_cast<Folder*>(context);
    // Counted before the lookup, so a request for a file that is not there counts as well.
    ++folder.reads;
    auto resolved = fs::resolvePathNoCase(folder.root, path);
    if (!resolved) return std::optional<std::string>();
    HV_TRY_ASSIGN(std::string bytes, fs::readFile(fs::join(folder.root, *resolved), kClassFileLimit));
    return std::optional<std::string>(std::move(bytes));
}

void printClass(std::string& out, const script::runtime::ScriptClass& cls, std::string_view path) {
    const world::state::ObjectKind kind = classic::objectKindByExtension(classic::classPathExtension(path));
    // setKindFromPath writes into an object, so a throwaway WorldObject is filled just to read its
    // flags. Kind and flags are taken from the path's extension, not from the loaded class.
    world::state::WorldObject object;
    classic::setKindFromPath(object, classic::classPathExtension(path));
    out += text::cat("class ", cls.sourcePath, "\n");
    out += text::cat("kind ", classic::objectKindWord(kind), " hero ", int(object.hero), " fighter ", int(object.fighter),
                     " obstacle ", int(object.obstacle), "\n");
    const auto group = classic::classGroup(cls);
    out += text::cat("group ", group ? classic::groupWord(*group) : std::string_view("none"), "\n");
    out += text::cat("parent ", cls.parent != nullptr ? cls.parent->sourcePath : std::string_view("none"), "\n");
    for (const script::runtime::ClassicDeclaration& var : cls.declaredVars) out += text::cat("var ", var.name, "\n");
    // Sorted by symbol name so that the report does not depend on the order in which forEach
    // visits the table.
    std::vector<std::pair<std::string_view, const script::runtime::FunctionSlot*>> functions;
    cls.functions.forEach([&](script::SymbolId id, const script::runtime::FunctionSlot* slot) {
        functions.emplace_back(script::symbolName(id), slot);
    });
    std::sort(functions.begin(), functions.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, slot] : functions)
        out += text::cat("function ", slot->declaration->name, " ", slot->sourcePath, "\n");
}

// Decimal: int; with a dot: float; else text.
script::ScriptValue argumentValue(std::string_view word) {
    const char* end = word.data() + word.size();
    std::int32_t whole = 0;
    // from_chars stops at the first character it can't use, so a word is a number when parsing
    // reached its end. 12 becomes an int; 1.5 stops at the dot and goes on to the float test; 12x
    // stays text. 3000000000 is too big for 32 bits and has no dot, so it becomes text too.
    auto parsed = std::from_chars(word.data(), end, whole);
    if (!word.empty() && parsed.ec == std::errc() && parsed.ptr == end) return script::ScriptValue::ofInt(whole);
    if (word.find('.') != std::string_view::npos) {
        float number = 0;
        auto fraction = std::from_chars(word.data(), end, number);
        if (fraction.ec == std::errc() && fraction.ptr == end) return script::ScriptValue::ofFloat(number);
    }
    return script::ScriptValue::ofString(word);
}

// Cuts after the last slash of either kind and then at the first dot, not the last:
// folder/Torch.big.x gives Torch.
std::string_view objectNameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.find('.');
    return dot == std::string_view::npos ? file : file.substr(0, dot);
}

// Needs argc of at least 5, which run checks; the function's arguments start at argv[5]. The steps
// build on one another: natives, class, object, class variables, then the call. The first failure
// ends the run.
int runCall(int argc, char** argv) {
    Folder folder{argv[2], 0};
    script::runtime::ScriptRuntime runtime;
    runtime.readScript = readUnder;
    runtime.readScriptContext = &folder;
    classic::ClassicFunctionCompiler compiler;
    runtime.classicCompiler = &compiler;
    std::string out;
    // The uses of fail come before any text is added to out, so a failed call prints a single
    // error line, on stdout, and exits with 1.
    auto fail = [&](Error error) {
        out += text::cat("error ", errorName(error), "\n");
        std::fwrite(out.data(), 1, out.size(), stdout);
        return 1;
    };
    if (auto registered = core::registerNatives(runtime, nullptr); !registered) return fail(registered.error());
    auto cls = classic::loadClass(runtime, argv[3]);
    if (!cls) return fail(cls.error());
    auto object = runtime.createObject(objectNameOf(argv[3]), *cls);
    if (!object) return fail(object.error());
    if (auto set = world::initClassVariables(runtime, **object, **cls); !set) return fail(set.error());
    std::vector<script::ScriptValue> args;
    for (int i = 5; i < argc; ++i) args.push_back(argumentValue(argv[i]));
    auto id = script::internName(argv[4]);
    if (!id) return fail(id.error());
    auto result = script::runtime::callByName(runtime, *object, *id, argv[4], args.data(),
                                     static_cast<std::uint32_t>(args.size()));
    if (!result) return fail(result.error());
    out += "result ";
    script::writeValue(out, *result);
    out += "\n";
    // Read after the call, so the values include what the function changed. They keep the table's
    // order.
    const script::runtime::VarTable& vars = (*object)->vars;
    for (std::uint32_t i = 0; i < vars.count(); ++i) {
        out += text::cat("var ", script::symbolName(vars.keyAt(i)), " = ");
        script::writeValue(out, vars.slotAt(i).value);
        out += "\n";
    }
    std::vector<std::pair<std::string, std::uint32_t>> unknown(runtime.unknownFunctions.begin(),
                                                              runtime.unknownFunctions.end());
    std::sort(unknown.begin(), unknown.end());
    for (const auto& [name, count] : unknown) out += text::cat("unknown ", name, " ", count, "\n");
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

constexpr std::size_t kScriptLimit = 16u << 20;

void appendHex(std::string& out, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : bytes) {
        // Plain char may be signed, and then byte E9 would be -23 and index outside kHex. As
        // unsigned it is 233: the high half is 14, the low half 9, giving E9.
        const auto byte = static_cast<unsigned char>(c);
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
}

// Takes a table that yields number and text pairs. The rows hold views of the texts, so the table
// must stay unchanged until they are printed. Rows sort by number first, with the text breaking
// ties.
template <class Table>
void appendTexts(std::string& out, std::string_view word, const Table& table) {
    std::vector<std::pair<std::uint32_t, std::string_view>> rows;
    for (const auto& [number, text] : table) rows.emplace_back(static_cast<std::uint32_t>(number), text);
    std::sort(rows.begin(), rows.end());
    for (const auto& [number, text] : rows) {
        out += text::cat("text ", word, " ", number, " ");
        appendHex(out, text);
        out += "\n";
    }
}

// Parses the project's scripts as start-up does (a file that does not parse
// is left out with a warning) and prints what the entity table build made.
int runEntities(const std::string& projectFolder) {
    // A manifest that can't be read does not stop the run: an empty text is parsed in its place
    // further down. A failure to list the scripts does end it.
    auto manifestText = fs::readFile(fs::join(projectFolder, "halvren.mod"), data::manifestSizeLimit);
    const std::string src = fs::join(projectFolder, "src");
    auto paths = script::collectScriptPaths(src);
    if (!paths) {
        std::printf("error %s\n", std::string(errorName(paths.error())).c_str());
        return 1;
    }
    script::Arena arena;
    std::vector<std::string> sources;
    // The parser works on the strings in sources, and the parsed files may go on pointing into
    // them. Reserving one place per path keeps push_back from moving the strings, since the loop
    // adds at most one for each path.
    sources.reserve(paths->size());
    std::vector<script::ScriptFile> files;
    for (const std::string& path : *paths) {
        auto bytes = fs::readFile(fs::join(src, path), kScriptLimit);
        if (!bytes) {
            logWarningf(path, ": ", errorName(bytes.error()));
            continue;
        }
        sources.push_back(std::move(*bytes));
        script::ParseDiagnostic diagnostic;
        auto file = script::parseScriptFile(arena, sources.back(), path, diagnostic);
        if (!file) {
            logWarningf(path, ":", diagnostic.line, ": ", diagnostic.message);
            continue;
        }
        files.push_back(*file);
    }
    // The manifest's fields are views into its text, which must outlive them.
    const std::string manifestSource = manifestText ? std::move(*manifestText) : std::string();
    const data::GameManifest manifest = data::parseGameManifest(manifestSource);
    // What this builds is read back through the accessors below, so it must run before them.
    classic::buildEntityTableFrom(files, manifest.language);

    std::string out;
    const classic::EntityTable& table = classic::currentEntityTable();
    for (const classic::Entity& e : table.entities) out += text::cat("entity ", e.name, " ", e.classicId, " ", int(e.kind), "\n");
    std::vector<std::pair<std::string, std::string>> aliases(classic::entityAliases().begin(),
                                                             classic::entityAliases().end());
    std::sort(aliases.begin(), aliases.end());
    for (const auto& [name, target] : aliases) out += text::cat("alias ", name, " ", target, "\n");
    for (std::string_view name : table.partyOrder) out += text::cat("party ", name, "\n");
    out += text::cat("language ", int(classic::editionLanguage()), "\n");
    if (const classic::ClassicTextTable* names = classic::currentClassicTexts()) appendTexts(out, "names", names->texts);
    appendTexts(out, "examine", classic::projectExamineTexts().examine);
    appendTexts(out, "area", classic::projectExamineTexts().areaExamine);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int run(int argc, char** argv) {
    if (argc >= 5 && std::string_view(argv[1]) == "call") return runCall(argc, argv);
    if (argc == 3 && std::string_view(argv[1]) == "entities") return runEntities(argv[2]);
    if (argc < 3 || std::string_view(argv[1]) != "class") {
        std::fputs("usage: classic_tool class FOLDER PATH...\n       classic_tool call FOLDER PATH FUNCTION [ARG...]\n"
                   "       classic_tool entities PROJECT\n",
                   stderr);
        return 2;
    }
    Folder folder{argv[2], 0};
    script::runtime::ScriptRuntime runtime;
    runtime.readScript = readUnder;
    runtime.readScriptContext = &folder;
    bool allLoaded = true;
    std::string out;
    for (int i = 3; i < argc; ++i) {
        const std::string_view path = argv[i];
        // Cleared for each path, or a message left by an earlier failure could be printed under a
        // later one.
        runtime.diagnostic = {};
        auto cls = classic::loadClass(runtime, path);
        if (cls) {
            printClass(out, **cls, path);
            continue;
        }
        // A class that fails is reported and the loop goes on. There is no class to ask for its
        // sourcePath, so the path from the command line is printed.
        allLoaded = false;
        out += text::cat("class ", text::toLowerAscii(path), "\n");
        out += text::cat("error ", errorName(cls.error()), "\n");
        if (!runtime.diagnostic.message.empty())
            out += text::cat(runtime.diagnostic.source, ":", runtime.diagnostic.line, ": ", runtime.diagnostic.message,
                             "\n");
    }
    out += text::cat("reads ", folder.reads, "\n");
    std::fwrite(out.data(), 1, out.size(), stdout);
    return allLoaded ? 0 : 1;
}

}  // namespace

// The seams are installed before a command runs. An error returned through the memory boundary is
// printed by name and gives exit code 1.
int main(int argc, char** argv) {
    halvren::app::installSeams();
    auto code = withMemoryBoundary([&]() -> Result<int> { return run(argc, argv); });
    if (code) return *code;
    std::printf("error %s\n", std::string(errorName(code.error())).c_str());
    return 1;
}
