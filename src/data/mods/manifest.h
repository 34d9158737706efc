#pragma once

// Game and package manifests, and which engine versions can play them.

#include <cstdint>
#include <string>
#include <string_view>

namespace halvren::data {

// The seven manifest texts as written; they point into the parsed text.
struct GameManifest {
    std::string_view format;
    std::string_view engine;
    std::string_view id;
    std::string_view title;
    std::string_view base = "en";
    std::string_view language = "en";
    std::string_view game;
};

struct EngineVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 1;
    bool operator==(const EngineVersion&) const = default;
};

// The version this program reads; a manifest needing more is refused.
constexpr EngineVersion engineVersion{0, 1};

enum class PackageFormat : std::uint8_t { classic = 0, hvs = 1 };
enum class BaseEdition : std::uint8_t { en = 0, ru = 1 };

struct PackageManifest {
    static constexpr std::size_t idLimit = 64;
    static constexpr std::size_t titleLimit = 128;

    std::string id;
    std::string title;
    EngineVersion engine;
    PackageFormat format = PackageFormat::classic;
    BaseEdition base = BaseEdition::en;
};

// Never fail: unknown keys and invalid values are passed over.
GameManifest parseGameManifest(std::string_view text);
PackageManifest parsePackageManifest(std::string_view text);

// Major 0 and minor 0 or 1.
bool isPlayableVersion(EngineVersion version);

}  // namespace halvren::data
