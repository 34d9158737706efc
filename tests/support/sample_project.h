#pragma once

#include <string>
#include <vector>

// The sample project that the build writes and the main job plays: a hall
// with a notice board and a door, the party's opening line, and the cellar
// behind the door where two heroes fight three rats. Vardun's own data come
// from the sample game folder.
namespace halvren::testing {

struct SampleProjectFile {
    std::string path;  // relative to the project folder, "/"-separated
    std::string bytes;
};

inline constexpr const char* kSampleProjectLocation = "hall";
inline constexpr const char* kSampleProjectBattle = "cellar";

// Every file of the project, in the order they are written.
std::vector<SampleProjectFile> sampleProjectFiles();

// The input script the headless main job plays (demo.input): the line read,
// the board clicked, the walk to the door, then the battle to its end, each
// level-up sheet accepted, with the shot taken on the way.
std::string sampleProjectDemoInput();

}  // namespace halvren::testing
