#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

struct SDL_Renderer;

namespace halvren::testing {

// Compares a drawn PNG file with tests/golden/ui/<name>.png, both decoded by
// the reference decoder, pixel for pixel; the first differing pixel is told.
// With HALVREN_UPDATE_GOLDENS=1 the drawn file replaces the golden instead
// (a person looks at it before it is committed).
::testing::AssertionResult matchesUiGolden(const std::string& drawnPng, std::string_view name);

// The renderer's current target written as a PNG in `folder`, then compared.
::testing::AssertionResult frameMatchesUiGolden(SDL_Renderer* renderer, const std::string& folder,
                                                std::string_view name);

}  // namespace halvren::testing
