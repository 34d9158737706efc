#include "script/symbols.h"

#include <deque>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>

#include "base/text.h"

namespace halvren::script {

namespace {

struct SymbolTable {
    std::unordered_map<std::string_view, SymbolId> ids;  // views into names
    std::deque<std::string> names;
};

SymbolTable& table() {
    static SymbolTable* instance = new SymbolTable();  // lives for the whole run
    return *instance;
}

constexpr std::size_t kStackName = 128;

}  // namespace

Result<SymbolId> internLowered(std::string_view loweredName) {
    SymbolTable& t = table();
    auto found = t.ids.find(loweredName);
    if (found != t.ids.end()) return found->second;
    // Called inside script calls, which tidy up after an error they are
    // given: out of memory comes back as a value, not as a throw.
    try {
        auto id = static_cast<SymbolId>(t.names.size());
        t.names.emplace_back(loweredName);
        try {
            t.ids.emplace(std::string_view(t.names.back()), id);
        } catch (const std::bad_alloc&) {
            t.names.pop_back();  // no name without its id
            return Error::OutOfMemory;
        }
        return id;
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
}

Result<SymbolId> internName(std::string_view name) {
    if (name.size() <= kStackName) {
        char buffer[kStackName];
        for (std::size_t i = 0; i < name.size(); ++i) buffer[i] = text::lowerAscii(name[i]);
        return internLowered(std::string_view(buffer, name.size()));
    }
    std::unique_ptr<char[]> heap(new (std::nothrow) char[name.size()]);
    if (!heap) return Error::OutOfMemory;
    for (std::size_t i = 0; i < name.size(); ++i) heap[i] = text::lowerAscii(name[i]);
    return internLowered(std::string_view(heap.get(), name.size()));
}

std::optional<SymbolId> lookupSymbol(std::string_view name) {
    // Every name internName accepts can be found, whatever its length.
    char stack[kStackName];
    std::unique_ptr<char[]> heap;
    char* buffer = stack;
    if (name.size() > kStackName) {
        heap.reset(new (std::nothrow) char[name.size()]);
        if (!heap) return std::nullopt;
        buffer = heap.get();
    }
    for (std::size_t i = 0; i < name.size(); ++i) buffer[i] = text::lowerAscii(name[i]);
    SymbolTable& t = table();
    auto found = t.ids.find(std::string_view(buffer, name.size()));
    if (found == t.ids.end()) return std::nullopt;
    return found->second;
}

std::string_view symbolName(SymbolId id) {
    SymbolTable& t = table();
    if (id >= t.names.size()) return {};
    return t.names[id];
}

std::uint32_t symbolCount() { return static_cast<std::uint32_t>(table().names.size()); }

}  // namespace halvren::script
