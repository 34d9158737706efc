// Feeds arbitrary bytes as a class file, then compiles and runs each of its
// functions on one object with the natives registered; every path it
// includes or inherits reads the same bytes, so bodies may include
// themselves.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "classic/class_loading.h"
#include "classic/classic_compiler.h"
#include "core/natives/natives.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "world/state/world.h"

namespace {

using namespace halvren;

struct Input {
    std::string_view bytes;
};

Result<std::optional<std::string>> readSame(void* context, std::string_view) {
    return std::optional<std::string>(std::string(static_cast<Input*>(context)->bytes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setLogLevel(LogLevel::none);
    Input input{std::string_view(reinterpret_cast<const char*>(data), size)};
    world::state::World world;
    script::runtime::ScriptRuntime& runtime = *world.runtime;
    runtime.readScript = readSame;
    runtime.readScriptContext = &input;
    runtime.stepBudget = 20000;
    classic::ClassicFunctionCompiler compiler;
    runtime.classicCompiler = &compiler;
    if (!core::registerNatives(runtime, &world)) return 0;
    auto cls = classic::loadClass(runtime, "classes\\Fuzz.ftr");
    if (!cls) return 0;
    auto object = runtime.createObject("fuzz", *cls);
    if (!object) return 0;
    std::vector<script::SymbolId> functions;
    (*cls)->functions.forEach([&](script::SymbolId id, const script::runtime::FunctionSlot*) { functions.push_back(id); });
    const script::ScriptValue args[3] = {script::ScriptValue::ofInt(3), script::ScriptValue::ofFloat(1.5f),
                                         script::ScriptValue::ofString("this")};
    for (script::SymbolId id : functions)
        (void)script::runtime::callByName(runtime, *object, id, script::symbolName(id), args, 3);
    return 0;
}
