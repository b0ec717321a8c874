// The outline face a proportional PCL font is drawn in, for PCL text and
// HP-GL/2 labels alike.
#pragma once

#include "pages/page.h"

namespace preview {

// A page printer picks its font by stroke weight before typeface: a
// weight lighter than medium (below 0), which none of its sans-serif
// families has, gives its light serif whatever typeface was asked for.
// Otherwise the Times and Garamond families and the Century Schoolbooks
// are drawn with serifs, the rest (Univers, Helvetica, Arial, ...)
// without.
Typeface proportional_face(int typeface, int weight);

}  // namespace preview
