#pragma once

// Decoded sounds cached by name.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "data/sound/sound.h"

namespace halvren::data {

// Finds and decodes sound bytes. Start-up fills it over the asset roots of the
// game's sound archives; either operation may be absent.
struct SoundSource {
    // The stored size of the named entry, or nothing when it is not there.
    std::function<std::optional<std::uint64_t>(SoundArchive, std::string_view name)> findSound;
    // NotFound, BadAudio, UnsupportedChannels, OutOfMemory or a read error.
    std::function<Result<Sound>(SoundArchive, std::string_view name)> decodeSound;
};

// A source over a byte reader: `read` answers the whole file of an entry
// (NotFound when there is none), decoding goes through decodeSoundData.
// Entries of 4 GiB or more count as missing.
SoundSource makeSoundSource(std::function<std::optional<std::uint64_t>(SoundArchive, std::string_view)> find,
                            std::function<Result<std::string>(SoundArchive, std::string_view)> read);

// Longest name plus extension getSound looks up.
constexpr std::size_t soundNameLimit = 112;

// Decoded sounds by lower-cased name, each decoded once for the whole run;
// a name that failed once is remembered and never tried again (running out
// of memory excepted).
class SoundCache {
public:
    explicit SoundCache(SoundSource source) : source_(std::move(source)) {}

    // The sound of `name` from `archive`: the name itself first, else the name
    // followed by `extension`. Nothing when it is missing or broken (logged
    // once per name) or when the name is too long (silently).
    const Sound* getSound(SoundArchive archive, std::string_view name, std::string_view extension);

    const SoundSource& source() const { return source_; }

private:
    SoundSource source_;
    std::vector<std::unique_ptr<Sound>> owned_;
    std::unordered_map<std::string, const Sound*> byName_;  // nullptr: failed once
};

}  // namespace halvren::data
