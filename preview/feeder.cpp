#include "preview/feeder.h"

#include <algorithm>

namespace preview {
namespace {

// A pass struck twice, or the same line overprinted again and again, adds
// dots that are already there. Duplicates are folded away whenever the
// list has doubled, so the list stays bounded by the dots of the sheet.
constexpr std::size_t compact_threshold = std::size_t{1} << 16;

}  // namespace

PageFeeder::PageFeeder(const Sheet& sheet) : sheet_(sheet) {}

void PageFeeder::put(std::int64_t x, std::int64_t y, std::uint16_t w, std::uint16_t h, bool struck) {
  marked_ = true;
  if (x < 0 || y < 0 || x >= sheet_.printable_width || y >= sheet_.printable_height) return;
  dots_.push_back(Dot{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), w, h, struck});
  if (dots_.size() >= compact_threshold && dots_.size() >= 2 * compacted_size_) compact();
}

void PageFeeder::compact() {
  std::sort(dots_.begin(), dots_.end());
  dots_.erase(std::unique(dots_.begin(), dots_.end()), dots_.end());
  compacted_size_ = dots_.size();
}

bool PageFeeder::eject() {
  compact();
  done_.push_back(Page{sheet_, std::move(dots_)});
  dots_.clear();
  compacted_size_ = 0;
  marked_ = false;
  return done_.size() <= max_pages;
}

std::vector<Page> PageFeeder::finish() {
  if (marked_) eject();
  return std::move(done_);
}

}  // namespace preview
