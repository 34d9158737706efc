#pragma once

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace halvren::testing {

// An SDL renderer that draws into a small RGBA32 surface: no window, and the
// offscreen video driver when none is chosen. SDL is shut down with it.
class SoftwareRenderer {
public:
    explicit SoftwareRenderer(int side = 8);
    ~SoftwareRenderer();
    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

    bool ok() const { return error_.empty(); }
    // SDL's error text when the set-up failed.
    const std::string& error() const { return error_; }
    SDL_Surface* surface() const { return surface_; }
    SDL_Renderer* renderer() const { return renderer_; }
    // The renderer, from now on the caller's to destroy (before this object
    // goes: the surface stays with it).
    SDL_Renderer* handOver() {
        SDL_Renderer* renderer = renderer_;
        renderer_ = nullptr;
        return renderer;
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::string error_;
};

// A test whose every case gets a fresh software renderer in `renderer_`.
// A test that releases textures in its TearDown calls this TearDown last.
class SoftwareRendererTest : public ::testing::Test {
protected:
    explicit SoftwareRendererTest(int side = 8) : side_(side) {}
    void SetUp() override;
    void TearDown() override;

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;

private:
    int side_;
    std::unique_ptr<SoftwareRenderer> gfx_;
};

}  // namespace halvren::testing
