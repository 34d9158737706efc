#pragma once

// Where sounds are read from: the sound and voice archives.

#include <optional>
#include <string>

#include "data/archive/asset_roots.h"
#include "data/sound/sound_cache.h"

namespace halvren::data {

// The archive of each sound selector, relative to the `dat` folder.
std::string_view soundArchivePath(SoundArchive archive);

// A sound source over asset roots: an entry name of a sound archive is turned
// into its logical path, so an earlier root's asset of that path shadows
// Vardun's entry. The roots are closed when the last copy of the source goes
// (or on releaseSoundSource).
SoundSource soundSourceOverRoots(AssetRoots roots);

// The source start-up builds: one archives root over the `dat` folder with
// common/sound.dat and common/voice.dat opened. The open's error when either
// cannot be opened (the game then runs silent, without a message).
Result<SoundSource> openSoundSource(const std::string& datFolder);

// Drops the source's operations and, with the last copy, closes its roots.
void releaseSoundSource(SoundSource& source);

}  // namespace halvren::data
