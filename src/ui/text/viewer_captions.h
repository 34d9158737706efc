#pragma once

// The archive viewer's one-line captions.

#include <array>
#include <cstdint>
#include <string_view>

#include "base/result.h"

namespace halvren::ui {

// The caller's buffer of one caption; the text is followed by a zero byte.
// After NoSpaceLeft it holds the caption cut to 255 bytes.
using CaptionBuffer = std::array<char, 256>;

// "no images".
std::string_view viewerNoImages(CaptionBuffer& buffer);

// "(<number>/<count>) <name>: error <ErrorName>"; NoSpaceLeft when it does
// not fit with its zero byte.
Result<std::string_view> viewerErrorCaption(CaptionBuffer& buffer, std::uint64_t number, std::uint64_t count,
                                            std::string_view name, Error error);

// "(<number>/<count>) <name>  frame <frame>/<frames>  <w>x<h>" and the
// suffix; NoSpaceLeft when it does not fit with its zero byte.
Result<std::string_view> viewerCaption(CaptionBuffer& buffer, std::uint64_t number, std::uint64_t count,
                                       std::string_view name, std::uint64_t frame, std::uint64_t frames,
                                       std::uint32_t width, std::uint32_t height, std::string_view suffix);

}  // namespace halvren::ui
