/*
 * Looks at assets without loading them whole. Each query resolves the logical path through
 * findAsset, then handles the result by where it lies: an archive, a loose folder or a package.
 */
#include "data/archive/asset_probe.h"

#include <algorithm>

#include "base/fs.h"
#include "data/archive/mount_tables.h"

namespace halvren::data {

namespace {

// Reads from `offset` until the buffer is full, `available` bytes are read or
// a read returns nothing.
AssetHeader readPrefix(const fs::ReadFile& file, std::uint64_t offset, std::uint64_t available, char* buffer,
                       std::size_t length) {
    // Compared in 64 bits before narrowing, so a huge size is not cut off. A 64-byte buffer and a
    // 20-byte entry give 20, which keeps the read out of the next entry.
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length, available));
    std::size_t got = 0;
    while (got < wanted) {
        auto read = file.readAt(offset + got, buffer + got, wanted - got);
        // A failed read discards earlier bytes and reports not found, whereas an early end below
        // keeps them.
        if (!read) return {};
        if (*read == 0) break;
        got += *read;
    }
    return {got, true};
}

}  // namespace

AssetHeader readAssetHeader(AssetRoots& roots, std::string_view logicalPath, char* buffer, std::size_t length) {
    auto location = findAsset(roots, logicalPath);
    if (!location) return {};
    switch (location->kind) {
        case AssetLocationKind::archive:
            return readPrefix(location->archive->file, location->datEntry->offset, location->datEntry->size, buffer,
                              length);
        case AssetLocationKind::folder: {
            auto file = fs::ReadFile::open(fs::join(location->folder->folder, location->resolvedPath));
            if (!file) return {};
            return readPrefix(*file, 0, file->size(), buffer, length);
        }
        case AssetLocationKind::package:
            return readPrefix(location->package->file, location->packageEntry->offset, location->packageEntry->size,
                              buffer, length);
    }
    return {};
}

bool assetPresent(AssetRoots& roots, std::string_view logicalPath) {
    auto location = findAsset(roots, logicalPath);
    if (!location) return false;
    // Archive and package entries count once located; only a loose file is checked on disk.
    if (location->kind != AssetLocationKind::folder) return true;
    return fs::fileSize(fs::join(location->folder->folder, location->resolvedPath)).ok();
}

// A name that yields no logical path counts as absent.
bool hasVoiceFile(AssetRoots& roots, std::string_view fileName) {
    auto logical = logicalPathOfEntry("common/voice.dat", fileName);
    return logical && assetPresent(roots, *logical);
}

}  // namespace halvren::data
