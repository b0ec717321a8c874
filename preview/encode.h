// Image files of rendered pages, built in memory so that the caller decides
// where and how they are written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "preview/render.h"

namespace preview {

// A PNG of one page: 1-bit greyscale for a bilevel image and for one in
// black whose every pixel is bare paper or full ink (PCL raster cells on
// whole pixels), else 8-bit greyscale; its pHYs chunk carries the resolution, so oblong pixels of
// the exact rendering keep their proportions. Nothing when the encoder
// fails.
std::optional<std::vector<std::uint8_t>> encode_png(const Image& image);

// A PDF of `count` pages, page i drawn from picture(i) (asked for one at a
// time, so a long print never has all its pictures in memory): one page a
// sheet at the sheet's true size, the picture laid over the whole sheet
// (the exact rendering without smoothing between its pixels). Nothing when
// cairo fails or there is no page.
std::optional<std::vector<std::uint8_t>> encode_pdf(std::size_t count,
                                                    const std::function<Image(std::size_t)>& picture);

}  // namespace preview
