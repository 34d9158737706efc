/*
 * Hands out decoded sounds by name, decoding on the first request and keeping the outcome for
 * later ones. getSound checks byName_ first, then asks the source's findSound and decodeSound and
 * records the result, success or failure. owned_ holds each Sound behind its own unique_ptr, so
 * growing that list moves no Sound and pointers already handed out stay valid for the cache's
 * life. makeSoundSource builds such a source from a plain size lookup and a byte reader.
 */
#include "data/sound/sound_cache.h"


#include "base/log.h"
#include "base/memory_boundary.h"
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
    // The sum is tested even when the bare name would be found: with ".wav", a name may have at
    // most 108 characters.
    if (name.size() + extension.size() > soundNameLimit) return nullptr;
    // A sound load is a memory boundary. Out of memory is logged like any
    // other failure but not remembered, and no sound is a silent sound.
    Result<const Sound*> loaded = withMemoryBoundary([&]() -> Result<const Sound*> {
        std::string key = text::toLowerAscii(name);
        if (auto it = byName_.find(key); it != byName_.end()) return it->second;

        std::optional<std::string> found;
        if (source_.findSound) {
            // The bare name wins: "click" is looked up as it stands, and only when that finds
            // nothing is "click.wav" tried.
            if (source_.findSound(archive, name)) {
                found = std::string(name);
            } else if (!extension.empty()) {
                std::string withExtension = text::cat(name, extension);
                if (source_.findSound(archive, withExtension)) found = std::move(withExtension);
            }
        }

        std::unique_ptr<Sound> sound;
        if (found) {
            Result<Sound> decoded =
                source_.decodeSound ? source_.decodeSound(archive, *found) : Result<Sound>(Error::NotFound);
            if (decoded) {
                sound = std::make_unique<Sound>(std::move(decoded).value());
            } else if (decoded.error() == Error::OutOfMemory) {
                return Error::OutOfMemory;
            } else {
                logWarningf("sound ", name, ": ", errorName(decoded.error()));
            }
        } else {
            logWarningf("sound ", name, ": not found");
        }

        // Room first, so that running out records neither the name nor the sound.
        if (sound && owned_.size() == owned_.capacity()) owned_.reserve(owned_.empty() ? 16 : owned_.size() * 2);
        const Sound* answer = sound.get();
        // A null answer is stored as well, which is how a failure is remembered. If this insertion
        // runs out of memory, owned_ is still unchanged and the unique_ptr frees the sound.
        byName_.emplace(std::move(key), answer);
        // Cannot reallocate, since room was made above, so the map never keeps a pointer whose
        // owner failed to be stored.
        if (sound) owned_.push_back(std::move(sound));
        return answer;
    });
    if (!loaded) {
        logWarningf("sound ", name, ": ", errorName(loaded.error()));
        return nullptr;
    }
    return *loaded;
}

}  // namespace halvren::data
