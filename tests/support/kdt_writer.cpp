/*
 * Packs texts into length-prefixed, XOR-scrambled records.
 */
#include "support/kdt_writer.h"

#include "app/config/tuning.h"
#include "support/byte_writer.h"

namespace halvren::testing {

std::string buildTuningFile(const std::vector<std::string>& records, bool endMarker) {
    std::string out;
    for (const std::string& record : records) {
        putU32(out, static_cast<std::uint32_t>(record.size()));
        // The key starts afresh for each record, from the low byte of its length: 260 bytes start
        // at 4 times the multiplier. It wraps modulo 256 at each step.
        auto key = static_cast<std::uint8_t>((record.size() & 0xFF) * config::tuningFileFormat.keyMultiplier);
        for (char c : record) {
            out.push_back(static_cast<char>(static_cast<std::uint8_t>(c) ^ key));
            key = static_cast<std::uint8_t>(key + config::tuningFileFormat.keyStep);
        }
    }
    if (endMarker) putU32(out, 0);
    return out;
}

}  // namespace halvren::testing
