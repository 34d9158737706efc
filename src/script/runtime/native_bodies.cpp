/*
 * Keeps one process-wide table of native bodies, filled by the add functions and read by the
 * lookups. Every entry goes into a list, while a map by name answers searches.
 */
#include "script/runtime/native_bodies.h"

#include <unordered_map>

namespace halvren::script::runtime {

namespace {

struct Bodies {
    std::vector<NativeBody> entered;
    std::unordered_map<std::string_view, NativeFunction> byName;
    std::vector<std::string_view> repeated;
};

// Built on first use, so it is ready however early a body is entered.
Bodies& bodies() {
    static Bodies state;
    return state;
}

}  // namespace

void addNativeBody(std::string_view name, NativeFunction function) {
    Bodies& all = bodies();
    all.entered.push_back({name, function});
    // emplace leaves an existing key alone, which is how the first body stays.
    if (!all.byName.emplace(name, function).second) all.repeated.push_back(name);
}

void addNativeBodies(std::initializer_list<NativeBody> list) {
    for (const NativeBody& body : list) addNativeBody(body.name, body.function);
}

NativeFunction findNativeBody(std::string_view name) {
    const Bodies& all = bodies();
    auto found = all.byName.find(name);
    return found != all.byName.end() ? found->second : nullptr;
}

const std::vector<NativeBody>& nativeBodies() { return bodies().entered; }

const std::vector<std::string_view>& repeatedNativeBodies() { return bodies().repeated; }

}  // namespace halvren::script::runtime
