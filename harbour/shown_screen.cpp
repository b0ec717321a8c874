#include "harbour/shown_screen.h"

namespace harbour {
namespace {
ShownScreen* current_shown_screen = nullptr;
}

ShownScreen* shown_screen() { return current_shown_screen; }
void set_shown_screen(ShownScreen* screen) { current_shown_screen = screen; }

}  // namespace harbour
