#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A small complete level of Vardun's data for the sample game and the
// end-to-end tests: geometry, lights, background settings and depth, a
// scriptlet, a dialogue, an object's variables, a model and an effect.
namespace halvren::testing {

struct SampleArchiveEntry {
    std::string archivePath;  // relative to the `dat` folder, e.g. "<level>/other.dat"
    std::string entryName;    // as Vardun stores it, "\"-separated
    std::string bytes;
};

struct SampleLevelNames {
    std::string level;
    std::string scriptlet;  // <level>_intro
    std::string dialogue;   // <level>_meet.dlg
    std::string object;     // the object with a .var file
    std::string model;      // crate
    std::string effect;     // spark
};

SampleLevelNames sampleLevelNames(std::string_view level = "sample");

// The level's entries, grouped by archive in the order the archives should be
// written. The depth buffer matches a background of the given size.
std::vector<SampleArchiveEntry> writeSampleLevelFiles(std::string_view level = "sample", std::uint32_t backgroundWidth = 640,
                                                      std::uint32_t backgroundHeight = 480);

// A zbc1 depth buffer of one value, in runs of at most 16383 samples.
std::string uniformDepthBufferBytes(std::uint32_t width, std::uint32_t height, std::uint16_t value);

}  // namespace halvren::testing
