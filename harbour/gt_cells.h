// The one reader of Harbour's screen buffer (its GT core's cells), for a
// snapshot under any terminal driver (gt_screen.h) and for GTSX's window.
#pragma once

#include <vector>

#include "gfx/adapter.h"
#include "hbgtcore.h"

namespace harbour {

// Which of the core's two buffers: what the application has written (what
// SAVESCREEN() gives), or what the driver shows (written as of the last
// refresh; DISPBEGIN() holds it back).
enum class GtBuffer { written, shown };

// `rows` by `columns` cells of `gt` from the top left, as the adapter's
// text cells: each character as its code page 437 byte (Harbour's buffer
// holds Unicode; Harbour's code page 437 keeps 0x00-0x1F as the control
// codes; a character the code page lacks shows as '?'), its colour as the
// attribute. Cells outside Harbour's screen stay blank in attribute 07.
// The caller holds `gt` (a driver's own, or hb_gt_Base()'s).
std::vector<gfx::TextCell> read_gt_cells(PHB_GT gt, int rows, int columns, GtBuffer buffer);

}  // namespace harbour
