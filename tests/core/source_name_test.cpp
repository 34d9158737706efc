/*
 * Checks the order in which a script source's name is resolved: the alias table first, then an
 * override file, then the game's data. The two reader functions stand in for the file system and
 * log each request in a shared FakeSource, so the test can compare both the answers and the exact
 * sequence of calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hooks/source_name.h"

namespace halvren::core {
namespace {

struct FakeSource {
    std::vector<std::string> asked;
};

// Covers the three answers a data reader can give: a text, a real error, and an empty optional for
// a file that does not exist. The state pointer must be the FakeSource set on the DataSource.
Result<std::optional<std::string>> readData(void* state, std::string_view name) {
    static_cast<FakeSource*>(state)->asked.emplace_back(name);
    if (name == "scripts/a.s") return std::optional<std::string>("data a");
    if (name == "broken.s") return Error::InputOutput;
    return std::optional<std::string>();
}

// Unlike readData, this reports a missing file as the error FileNotFound. The prefix in the log
// tells the two readers' calls apart.
Result<std::string> readOverride(void* state, std::string_view name) {
    static_cast<FakeSource*>(state)->asked.push_back("override " + std::string(name));
    if (name == "b.s") return std::string("override b");
    if (name == "big.s") return Error::FileTooBig;
    return Error::FileNotFound;
}

// Flattens the three possible results into one string, so that a table row can state any of them.
std::string outcome(const Result<std::optional<std::string>>& r) {
    if (!r) return std::string(errorName(r.error()));
    return *r ? **r : "empty";
}

TEST(SourceName, AliasesThenOverrideThenData) {
    FakeSource fake;
    data::DataSource source;
    source.state = &fake;
    source.readDataFile = &readData;
    source.readOverrideFile = &readOverride;
    const std::unordered_map<std::string, std::string> aliases{{"alias.s", "alias text"}, {"../up.s", "kept"}};
    SourceNameContext world{&aliases, &source};
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"alias.s", "alias text"}, {"../up.s", "kept"},  // the world's own table is trusted
        {"scripts/a.s", "data a"},  {"b.s", "override b"}, {"c.s", "empty"},
        {"broken.s", "InputOutput"}, {"../secret.s", "empty"}, {"/etc/passwd", "empty"},
        {"C:/x.s", "empty"},        {"", "empty"},
        {"big.s", "empty"},  // an unreadable override is no override
        {"scripts/b.s", "empty"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(resolveSourceName(&world, c.name)), c.expected) << c.name;
    // Names that are missing here never reached a reader: aliases were answered before, and
    // "../secret.s", absolute paths and the empty name were turned away. "b.s" has no data call
    // because its override was found.
    const std::vector<std::string> asked{"override scripts/a.s", "scripts/a.s", "override b.s", "override c.s", "c.s",
                                         "override broken.s", "broken.s", "override big.s", "big.s",
                                         "override scripts/b.s", "scripts/b.s"};
    EXPECT_EQ(fake.asked, asked);

    source.readOverrideFile = nullptr;
    // Runs after the log comparison, because this call adds to the same log. Without an override
    // reader only the data is asked, and it has no "b.s".
    EXPECT_EQ(outcome(resolveSourceName(&world, "b.s")), "empty");
    // An override beats the archive's file of the same name.
    source.readOverrideFile = &readOverride;
    auto both = [](void*, std::string_view) -> Result<std::optional<std::string>> {
        return std::optional<std::string>("archived b");
    };
    source.readDataFile = both;
    EXPECT_EQ(outcome(resolveSourceName(&world, "b.s")), "override b");
    EXPECT_EQ(outcome(resolveSourceName(&world, "a.s")), "archived b");
    SourceNameContext none{};
    EXPECT_EQ(outcome(resolveSourceName(&none, "alias.s")), "empty");
}

}  // namespace
}  // namespace halvren::core
