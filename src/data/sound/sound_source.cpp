#include "data/sound/sound_source.h"

#include <memory>
#include <new>

#include "base/fs.h"
#include "data/archive/mount_tables.h"
#include "data/sound/sound_decode.h"

namespace halvren::data {
namespace {

constexpr std::uint64_t soundSizeLimit = std::uint64_t{1} << 32;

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

std::optional<std::uint64_t> locationSize(const AssetLocation& location) {
    switch (location.kind) {
        case AssetLocationKind::archive:
            return location.datEntry->size;
        case AssetLocationKind::folder: {
            Result<std::uint64_t> size = fs::fileSize(fs::join(location.folder->folder, location.resolvedPath));
            if (!size) return std::nullopt;
            return *size;
        }
        case AssetLocationKind::package:
            return location.packageEntry->size;
    }
    return std::nullopt;
}

}  // namespace

std::string_view soundArchivePath(SoundArchive archive) {
    return archive == SoundArchive::effects ? "common/sound.dat" : "common/voice.dat";
}

SoundSource soundSourceOverRoots(AssetRoots roots) {
    auto state = std::make_shared<RootsState>(std::move(roots));
    SoundSource source;
    source.findSound = [state](SoundArchive archive, std::string_view name) -> std::optional<std::uint64_t> {
        std::optional<std::string> logical = logicalSoundPath(archive, name);
        if (!logical) return std::nullopt;
        std::optional<AssetLocation> location = findAsset(state->roots, *logical);
        if (!location) return std::nullopt;
        std::optional<std::uint64_t> size = locationSize(*location);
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

std::optional<SoundSource> openSoundSource(const std::string& datFolder) {
    try {
        AssetRoots roots;
        roots.roots.push_back(ArchivesRoot{datFolder, {}});
        auto& archives = std::get<ArchivesRoot>(roots.roots.front());
        for (SoundArchive archive : {SoundArchive::effects, SoundArchive::voice}) {
            Result<const DatArchive*> opened = openArchiveCached(archives, soundArchivePath(archive));
            if (!opened || *opened == nullptr) {
                closeAssetRoots(roots);
                return std::nullopt;
            }
        }
        return soundSourceOverRoots(std::move(roots));
    } catch (const std::bad_alloc&) {
        // Closing is left to the roots' owner going out of scope: the archives
        // close with their files.
        return std::nullopt;
    }
}

void releaseSoundSource(SoundSource& source) {
    source.findSound = nullptr;
    source.decodeSound = nullptr;
}

}  // namespace halvren::data
