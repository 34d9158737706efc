#pragma once

// The world floor's natives by family, each entering its bodies by name.

namespace halvren::world {

// Level loads, progress, the level's name and walking in areas.
void registerLevelNatives();
// Scriptlets, dialogs, fades, the signature, videos and the interface modes.
void registerSceneNatives();
// The party's heroes.
void registerHeroNatives();
// Calls of functions of named objects, here or in a kept level.
void registerObjectCallNatives();
// Sounds and ambient sound objects.
void registerSoundNatives();
// Classes, removal flags, impulses and text effects of objects.
void registerObjectNatives();

}  // namespace halvren::world
