// Dialogues, scriptlets, variables and effect descriptors.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/level/dialogue_file.h"
#include "data/level/effect_descriptor.h"
#include "data/level/scriptlet_file.h"
#include "data/level/variables_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvren;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first byte picks the skip mark, so both dialogue paths are reached.
    bool skipMark = size > 0 && (data[0] & 1);
    (void)data::parseDialogue(bytes, "port_meet_bt.dlg", skipMark);
    (void)data::parseScriptletCommands(bytes);
    (void)data::parseScriptletPoints(bytes);
    (void)data::parseVariables(bytes);
    (void)data::parseEffectDescriptor(bytes);
    return 0;
}
