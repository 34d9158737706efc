// Developer tool: loads Vardun class files from a folder and prints what the
// class loader made of them.
//   classic_tool class FOLDER PATH...   one runtime for all PATHs
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/fs.h"
#include "base/text.h"
#include "classic/class_loading.h"
#include "script/runtime/runtime.h"
#include "script/symbols.h"

namespace {

using namespace halvren;

constexpr std::size_t kClassFileLimit = 64u << 20;

struct Folder {
    std::string root;
    std::uint32_t reads = 0;
};

Result<std::optional<std::string>> readUnder(void* context, std::string_view path) {
    auto& folder = *static_cast<Folder*>(context);
    ++folder.reads;
    auto resolved = fs::resolvePathNoCase(folder.root, path);
    if (!resolved) return std::optional<std::string>();
    HV_TRY_ASSIGN(std::string bytes, fs::readFile(fs::join(folder.root, *resolved), kClassFileLimit));
    return std::optional<std::string>(std::move(bytes));
}

void printClass(std::string& out, const script::ScriptClass& cls, std::string_view path) {
    const world::ObjectKind kind = classic::objectKindByExtension(classic::classPathExtension(path));
    world::WorldObject object;
    classic::setKindFromPath(object, classic::classPathExtension(path));
    out += text::cat("class ", cls.sourcePath, "\n");
    out += text::cat("kind ", classic::objectKindWord(kind), " hero ", int(object.hero), " fighter ", int(object.fighter),
                     " obstacle ", int(object.obstacle), "\n");
    const auto group = classic::classGroup(cls);
    out += text::cat("group ", group ? classic::groupWord(*group) : std::string_view("none"), "\n");
    out += text::cat("parent ", cls.parent != nullptr ? cls.parent->sourcePath : std::string_view("none"), "\n");
    for (const script::ClassicDeclaration& var : cls.declaredVars) out += text::cat("var ", var.name, "\n");
    std::vector<std::pair<std::string_view, const script::FunctionSlot*>> functions;
    cls.functions.forEach([&](script::SymbolId id, const script::FunctionSlot* slot) {
        functions.emplace_back(script::symbolName(id), slot);
    });
    std::sort(functions.begin(), functions.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, slot] : functions)
        out += text::cat("function ", slot->declaration->name, " ", slot->sourcePath, "\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || std::string_view(argv[1]) != "class") {
        std::fputs("usage: classic_tool class FOLDER PATH...\n", stderr);
        return 2;
    }
    Folder folder{argv[2], 0};
    script::ScriptRuntime runtime;
    runtime.readScript = readUnder;
    runtime.readScriptContext = &folder;
    bool allLoaded = true;
    std::string out;
    for (int i = 3; i < argc; ++i) {
        const std::string_view path = argv[i];
        runtime.diagnostic = {};
        auto cls = classic::loadClass(runtime, path);
        if (cls) {
            printClass(out, **cls, path);
            continue;
        }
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
