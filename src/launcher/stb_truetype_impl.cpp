// The one translation unit that compiles stb_truetype's implementation (with
// stb_rect_pack's, so that glyphs pack tightly into the atlas). Its
// allocations go through operator new, like the rest of the launcher's.
#include <cstddef>
#include <new>

namespace {
void* fontAlloc(std::size_t size) { return ::operator new(size, std::nothrow); }
void fontFree(void* p) { ::operator delete(p); }
}  // namespace

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wcast-qual"
#endif
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_malloc(size, user) ((void)(user), fontAlloc(size))
#define STBTT_free(p, user) ((void)(user), fontFree(p))
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
