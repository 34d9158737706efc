/*
 * Supplies the sound cache with sounds read through asset roots. openSoundSource opens both sound
 * archives up front and passes the roots to soundSourceOverRoots, whose two operations turn an
 * archive and entry name into a logical path before finding or reading it. Both operations share
 * one RootsState, so the roots stay open while either of them, or a copy, exists.
 */
#include "data/sound/sound_source.h"

#include <memory>

#include "base/fs.h"
#include "base/memory_boundary.h"
#include "data/archive/mount_tables.h"
#include "data/sound/sound_decode.h"

namespace halvren::data {
namespace {

constexpr std::uint64_t soundSizeLimit = std::uint64_t{1} << 32;

// Ties closing the roots to the end of the shared state. Copying is deleted because two copies
// would each close the same roots.
struct RootsState {
    AssetRoots roots;
    explicit RootsState(AssetRoots r) : roots(std::move(r)) {}
    ~RootsState() { closeAssetRoots(roots); }
    RootsState(const RootsState&) = delete;
    RootsState& operator=(const RootsState&) = delete;
};

std::optional<std::string> logicalSoundPath(SoundArchive archive, std::string_view name) {
    return logicalPathOfEntry(soundArchivePath(archive), name);
}

}  // namespace

std::string_view soundArchivePath(SoundArchive archive) {
    return archive == SoundArchive::effects ? "common/sound.dat" : "common/voice.dat";
}

SoundSource soundSourceOverRoots(AssetRoots roots) {
    auto state = std::make_shared<RootsState>(std::move(roots));
    SoundSource source;
    // The lambda captures the shared pointer by value, so copying the SoundSource adds an owner
    // instead of duplicating the roots.
    source.findSound = [state](SoundArchive archive, std::string_view name) -> std::optional<std::uint64_t> {
        std::optional<std::string> logical = logicalSoundPath(archive, name);
        if (!logical) return std::nullopt;
        std::optional<AssetLocation> location = findAsset(state->roots, *logical);
        if (!location) return std::nullopt;
        std::optional<std::uint64_t> size = assetSize(*location);
        if (!size || *size >= soundSizeLimit) return std::nullopt;
        return size;
    };
    source.decodeSound = [state](SoundArchive archive, std::string_view name) -> Result<Sound> {
        std::optional<std::string> logical = logicalSoundPath(archive, name);
        if (!logical) return Error::NotFound;
        HV_TRY_ASSIGN(std::string bytes, readAsset(state->roots, *logical));
        return decodeSoundData(bytes);
    };
    return source;
}

Result<SoundSource> openSoundSource(const std::string& datFolder) {
    // A sound source open is a memory boundary; roots left behind by a
    // failure close as they go out of scope.
    return withMemoryBoundary([&]() -> Result<SoundSource> {
        AssetRoots roots;
        roots.roots.push_back(ArchivesRoot{datFolder, {}});
        // This reference into the vector holds only while no root is added and the roots are not
        // moved, so it is last used before the return below.
        auto& archives = std::get<ArchivesRoot>(roots.roots.front());
        for (SoundArchive archive : {SoundArchive::effects, SoundArchive::voice}) {
            Result<const DatArchive*> opened = openArchiveCached(archives, soundArchivePath(archive));
            if (!opened) return opened.error();
            // An open can succeed and still yield a null archive; that counts as missing too, so a
            // returned source has had both archives opened.
            if (*opened == nullptr) return Error::NotFound;
        }
        return soundSourceOverRoots(std::move(roots));
    });
}

void releaseSoundSource(SoundSource& source) {
    source.findSound = nullptr;
    source.decodeSound = nullptr;
}

}  // namespace halvren::data
