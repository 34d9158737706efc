#pragma once

// Vardun's variables files: name and value pairs per object.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

// The key = value lines of a Vardun object's .var file.
namespace halvren::data {

struct VarPair {
    std::string key;
    std::string value;
};

std::vector<VarPair> parseVariables(std::string_view text);

// "variables\" + object name + ".var", NoSpaceLeft beyond 112 bytes.
Result<std::string> variablesEntryName(std::string_view objectName);

}  // namespace halvren::data
