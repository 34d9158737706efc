#pragma once

#include <string>
#include <vector>

#include "support/dat_writer.h"
#include "support/sample_level.h"

namespace halvren::testing {

// Writes every archive under `datFolder`, each holding its entries in order,
// the archives in the order each first appears.
void writeSampleArchives(const std::string& datFolder, const std::vector<SampleArchiveEntry>& entries);

// A game folder laid out like an installed Vardun with the sample level in
// `dat`: writeSampleLevelFiles plus a bkg1 background of that size, a
// two-frame sprite "torch.spr", a "gamestart\start.scr" entry and the voice
// of the dialogue's first line in common/voice.dat. An entry of `replaced`
// takes the place of the written entry of its archive and name.
void writeSampleGameFolder(const std::string& folder, std::string_view level = "sample", std::uint32_t width = 64,
                           std::uint32_t height = 48, const std::vector<SampleArchiveEntry>& replaced = {});

}  // namespace halvren::testing
