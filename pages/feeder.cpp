#include "pages/feeder.h"

#include <algorithm>
#include <utility>

namespace preview {
namespace {

// A pass struck twice, or the same line overprinted again and again, adds
// dots that are already there. Duplicates are folded away whenever the
// list has doubled, so the list stays bounded by the dots of the sheet.
constexpr std::size_t compact_threshold = std::size_t{1} << 16;

}  // namespace

PageFeeder::PageFeeder(const Sheet& sheet, PageSink sink) : sheet_(sheet), sink_(std::move(sink)) {}

void PageFeeder::put(std::int64_t x, std::int64_t y, std::uint16_t w, std::uint16_t h, bool struck) {
  mark();
  if (x < 0 || y < 0 || x >= sheet_.printable_width || y >= sheet_.printable_height) return;
  lay(Kind::dot, true);
  dots_.push_back(Dot{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), w, h, struck});
  const std::size_t open = dots_.size() - dots_from_;
  if (open >= compact_threshold && open >= 2 * (compacted_size_ - dots_from_)) compact();
}

void PageFeeder::put_text(TextRun run) {
  mark();
  const Sheet& s = sheet_;
  if (run.pitch <= 0 || run.size <= 0) return;
  // Characters whose origin lies outside the printable width, or above or
  // below the sheet, are lost, as a printer drops what it cannot reach.
  // A line in the border at the top of a page printer's sheet (its first
  // line under a top margin of 0, 1/8 inch down) is drawn, as GhostPCL
  // draws it. Along the line: at 0 degrees the origin is the left edge of
  // the character's cell.
  const Heading h = heading_of(run.direction);
  const auto origin = [&](std::int64_t i) {
    return std::pair{run.x + h.x * i * run.pitch, run.baseline + h.y * i * run.pitch};
  };
  const auto inside = [&](std::int64_t i) {
    const auto [x, y] = origin(i);
    return x >= 0 && x < s.printable_width && y >= -s.origin_y && y < s.height - s.origin_y;
  };
  // A run goes on the one before when it continues it: same line, same
  // type, the next cell. (Most characters come one by one this way.)
  const auto continues = [&](const TextRun& last) {
    const std::int64_t along = std::int64_t{last.pitch} * static_cast<std::int64_t>(last.text.size());
    return last.direction == run.direction && last.pitch == run.pitch && last.size == run.size &&
           last.width == run.width && last.face == run.face && last.style == run.style &&
           last.ink == run.ink && std::int64_t{last.x} + h.x * along == run.x &&
           std::int64_t{last.baseline} + h.y * along == run.baseline;
  };
  // (Only within the open layer: a run goes where it was printed.)
  const auto continues_open = [&] {
    return runs_.size() > runs_from_ && continues(runs_.back());
  };
  if (run.text.size() == 1 && run.direction % 90 == 0 && inside(0)) {
    lay(Kind::run, lays_black_only(run));
    if (continues_open()) {
      runs_.back().text += run.text[0];
      return;
    }
  }
  // The characters in the printable area are one stretch of the line.
  std::size_t first = 0;
  while (first < run.text.size() && !inside(static_cast<std::int64_t>(first))) ++first;
  std::size_t end = first;
  while (end < run.text.size() && inside(static_cast<std::int64_t>(end))) ++end;
  if (first == end) return;
  lay(Kind::run, lays_black_only(run));
  const auto [x, y] = origin(static_cast<std::int64_t>(first));
  run.x = static_cast<std::int32_t>(x);
  run.baseline = static_cast<std::int32_t>(y);
  run.text = run.text.substr(first, end - first);
  if (continues_open()) {
    runs_.back().text += run.text;
    return;
  }
  runs_.push_back(std::move(run));
}

std::uint16_t PageFeeder::ink_of(const TextInk& ink) {
  if (ink.plain()) return 0;
  // A page holds a few inks; the one asked for is mostly the last.
  for (std::size_t i = inks_.size(); i-- > 0;) {
    if (inks_[i] == ink) return static_cast<std::uint16_t>(i + 1);
  }
  if (inks_.size() >= 0xFFFF) return static_cast<std::uint16_t>(inks_.size());  // a page of 65,535 inks: the last
  inks_.push_back(ink);
  return static_cast<std::uint16_t>(inks_.size());
}

void PageFeeder::put_area(Area area) {
  mark();
  const std::int64_t left = std::max<std::int64_t>(0, area.x);
  const std::int64_t top = std::max<std::int64_t>(0, area.y);
  const std::int64_t right = std::min<std::int64_t>(sheet_.printable_width, std::int64_t{area.x} + area.w);
  const std::int64_t bottom = std::min<std::int64_t>(sheet_.printable_height, std::int64_t{area.y} + area.h);
  if (right <= left || bottom <= top) return;
  area.x = static_cast<std::int32_t>(left);
  area.y = static_cast<std::int32_t>(top);
  area.w = static_cast<std::int32_t>(right - left);
  area.h = static_cast<std::int32_t>(bottom - top);
  lay(Kind::area, lays_black_only(area));
  areas_.push_back(area);
}

