// Where a page lands on a cairo surface.
#pragma once

namespace preview {

// In the surface's own units (pixels of an image, points of a PDF).
struct Placement {
  double scale_x = 1;  // surface units per sheet unit
  double scale_y = 1;
  double origin_x = 0;  // where the top left of the printable area lands
  double origin_y = 0;
};

}  // namespace preview
