// Splits arbitrary bytes into up to eight project files at each byte 0x01
// and loads them as a project's data blocks and rows, then prints every row
// in force: any outcome but a crash, a hang or a sanitizer report is fine.
// Kind, block and field names for mutations: -dict=fuzz/data_blocks.dict.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "rules/load/data_blocks.h"
#include "rules/row_load.h"
#include "rules/rules.h"

using namespace halvren;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setLogLevel(LogLevel::none);
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<rules::ProjectSourceFile> sources;
    while (sources.size() < 8) {
        std::size_t cut = bytes.find('\x01');
        std::string path = sources.size() % 2 ? "scenes/f" : "f";
        path += static_cast<char>('0' + sources.size());
        path += ".hvs";
        sources.push_back({path, std::string(bytes.substr(0, cut))});
        if (cut == std::string_view::npos) break;
        bytes.remove_prefix(cut + 1);
    }
    rules::resetRules();
    rules::setProjectMode(true);
    if (!rules::loadDataBlocks(sources)) return 0;
    std::string out;
    (void)rules::writeActiveRows(out);
    (void)rules::writeTunables(out);
    return 0;
}