void PageFeeder::put_path(Path path) {
  mark();
  Rect& c = path.clip;
  const std::int64_t left = std::max<std::int64_t>(0, c.x);
  const std::int64_t top = std::max<std::int64_t>(0, c.y);
  const std::int64_t right = std::min<std::int64_t>(sheet_.printable_width, std::int64_t{c.x} + c.w);
  const std::int64_t bottom = std::min<std::int64_t>(sheet_.printable_height, std::int64_t{c.y} + c.h);
  if (right <= left || bottom <= top || path.points.empty()) return;
  c = Rect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right - left),
           static_cast<std::int32_t>(bottom - top)};
  lay(Kind::path, lays_black_only(path));
  paths_.push_back(std::move(path));
}

void PageFeeder::lay(Kind kind, bool black_only) {
  const int k = static_cast<int>(kind);
  if ((black_only ? last_kind_not_black_ : last_kind_) > k) close_layer();
  last_kind_ = std::max(last_kind_, k);
  if (!black_only) last_kind_not_black_ = std::max(last_kind_not_black_, k);
}

void PageFeeder::close_layer() {
  compact();
  const auto count = [](std::size_t size, std::size_t& from) {
    const auto n = static_cast<std::uint32_t>(size - from);
    from = size;
    return n;
  };
  layers_.push_back(Layer{count(areas_.size(), areas_from_), count(paths_.size(), paths_from_),
                          count(dots_.size(), dots_from_), count(runs_.size(), runs_from_)});
  last_kind_ = last_kind_not_black_ = -1;
}

void PageFeeder::compact() {
  // The interpreters put the dots down mostly in order, row after row or
  // line after line; a pass struck again, or an image set beside another
  // on the same line, starts a new ascending run. The runs are merged
  // pairwise, each merge only over the stretch where the two overlap.
  // Only the open layer's dots: the dots of a layer before are painted
  // under what came between.
  const std::size_t from = dots_from_;
  const auto open = dots_.begin() + static_cast<std::ptrdiff_t>(from);
  std::vector<std::size_t> bounds{from};
  for (std::size_t i = std::max<std::size_t>(compacted_size_, from + 1); i < dots_.size(); ++i) {
    if (dots_[i] < dots_[i - 1]) bounds.push_back(i);
  }
  bounds.push_back(dots_.size());
  // Dots in no order to speak of (runs of a few dots each) are sorted
  // faster than merged.
  if (bounds.size() > 2 + (dots_.size() - from) / 64) {
    std::sort(open, dots_.end());
    bounds = {from, dots_.size()};
  }
  while (bounds.size() > 2) {
    std::vector<std::size_t> merged{from};
    std::size_t k = 0;
    for (; k + 2 < bounds.size(); k += 2) {
      merge_runs(bounds[k], bounds[k + 1], bounds[k + 2]);
      merged.push_back(bounds[k + 2]);
    }
    if (k + 1 < bounds.size()) merged.push_back(bounds[k + 1]);  // the odd run out
    bounds = std::move(merged);
  }
  dots_.erase(std::unique(open, dots_.end()), dots_.end());
  compacted_size_ = dots_.size();
}

void PageFeeder::merge_runs(std::size_t from, std::size_t middle, std::size_t to) {
  const auto mid = dots_.begin() + static_cast<std::ptrdiff_t>(middle);
  const auto first = std::upper_bound(dots_.begin() + static_cast<std::ptrdiff_t>(from), mid, *mid);
  const auto last = std::lower_bound(mid, dots_.begin() + static_cast<std::ptrdiff_t>(to), *(mid - 1));
  std::inplace_merge(first, mid, last);
}

void PageFeeder::eject() {
  // A page of one layer keeps none: most pages are.
  if (layers_.empty()) {
    compact();
  } else {
    close_layer();
  }
  Page page{sheet_,           std::move(dots_),  std::move(runs_),  std::move(areas_),
            std::move(paths_), std::move(inks_), std::move(layers_)};
  dots_.clear();
  inks_.clear();
  paths_.clear();
  runs_.clear();
  areas_.clear();
  layers_.clear();
  areas_from_ = paths_from_ = dots_from_ = runs_from_ = 0;
  last_kind_ = last_kind_not_black_ = -1;
  compacted_size_ = 0;
  marked_ = false;
  ++pages_;
  if (sink_) sink_(std::move(page));
}

void PageFeeder::finish() {
  if (marked_) eject();
}

}  // namespace preview
