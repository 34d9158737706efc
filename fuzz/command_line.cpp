// Any arguments (split at zero bytes) as the command line.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/config/command_line.h"

// Builds an argument list behind a fixed first element and passes it to the parser, ignoring the
// result.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args{"halvren"};
    std::size_t pos = 0;
    // The <= keeps a trailing empty argument, so "a\0" gives "a" and ""; the cap of 64 counts the
    // fixed first element.
    while (pos <= text.size() && args.size() < 64) {
        std::size_t end = text.find('\0', pos);
        if (end == std::string_view::npos) end = text.size();
        args.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    (void)halvren::config::parseCommandLine(args);
    return 0;
}
