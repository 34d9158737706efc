#pragma once

// The closed set of named errors and their names.

#include <cstdint>
#include <string_view>

namespace halvren {

// One closed set of named errors for the whole engine.
enum class Error : std::uint16_t {
#define HV_ERROR(name) name,
#include "base/errors.def"
#undef HV_ERROR
};

std::string_view errorName(Error error);

// Maps an errno value of a failed system call onto the closed set.
Error errorFromErrno(int errnoValue);

}  // namespace halvren
