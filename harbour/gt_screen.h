// Harbour's screen (its GT) as the text screen of the emulated adapter: text
// the chart commands write in a text mode lands among the application's own
// output, where SAVESCREEN() sees it.
#pragma once

#include "gfx/adapter.h"
#include "gfx/render.h"

namespace harbour {

// None of these unwind: they only write Harbour's screen buffer.
class GtScreen final : public gfx::TextSink {
 public:
  // Cells beyond Harbour's MaxRow()/MaxCol() are not shown. Harbour's
  // cursor stays where the application left it.
  void put(int16_t row, int16_t column, gfx::TextCell cell) override;
  void scroll_up(int16_t rows, int16_t columns) override;
  // The whole of Harbour's screen, blank in attribute 07 as after a video
  // mode set.
  void clear() override;

  // The screen as `adapter` shows it, with what the application wrote on
  // Harbour's screen (gt_cells.h) in place of its text cells (as far as
  // both reach) in a text mode, so that a snapshot of a text mode shows the
  // application's output with the chart commands' text.
  static gfx::Image picture(const gfx::Adapter& adapter);
};

}  // namespace harbour
