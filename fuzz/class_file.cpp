// Feeds arbitrary bytes as a class file to the class-file parser and the
// class loader; every path it includes or inherits reads the same bytes, so
// the file may include itself.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "classic/class_loading.h"
#include "script/runtime/runtime.h"

namespace {

struct Input {
    std::string_view bytes;
};

halvren::Result<std::optional<std::string>> readSame(void* context, std::string_view) {
    return std::optional<std::string>(std::string(static_cast<Input*>(context)->bytes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input{std::string_view(reinterpret_cast<const char*>(data), size)};
    halvren::script::runtime::ScriptRuntime runtime;
    runtime.readScript = readSame;
    runtime.readScriptContext = &input;
    (void)halvren::classic::parseClassicFunctions(runtime, "classes\\fuzz.s");
    (void)halvren::classic::loadClass(runtime, "classes\\Fuzz.ftr");
    return 0;
}
