// PCL: what the preview does not draw and steps over: PJL lines, jobs in
// other languages, HP-GL/2.
#include "pages/pcl.h"

#include <algorithm>
#include <cctype>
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

// HP-GL/2 is not drawn: its commands are skipped to the return to PCL
// (ESC % n A), a reset or a universal exit. (ESC % n B is where an HP-GL/2
// reader of its own, with its own command groups, would take over the data
// and hand it back at that return.)
bool Pcl::on_language(std::size_t at, const Parameter& p) {
  if (p.name == 'X' && p.value == -12345) {  // universal exit: a new job
    noted_hpgl_ = false;
    return true;
  }
  if (p.name != 'B') return true;
  if (!noted_hpgl_) note(at, "HP-GL/2 graphics are not drawn");
  noted_hpgl_ = true;
  while (pos_ + 1 < data_.size()) {
    if (data_[pos_] == esc && (data_[pos_ + 1] == '%' || data_[pos_ + 1] == 'E')) {
      if (data_[pos_ + 1] == 'E') return false;
      std::size_t q = pos_ + 2;
      while (q < data_.size() && (data_[q] == '-' || data_[q] == '+' || (data_[q] >= '0' && data_[q] <= '9'))) ++q;
      if (q < data_.size() && (data_[q] == 'A' || data_[q] == 'X')) return false;  // read on from here
    }
    ++pos_;
  }
  pos_ = data_.size();
  return false;
}

std::span<const Command> other_languages_commands() {
  static constexpr Command rows[] = {
      {'%', 0, 0, &Pcl::on_language},
  };
  return rows;
}

}  // namespace preview::pcl
