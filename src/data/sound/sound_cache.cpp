#include "data/sound/sound_cache.h"

#include <new>

#include "base/log.h"
#include "base/text.h"
#include "data/sound/sound_decode.h"

namespace halvren::data {

SoundSource makeSoundSource(std::function<std::optional<std::uint64_t>(SoundArchive, std::string_view)> find,
                            std::function<Result<std::string>(SoundArchive, std::string_view)> read) {
    constexpr std::uint64_t sizeLimit = std::uint64_t{1} << 32;
    SoundSource source;
    source.findSound = [find](SoundArchive archive, std::string_view name) -> std::optional<std::uint64_t> {
        if (!find) return std::nullopt;
        auto size = find(archive, name);
        if (!size || *size >= sizeLimit) return std::nullopt;
        return size;
    };
    source.decodeSound = [read](SoundArchive archive, std::string_view name) -> Result<Sound> {
        if (!read) return Error::NotFound;
        HV_TRY_ASSIGN(std::string bytes, read(archive, name));
        return decodeSoundData(bytes);
    };
    return source;
}

const Sound* SoundCache::getSound(SoundArchive archive, std::string_view name, std::string_view extension) {
    if (name.size() + extension.size() > soundNameLimit) return nullptr;
    std::string key = text::toLowerAscii(name);
    if (auto it = byName_.find(key); it != byName_.end()) return it->second;

    std::optional<std::string> found;
    if (source_.findSound) {
        if (source_.findSound(archive, name)) {
            found = std::string(name);
        } else if (!extension.empty()) {
            std::string withExtension = text::cat(name, extension);
            if (source_.findSound(archive, withExtension)) found = std::move(withExtension);
        }
    }

    const Sound* answer = nullptr;
    if (found) {
        Result<Sound> decoded = source_.decodeSound ? source_.decodeSound(archive, *found) : Result<Sound>(Error::NotFound);
        if (!decoded) {
            logWarningf("sound ", name, ": ", errorName(decoded.error()));
        } else {
            try {
                owned_.push_back(std::make_unique<Sound>(std::move(decoded).value()));
                answer = owned_.back().get();
            } catch (const std::bad_alloc&) {
                // No sound is a silent sound: play goes on.
                return nullptr;
            }
        }
    } else {
        logWarningf("sound ", name, ": not found");
    }

    try {
        byName_.emplace(std::move(key), answer);
    } catch (const std::bad_alloc&) {
        // The answer stands; the name is simply asked again next time.
    }
    return answer;
}

}  // namespace halvren::data
