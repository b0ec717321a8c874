// Image files of rendered pages, built in memory so that the caller decides
// where and how they are written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <optional>
#include <vector>

#include "preview/paint.h"
#include "preview/render.h"

namespace preview {

// A PNG of one page: 1-bit greyscale for a bilevel image and for one in
// black whose every pixel is bare paper or full ink (PCL raster cells on
// whole pixels), else 8-bit greyscale; its pHYs chunk carries the
// resolution, so oblong pixels of the exact rendering keep their
// proportions. A picture with colour is 8-bit RGB. Nothing when the
// encoder fails.
std::optional<std::vector<std::uint8_t>> encode_png(const Image& image);

// A PDF of the pages, one page a sheet at the sheet's true size, each
// painted from the page itself (preview/paint.h) in the look given: dots
// as shapes, the printed text as text that can be selected and searched.
// Nothing when cairo fails or there is no page.
std::optional<std::vector<std::uint8_t>> encode_pdf(std::span<const Page> pages, Look look = Look::paper);

}  // namespace preview
