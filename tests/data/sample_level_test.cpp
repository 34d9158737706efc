/*
 * Feeds the files made by the sample level writer straight from memory to the parsers, with no
 * archive or data source between them. The files are held in a map by entry name.
 * buildLevelGeometry fetches what it needs through a callback over that map, while the other
 * parsers are handed their bytes. This separates faults in a parser or the writer from faults in
 * opening and lookup.
 */
#include "support/sample_level.h"

#include <gtest/gtest.h>

#include <map>

#include "base/log.h"
#include "data/level/dialogue_file.h"
#include "data/level/effect_descriptor.h"
#include "data/level/level_geometry.h"
#include "data/level/level_lights.h"
#include "data/level/model.h"
#include "data/level/scriptlet_file.h"
#include "data/level/variables_file.h"

namespace halvren::data {
namespace {

// Every file of the sample level reads without a warning through the readers.
TEST(SampleLevel, EveryFileReads) {
    testing::SampleLevelNames names = testing::sampleLevelNames("yard");
    std::map<std::string, std::string> files;
    // Keys are the entry names with backslashes, as an archive would store them. The lookups with
    // at() throw if the writer left a file out, which fails the test.
    for (const auto& entry : testing::writeSampleLevelFiles("yard")) files[entry.entryName] = entry.bytes;

    LogCapture log;
    auto geometry = buildLevelGeometry("yard", [&](std::string_view name) -> Result<std::optional<std::string>> {
        // Only the part from the first dot on is used, with "yard" put before it. A name without a
        // dot would make substr throw.
        std::string_view ext = name.substr(name.find('.'));
        auto it = files.find("yard" + std::string(ext));
        // A missing file is a success without a value, so the builder can tell an absent file from
        // a failed read.
        if (it == files.end()) return std::optional<std::string>{};
        return std::optional<std::string>{it->second};
    });
    ASSERT_TRUE(geometry.ok()) << errorName(geometry.error());
    EXPECT_EQ(log.text(), "");
    // With cells of 8 pixels, 80 by 60 cells cover a picture of 640 by 480.
    EXPECT_EQ(geometry->walkMap.width, 80u);
    EXPECT_EQ(geometry->walkMap.height, 60u);
    EXPECT_TRUE(geometry->walkMap2.present);
    EXPECT_EQ(geometry->grid.width, 10u);
    EXPECT_EQ(geometry->areas.size(), 2u);
    ASSERT_EQ(geometry->paths.size(), 1u);
    EXPECT_EQ(geometry->paths[0].points.size(), 3u);

    auto lights = parseLightsFile(files.at("yard.lts"));
    ASSERT_TRUE(lights.ok());
    EXPECT_EQ(lights->lights.size(), 2u);
    EXPECT_TRUE(parseBackgroundConfig(files.at("background\\yard.cfg")).hasDepthScale);

    // A scriptlet's commands and points are separate files with the same base name, so each has
    // its own parser.
    auto commands = parseScriptletCommands(files.at("scriptlets\\" + names.scriptlet + ".scr"));
    ASSERT_TRUE(commands.ok());
    EXPECT_EQ(commands->size(), 4u);
    auto points = parseScriptletPoints(files.at("scriptlets\\" + names.scriptlet + ".pts"));
    ASSERT_TRUE(points.ok());
    EXPECT_EQ(points->size(), 2u);

    auto dialogue = parseDialogue(files.at(names.dialogue), names.dialogue, false);
    ASSERT_EQ(dialogue.size(), 3u);
    EXPECT_TRUE(dialogue[0].hasCam);

    EXPECT_EQ(parseVariables(files.at("variables\\guard.var")).size(), 2u);

    // A model is assembled from three entries that share a base name; the builder takes their
    // bytes, not their names.
    auto model = buildModel(files.at("gfx_3d\\crate.msh"), files.at("gfx_3d\\crate.ani"),
                            files.at("gfx_3d\\crate.bfr"), false);
    ASSERT_TRUE(model.ok()) << errorName(model.error());
    EXPECT_EQ(model->meshes[0].triangles.size(), 6u);

    EffectDescriptor effect = parseEffectDescriptor(files.at("gfx_3d\\effects\\spark\\spark.dsc"));
    EXPECT_EQ(effect.blend, EffectBlend::additive);
    EXPECT_EQ(effect.frames.size(), 2u);
}

}  // namespace
}  // namespace halvren::data
