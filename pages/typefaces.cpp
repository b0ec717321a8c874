#include "pages/typefaces.h"

namespace preview {

Typeface proportional_face(int typeface, int weight) {
  if (weight < 0) return Typeface::serif;
  switch (typeface) {
    case 5:      // Times Roman
    case 4101:   // CG Times
    case 4197:   // Garamond
    case 16901:  // Times New Roman
    case 25093:  // Times
    case 4140:   // Century Schoolbook
    case 23:     // Century Schoolbook
    case 4119:   // CG Century Schoolbook
      return Typeface::serif;
    default:
      return Typeface::sans;
  }
}

}  // namespace preview
