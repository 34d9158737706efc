#pragma once

// Reads the manifest text of a package or a mod folder.

#include <string>
#include <string_view>

namespace halvren::data {

// The largest manifest read whole.
constexpr std::size_t manifestSizeLimit = 65536;

// The text of a start path's `halvren.mod`: the package entry for a ".hvp"
// path, else the folder's file. Empty on any failure.
std::string readPackageManifestText(std::string_view startPath);

}  // namespace halvren::data
