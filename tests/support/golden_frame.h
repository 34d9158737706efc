#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

struct SDL_Renderer;

namespace halvren::testing {

// matchesGoldenPng with tests/golden/ui/<name>.png.
::testing::AssertionResult matchesUiGolden(const std::string& drawnPng, std::string_view name);
// The same against tests/golden/<folder>/<name>.png.
::testing::AssertionResult matchesGolden(const std::string& drawnPng, std::string_view folder, std::string_view name);

// The renderer's current target written as a PNG in `folder`, then compared.
::testing::AssertionResult frameMatchesUiGolden(SDL_Renderer* renderer, const std::string& folder,
                                                std::string_view name);

}  // namespace halvren::testing
