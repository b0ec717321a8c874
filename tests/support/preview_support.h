// Helpers for the tests of the print preview: printer data as strings and
// exact renderings as rows of text.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "pages/interpret.h"
#include "preview/render.h"

namespace testing_support {

inline const std::string esc = "\x1b";

inline std::span<const std::uint8_t> as_bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Bytes given as numbers, for column and raster data.
inline std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// nL nH of a count.
inline std::string count16(std::size_t n) { return bytes({static_cast<int>(n % 256), static_cast<int>(n / 256)}); }

inline preview::Interpretation escp(const std::string& data, preview::Paper paper = preview::Paper::a4) {
  return preview::interpret_escp(as_bytes(data), paper);
}

inline preview::Interpretation pcl(const std::string& data, preview::Paper paper = preview::Paper::a4) {
  return preview::interpret_pcl(as_bytes(data), paper);
}

// The exact rendering from the top left of the printable area to the last
// row and column holding a dot, '#' for a dot and '.' for none. A dot above
// or left of the printable area (which must not happen) shows as a row
// "outside".
inline std::vector<std::string> dots_picture(const preview::Image& image) {
  int last_x = -1;
  int last_y = -1;
  bool outside = false;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.at(x, y) == 0) continue;
      if (x < image.origin_x || y < image.origin_y) outside = true;
      last_x = std::max(last_x, x);
      last_y = std::max(last_y, y);
    }
  }
  std::vector<std::string> rows;
  if (outside) rows.push_back("outside");
  for (int y = image.origin_y; y <= last_y; ++y) {
    std::string row;
    for (int x = image.origin_x; x <= last_x; ++x) row += image.at(x, y) != 0 ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

inline std::vector<std::string> dots_picture(const preview::Page& page) {
  return dots_picture(preview::render_dots(page));
}

// The page with its dots alone: no text, no filled areas.
inline preview::Page dots_only(preview::Page page) {
  page.runs.clear();
  page.areas.clear();
  return page;
}

// `picture` moved right by `columns` and down by `rows`, padded with '.'.
inline std::vector<std::string> shifted(const std::vector<std::string>& picture, int columns, int rows) {
  const std::size_t width = picture.empty() ? 0 : picture[0].size();
  std::vector<std::string> out(static_cast<std::size_t>(rows),
                               std::string(width + static_cast<std::size_t>(columns), '.'));
  for (const std::string& r : picture) out.push_back(std::string(static_cast<std::size_t>(columns), '.') + r);
  return out;
}

// Pictures stacked, the wider padded with '.' on the right.
inline std::vector<std::string> stacked(std::vector<std::string> top, const std::vector<std::string>& bottom) {
  top.insert(top.end(), bottom.begin(), bottom.end());
  std::size_t width = 0;
  for (const std::string& r : top) width = std::max(width, r.size());
  for (std::string& r : top) r.resize(width, '.');
  return top;
}

}  // namespace testing_support

namespace preview {

// Sheets in test failures by their kind and size rather than their bytes.
inline void PrintTo(const Sheet& s, std::ostream* os) {
  *os << (s.shape == DotShape::round_pin ? "dot-matrix" : "page-printer") << " sheet " << s.width << " x " << s.height
      << " in 1/" << s.units_x << " x 1/" << s.units_y << " inch";
}

}  // namespace preview
