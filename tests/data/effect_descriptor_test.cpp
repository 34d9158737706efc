/*
 * Checks that an effect descriptor's text gives its frame names in order and one blend mode, and
 * that the path built from an effect's name has a length limit.
 */
#include "data/level/effect_descriptor.h"

#include <gtest/gtest.h>

#include "support/level_fixtures.h"

namespace halvren::data {
namespace {

TEST(EffectDescriptor, FramesAndBlendTags) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> frames;
        EffectBlend blend;
    };
    // A line holding a tag sets the blend and adds no frame, whatever else is on it. Between lines
    // the later tag wins, but within one line alpha beats add in either order.
    const Case cases[] = {
        {"additive", testing::effectDescriptorText({"a.png", "[add]", "b.png"}), {"a.png", "b.png"},
         EffectBlend::additive},
        {"empty line ends it", "a.png\n\nb.png\n", {"a.png"}, EffectBlend::none},
        {"tag inside a line", "x[ala]y\nf.png", {"f.png"}, EffectBlend::alpha},
        {"last tag wins", "[alpha]\n[add]\nf", {"f"}, EffectBlend::additive},
        {"alpha before add on one line", "[add][alpha]\n", {}, EffectBlend::alpha},
        {"carriage returns", "a\r\r\nb\r\n", {"a", "b"}, EffectBlend::none},
        {"empty", "", {}, EffectBlend::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffectDescriptor d = parseEffectDescriptor(c.text);
        EXPECT_EQ(d.frames, c.frames);
        EXPECT_EQ(d.blend, c.blend);
    }
}

TEST(EffectDescriptor, PathLimit) {
    EXPECT_EQ(*effectDescriptorPath("fire"), "effects/fire/fire.dsc");
    // The name appears twice beside 13 fixed characters, so 120 gives a path of 253 and 124 gives
    // 261, which is refused.
    EXPECT_TRUE(effectDescriptorPath(std::string(120, 'a')).ok());
    EXPECT_EQ(effectDescriptorPath(std::string(124, 'a')).error(), Error::NoSpaceLeft);
}

}  // namespace
}  // namespace halvren::data
