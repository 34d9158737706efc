// Any text as the lines of an --input script and their point arguments.
#include <cstdint>
#include <string_view>

#include "app/input/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvren::app;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        (void)parseInputCommand(line);
        (void)parseScriptPoint(line);
        pos = end + 1;
    }
    return 0;
}
