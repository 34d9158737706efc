/*
 * Asks the X server once for the state of the keyboard and reports whether either Shift key is
 * down, answering false when the library, its functions or the display cannot be had.
 */
#include "platform/shift_key.h"

#include <dlfcn.h>

#include <cstring>

#include "platform/env.h"

namespace halvren::platform {

namespace {

bool isHeadlessVideoDriver() {
    auto driver = getEnv("SDL_VIDEODRIVER");
    return driver && (*driver == "offscreen" || *driver == "dummy");
}

}  // namespace

bool isShiftHeld() {
    if (isHeadlessVideoDriver() || !hasEnv("DISPLAY")) return false;
    // libX11 is loaded on demand so that the program has no hard link to it.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!x11) return false;
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    using QueryKeymap = int (*)(void*, char*);
    using KeysymToKeycode = unsigned char (*)(void*, unsigned long);
    auto openDisplay = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
    auto queryKeymap = reinterpret_cast<QueryKeymap>(dlsym(x11, "XQueryKeymap"));
    auto toKeycode = reinterpret_cast<KeysymToKeycode>(dlsym(x11, "XKeysymToKeycode"));
    bool held = false;
    // All four functions must be found before one is called, since dlsym gives null for a missing
    // symbol.
    if (openDisplay && closeDisplay && queryKeymap && toKeycode) {
        if (void* display = openDisplay(nullptr)) {
            char keys[32];
            std::memset(keys, 0, sizeof keys);
            queryKeymap(display, keys);
            const unsigned long shiftKeysyms[] = {0xffe1 /* Shift_L */, 0xffe2 /* Shift_R */};
            for (unsigned long keysym : shiftKeysyms) {
                unsigned code = toKeycode(display, keysym);
                // The keymap holds one bit per keycode, 256 of them in 32 bytes: keycode 50 is bit
                // 2 of byte 6. Code 0 means that no key carries the keysym.
                if (code != 0 && (keys[code / 8] & (1 << (code % 8)))) held = true;
            }
            closeDisplay(display);
        }
    }
    dlclose(x11);
    return held;
}

}  // namespace halvren::platform
