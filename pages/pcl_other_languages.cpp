// PCL: the other languages of the job: PJL lines and jobs in other
// languages, which the preview steps over, and the way into HP-GL/2 and
// back.
#include "pages/pcl.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

namespace preview::pcl {

// A job language line (@PJL ...) after a universal exit tells the
// printer about the job; it is not printed. Skips it with its line end.
// A job that enters another language (PCL XL, PostScript) is skipped to
// the next universal exit.
bool Pcl::pjl_line(std::size_t at) {
  static constexpr std::string_view tag = "PJL";
  if (left() < tag.size() || !std::equal(tag.begin(), tag.end(), data_.begin() + static_cast<std::ptrdiff_t>(pos_))) {
    return false;
  }
  const std::size_t from = pos_;
  while (pos_ < data_.size() && data_[pos_] != '\n' && data_[pos_] != esc) ++pos_;
  std::string line(data_.begin() + static_cast<std::ptrdiff_t>(from), data_.begin() + static_cast<std::ptrdiff_t>(pos_));
  if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
  for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (line.find("ENTER") != std::string::npos && line.find("LANGUAGE") != std::string::npos &&
      line.find("PCL", line.find("LANGUAGE")) == std::string::npos) {
    const bool xl = line.find("PCLXL") != std::string::npos;
    note(at, xl ? "PCL XL is not drawn: the job is skipped to its end"
                : "a job in another printer language is not drawn: it is skipped to its end");
    skip_to_universal_exit();
  } else if (line.find("PCLXL") != std::string::npos) {
    note(at, "PCL XL is not drawn: the job is skipped to its end");
    skip_to_universal_exit();
  }
  return true;
}

void Pcl::skip_to_universal_exit() {
  static constexpr std::string_view exit = "\x1b%-12345X";
  const auto it = std::search(data_.begin() + static_cast<std::ptrdiff_t>(pos_), data_.end(), exit.begin(), exit.end());
  pos_ = static_cast<std::size_t>(it - data_.begin());
}

// ESC % n B enters HP-GL/2 (n = 0: the pen where HP-GL/2 left it, 1: the
// pen at the cursor), ESC % n A returns to PCL (n = 0: the cursor where
// PCL left it, 1: the cursor at the pen). The HP-GL/2 reader
// (pages/hpgl.h) takes the data up to each ESC; PCL sequences in between
// are carried out as PCL, and ESC %, ESC E end HP-GL/2 for PCL to read
// them.
bool Pcl::on_language(std::size_t, const Parameter& p) {
  if (p.name == 'X' && p.value == -12345) {  // universal exit: a new job
    noted_hpgl_ = false;
    hpgl_.new_job();
    return true;
  }
  const std::int64_t top = feeder_.sheet().origin_y;
  if (p.name == 'A') {
    if (p.value == 1) {
      const hpgl::Vec pen = hpgl_.pen_on_page();
      const Point on_page{std::llround(std::clamp(pen.x, -1e9, 1e9)), std::llround(std::clamp(pen.y, -1e9, 1e9)) + top};
      const Point at_pen = from_logical(on_page, direction_);
      x_ = std::clamp<std::int64_t>(at_pen.x, 0, position_limit);
      y_ = std::clamp<std::int64_t>(at_pen.y, 0, position_limit);
    }
    return true;
  }
  if (p.name != 'B') return true;
  noted_hpgl_ = true;
  if (p.value == 1) {
    const Point cursor = to_logical({x_, y_}, direction_);
    hpgl_.move_pen_to_page({static_cast<double>(cursor.x), static_cast<double>(cursor.y - top)});
  }
  const hpgl::Hpgl::Note note_it = [this](std::size_t offset, std::string message) { note(offset, std::move(message)); };
  for (;;) {
    pos_ = hpgl_.read(data_, pos_, feeder_, picture_frame(), note_it);
    if (pos_ + 1 >= data_.size()) return false;
    const std::uint8_t next = data_[pos_ + 1];
    if (next == '%' || next == 'E') return false;  // read on from here
    // A PCL sequence inside HP-GL/2: carried out, then back to HP-GL/2.
    const std::size_t esc_at = pos_++;
    escape(esc_at);
    if (error_) return false;
  }
}

std::span<const Command> other_languages_commands() {
  static constexpr Command rows[] = {
      {'%', 0, 0, &Pcl::on_language},
  };
  return rows;
}

}  // namespace preview::pcl
