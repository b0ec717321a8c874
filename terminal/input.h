// What comes back from a terminal: the reply to the primary device
// attributes request (CSI c), and key presses, as the bytes a terminal in
// the VT100/xterm manner sends for them.
//
// The reply is CSI ? Pp ; Pp ; ... c: the first number the terminal's class
// (1 VT100, 62 VT220, 63 VT320, 64 VT420, 65 VT510 and on), the rest the
// features it has, 4 the sixel graphics.
//
// Keys come out as the host language's INKEY() codes: a character as its
// code page 437 byte (typed as UTF-8; one the code page lacks is dropped),
// Enter 13, Esc 27, Backspace 8 (DEL, 127, as terminals send it, too), Tab
// 9; up 5, down 24, left 19, right 4, Home 1, End 6, PgUp 18, PgDn 3, Del 7,
// Ins 22; F1 28, F2 to F10 -1 to -9. A key the host language has no code
// for (F11, F12, a sequence not known) gives nothing, and so does a report
// the terminal sends (a control sequence with a private parameter, such as
// a device attributes reply that came after its time). Control characters
// other than those are their own codes, as DOS gave Ctrl+letter; NUL
// (Ctrl-Space) gives nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

struct DeviceAttributes {
  int terminal_class = 0;
  std::vector<int> features;
  bool sixel() const;
};

// Where a primary device attributes reply is found in `bytes`.
struct ReplyScan {
  enum class Found : uint8_t { none, partial, whole } found = Found::none;
  std::size_t begin = 0, end = 0;  // the reply's bytes (whole), or from where it starts (partial)
  DeviceAttributes attributes;     // whole only
};
// Looks for the first reply in `bytes`, which may also hold keys typed
// before and after it. A reply cut off at the end is `partial`: more bytes
// are to come.
ReplyScan find_device_attributes(std::string_view bytes);

// Turns the bytes a terminal sends for key presses into INKEY() codes,
// keeping a sequence that is cut off at the end of one read for the next.
class KeyDecoder {
 public:
  // Decodes `bytes` after what was held back, appending the codes.
  void feed(std::string_view bytes, std::vector<int>& codes);
  // A lone Esc (or a sequence that never completed) held back: the caller
  // gives it up after a short time with no more bytes, and it becomes the
  // Esc key (and what followed it, as characters).
  bool holding() const { return !held_.empty(); }
  void flush(std::vector<int>& codes);

 private:
  std::string held_;
  // Decodes as much of held_ as is complete; with `all`, an incomplete end
  // too.
  void decode(std::vector<int>& codes, bool all);
};

}  // namespace terminal
