// A page's picture as it is laid out in memory (rows `stride` bytes apart,
// painted in place by cairo) and its PNG: the depth chosen from what the
// picture holds, every pixel decoded back.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

#include "preview/encode.h"
#include "support/preview_support.h"

namespace {

using namespace testing_support;

// An asymmetric "F" of full ink, 13 x 5 pixels in rows of 16 bytes. The
// bytes past the width are set to a grey: they are not the picture's, and
// no encoder may read them as such.
preview::Image f_picture(std::uint8_t ink_grey, bool bilevel) {
  preview::Image image;
  image.width = 13;
  image.height = 5;
  image.stride = 16;
  image.dots_per_inch_x = image.dots_per_inch_y = 300;
  image.ink_grey = ink_grey;
  image.bilevel = bilevel;
  image.ink = preview::Pixels(static_cast<std::size_t>(image.stride * image.height));
  const char* rows[] = {"#############", "##...........", "########.....", "##...........", "##..........."};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) image.row(y)[x] = rows[y][x] == '#' ? 255 : 0;
    std::fill(image.row(y) + image.width, image.row(y) + image.stride, std::uint8_t{0x80});
  }
  return image;
}

struct Decoded {
  int bit_depth = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> grey;  // 8 bits a pixel, whatever the file's depth
};

Decoded decode(const std::vector<std::uint8_t>& file) {
  Decoded d;
  if (file.size() <= 24) return d;
  d.bit_depth = file[24];  // IHDR's bit depth
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return d;
  image.format = PNG_FORMAT_GRAY;
  d.width = static_cast<int>(image.width);
  d.height = static_cast<int>(image.height);
  d.grey.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, d.grey.data(), 0, nullptr)) return Decoded{};
  return d;
}

TEST(PreviewImage, PngDepthFollowsWhatThePictureHolds) {
  struct Case {
    const char* name;
    std::uint8_t ink_grey;
    bool bilevel;
    int grey_pixel;  // at the end of the last row: a coverage that is neither paper nor full ink, or -1
    int bit_depth;
    std::uint8_t ink_shows_as;
  };
  const Case cases[] = {
      {"toner, only paper and full ink", 0x00, false, -1, 1, 0x00},
      // Given up at its last row: the 1-bit PNG begun is thrown away.
      {"toner, one grey pixel in the last row", 0x00, false, 0x80, 8, 0x00},
      {"ribbon ink keeps its grey", 0x22, false, -1, 8, 0x22},
      {"a bilevel picture shows full ink as black", 0x22, true, -1, 1, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    preview::Image image = f_picture(c.ink_grey, c.bilevel);
    if (c.grey_pixel >= 0) image.row(image.height - 1)[image.width - 1] = static_cast<std::uint8_t>(c.grey_pixel);
    const auto file = preview::encode_png(image);
    ASSERT_TRUE(file);
    const Decoded got = decode(*file);
    EXPECT_EQ(got.bit_depth, c.bit_depth);
    ASSERT_EQ(got.width, image.width);
    ASSERT_EQ(got.height, image.height);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const std::uint8_t ink = image.at(x, y);
        const int want = ink == 0 ? 255 : ink == 255 ? c.ink_shows_as : 255 - ink;
        ASSERT_EQ(got.grey[static_cast<std::size_t>(y * got.width + x)], want) << x << "," << y;
      }
    }
  }
}

// cairo wants an image surface's rows 4-byte aligned: a Letter sheet at
// 300 per inch is 2550 pixels wide and its rows 2552 bytes apart, the two
// past the width bare paper.
TEST(PreviewImage, RowsAreCairosStrideApartAndBarePaperPastTheWidth) {
  const std::string page = esc + "E" + esc + "*t75R" + esc + "*r0A" + esc + "*b2W" + bytes({0xFF, 0xFF}) + esc +
                           "*rB" + "\f";
  const preview::Interpretation read =
      preview::interpret(as_bytes(page), preview::Language::pcl, preview::Paper::letter);
  ASSERT_FALSE(read.error);
  ASSERT_EQ(read.pages.size(), 1u);
  for (const int dpi : {300, 201}) {
    SCOPED_TRACE(std::to_string(dpi) + " per inch");
    const preview::Image image = preview::render_paper(read.pages[0], dpi);
    ASSERT_GT(image.width, 0);
    EXPECT_GE(image.stride, image.width);
    EXPECT_LT(image.stride, image.width + 4);
    EXPECT_EQ(image.stride % 4, 0);
    ASSERT_EQ(image.ink.size(), static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(image.height));
    std::size_t inked = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = image.width; x < image.stride; ++x) ASSERT_EQ(image.row(y)[x], 0) << x << "," << y;
      inked += static_cast<std::size_t>(std::count(image.row(y), image.row(y) + image.width, 255));
    }
    EXPECT_GT(inked, 0u) << "the raster row is drawn";
  }
  EXPECT_EQ(preview::render_paper(read.pages[0], 300).stride, 2552);
}

}  // namespace
