// PCL: raster graphics (ESC * t, ESC * r, ESC * b).
#include "pages/bit_rows.h"
#include "pages/pcl.h"

#include <algorithm>
#include <string>

namespace preview::pcl {

namespace {

// The resolutions a LaserJet prints raster at; others are raised to the
// next one.
int supported_resolution(std::int64_t requested) {
  for (int r : {75, 100, 150, 200, 300}) {
    if (requested <= r) return r;
  }
  return 600;
}

}  // namespace

bool Pcl::on_compression(std::size_t, const Parameter& p) {
  compression_ = p.value;
  return true;
}

bool Pcl::on_raster_skip(std::size_t, const Parameter& p) {
  y_ = std::min(y_ + std::max<std::int64_t>(0, p.value) * pitch(), position_limit);
  return true;
}

bool Pcl::on_raster_start(std::size_t, const Parameter& p) {
  start_raster(p.value == 1 || p.value == 3);
  return true;
}

bool Pcl::on_raster_end(std::size_t, const Parameter& p) {
  raster_ = false;
  if (p.name == 'C') compression_ = 0;
  return true;
}

bool Pcl::on_resolution(std::size_t, const Parameter& p) {
  if (!raster_) resolution_ = supported_resolution(p.value);
  return true;
}

// A raster graphic starts on a whole dot of the print engine: 1/300 inch
// on the 300-dpi LaserJets, whose raster resolutions (75, 100, 150, 300)
// divide 300, 1/600 on the 600-dpi ones that 200 and 600 need. The cursor
// is kept in 1/600 inch, where 3/4 of a 1/6-inch line lands on half a
// 300-dpi dot; it is taken down to the engine dot it lies in.
std::int64_t Pcl::on_engine_dot(std::int64_t units) const {
  const std::int64_t dot = 300 % raster_resolution_ == 0 ? 2 : 1;
  return units - (((units % dot) + dot) % dot);
}

void Pcl::start_raster(bool at_cursor) {
  if (raster_) return;
  raster_ = true;
  raster_resolution_ = resolution_;
  raster_left_ = at_cursor ? on_engine_dot(x_) : 0;
  y_ = on_engine_dot(y_);
}

// Decodes `n` bytes of raster data into row_, keeping no more bytes than
// the printable width can show. False for a method the preview cannot
// decode.
bool Pcl::decode_row(std::span<const std::uint8_t> in, std::size_t keep) {
  row_.clear();
  auto put = [&](std::uint8_t b, std::size_t count) {
    count = std::min(count, keep - std::min(keep, row_.size()));
    row_.insert(row_.end(), count, b);
  };
  switch (compression_) {
    case 0:
      row_.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(std::min(keep, in.size())));
      return true;
    case 1:  // run-length: a repeat count less one, then the byte; a lone last byte is dropped
      for (std::size_t i = 0; i + 1 < in.size(); i += 2) put(in[i + 1], in[i] + 1u);
      return true;
    case 2:  // TIFF PackBits
      for (std::size_t i = 0; i < in.size();) {
        const auto control = static_cast<std::int8_t>(in[i++]);
        if (control >= 0) {
          for (std::size_t k = 0; k <= static_cast<std::size_t>(control) && i < in.size(); ++k) put(in[i++], 1);
        } else if (control != -128) {
          if (i < in.size()) put(in[i++], static_cast<std::size_t>(1 - control));
        }
      }
      return true;
    default:
      return false;
  }
}

bool Pcl::raster_row(std::size_t at, std::int64_t value) {
  const auto n = static_cast<std::size_t>(std::max<std::int64_t>(0, value));
  if (left() < n) {
    fail_cut_short(at, "ESC *b W raster row", announced(n, "byte"));
    return false;
  }
  if (compression_ < 0 || compression_ > 2) {
    fail(at, "ESC *b W: raster compression method " + std::to_string(compression_) + " is not supported");
    return false;
  }
  // A row without ESC * r A starts raster graphics at the left edge.
  start_raster(false);
  const std::int64_t dot = pitch();
  const std::int64_t width = printable().right - raster_left_;
  const auto keep = static_cast<std::size_t>(std::max<std::int64_t>(0, (width + 8 * dot - 1) / (8 * dot)));
  decode_row(data_.subspan(pos_, n), keep);
  pos_ += n;
  // The paper runs out: the row goes to the top of the printable area
  // of the next sheet.
  if (y_ + dot > printable_bottom()) {
    eject();
    y_ = printable_top();
  }
  // Each stretch of black dots in the row at once.
  for_each_stretch(row_, static_cast<std::int64_t>(row_.size()) * 8, [&](std::int64_t first, std::int64_t count) {
    put_source_dots(raster_left_ + first * dot, y_, count, dot, dot);
  });
  feeder_.mark();
  y_ = std::min(y_ + dot, position_limit);
  return true;
}

std::span<const Command> raster_commands() {
  static constexpr Command rows[] = {
      {'*', 'b', 'W', &Pcl::on_raster_row},
      {'*', 'b', 'M', &Pcl::on_compression},
      {'*', 'b', 'Y', &Pcl::on_raster_skip},
      {'*', 'r', 'A', &Pcl::on_raster_start},
      {'*', 'r', 'B', &Pcl::on_raster_end},
      {'*', 'r', 'C', &Pcl::on_raster_end},
      {'*', 't', 'R', &Pcl::on_resolution},
  };
  return rows;
}

}  // namespace preview::pcl
