// The paper path shared by the interpreters: the sheet being printed on,
// and where a page ends. eject() is the one place pages leave the
// interpreters: each goes to the sink as it ends, none is kept here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pages/page.h"
#include "pages/stream.h"

namespace preview {

class PageFeeder {
 public:
  PageFeeder(const Sheet& sheet, PageSink sink);

  const Sheet& sheet() const { return sheet_; }
  // Sheets of another kind from the open page on, for a job in another
  // printer language. Only between pages: the open page holds nothing.
  void load(const Sheet& sheet) { sheet_ = sheet; }

  // Puts a dot on the current sheet. A dot outside the printable area is
  // lost, as the printer loses it.
  void put(std::int64_t x, std::int64_t y, std::uint16_t w, std::uint16_t h, bool struck = true);
  // Text set in the printer's type, and an area filled (a rule, a shaded
  // box). Positions as for dots; what reaches off the sheet is cut there.
  // A character is kept when its origin lies across the printable area
  // and down the sheet.
  void put_text(TextRun run);
  // The number a run laid in `ink` on the open page carries (TextRun::ink):
  // 0 for plain black letters.
  std::uint16_t ink_of(const TextInk& ink);
  void put_area(Area area);
  // A line or shape of the plotter language, clipped to its own box cut
  // to the printable area.
  void put_path(Path path);
  // Something was printed that leaves no dot (a blank).
  void mark() {
    if (!marked_) marked_at_ = reading_at_;
    marked_ = true;
  }
  bool marked() const { return marked_; }

  // The offset of the command being read, told by the interpreter before
  // each one, so that a page can name the command that began it.
  void reading_at(std::size_t offset) { reading_at_ = offset; }
  // The offset of the command that first printed on the open page.
  std::size_t marked_at() const { return marked_at_; }

  // Ends the current page, marked or not, hands it to the sink and starts
  // a blank one.
  void eject();
  // The end of the data: the open page goes out when anything was printed
  // on it.
  void finish();
  // The pages handed to the sink so far.
  std::size_t pages() const { return pages_; }

 private:
  // The kinds of what a page holds, in the order a layer paints them.
  enum class Kind : int { area, path, dot, run };
  // Starts a new layer before an item of `kind` when the open one would
  // paint the item before something printed ahead of it that does not lay
  // black only, or paint such an item (`black_only` false) before
  // something else printed ahead of it.
  void lay(Kind kind, bool black_only);
  // Ends the open layer: its dots in order, its counts in layers_.
  void close_layer();
  // Puts the open layer's dots in order and folds away those put twice.
  void compact();
  // Merges the ascending runs [from, middle) and [middle, to) of dots_.
  void merge_runs(std::size_t from, std::size_t middle, std::size_t to);

  Sheet sheet_;
  PageSink sink_;
  std::size_t pages_ = 0;
  std::vector<Dot> dots_;
  std::vector<TextRun> runs_;
  std::vector<Area> areas_;
  std::vector<Path> paths_;
  std::vector<TextInk> inks_;
  std::vector<Layer> layers_;  // the closed layers of the open page
  // Where the open layer starts in each list, and the last kind in paint
  // order it holds at all and of what does not lay black only (-1 none).
  std::size_t areas_from_ = 0;
  std::size_t paths_from_ = 0;
  std::size_t dots_from_ = 0;
  std::size_t runs_from_ = 0;
  int last_kind_ = -1;
  int last_kind_not_black_ = -1;
  std::size_t compacted_size_ = 0;
  bool marked_ = false;
  std::size_t reading_at_ = 0;
  std::size_t marked_at_ = 0;
};

}  // namespace preview
