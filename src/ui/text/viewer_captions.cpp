/*
 * Builds the viewer's captions in a buffer the caller owns. The views returned point into it, so a
 * caption lasts until the buffer is written again. The two numbered captions share one head and
 * leave the length check to LineWriter's finish.
 */
#include "ui/text/viewer_captions.h"

#include <cstring>

#include "ui/text/line_writer.h"

namespace halvren::ui {

namespace {

using CaptionWriter = LineWriter<256>;

// Number 3 of 12 named a.spr gives "(3/12) a.spr"; returning the writer lets the caller chain on.
CaptionWriter& imageHead(CaptionWriter& out, std::uint64_t number, std::uint64_t count, std::string_view name) {
    return out.text("(").number(number).text("/").number(count).text(") ").text(name);
}

}  // namespace

std::string_view viewerNoImages(CaptionBuffer& buffer) {
    constexpr std::string_view caption = "no images";
    std::memcpy(buffer.data(), caption.data(), caption.size());
    buffer[caption.size()] = '\0';
    return std::string_view(buffer.data(), caption.size());
}

Result<std::string_view> viewerErrorCaption(CaptionBuffer& buffer, std::uint64_t number, std::uint64_t count,
                                            std::string_view name, Error error) {
    // An overflow in any piece is remembered, so the single check in finish covers the whole
    // chain.
    CaptionWriter out(buffer);
    imageHead(out, number, count, name).text(": error ").text(errorName(error));
    return out.finish();
}

Result<std::string_view> viewerCaption(CaptionBuffer& buffer, std::uint64_t number, std::uint64_t count,
                                       std::string_view name, std::uint64_t frame, std::uint64_t frames,
                                       std::uint32_t width, std::uint32_t height, std::string_view suffix) {
    CaptionWriter out(buffer);
    imageHead(out, number, count, name).text("  frame ").number(frame).text("/").number(frames).text("  ");
    out.number(width).text("x").number(height).text(suffix);
    return out.finish();
}

}  // namespace halvren::ui
