// Any bytes as what a terminal sends back: the device attributes reply is
// found inside the bytes (it starts with ESC [ ? and ends with c; one cut
// off at the end starts as one does) or not at all, and the key decoder
// gives the same codes whether the bytes come in one read or in two split
// anywhere (the first byte picks where), every
// code a code page 437 byte, a control character or one of the named keys'
// codes (F2 to F10 as -1 to -9), and holds nothing back once flushed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "terminal/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t split = data[0] % size;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  const terminal::ReplyScan scan = terminal::find_device_attributes(bytes);
  using Found = terminal::ReplyScan::Found;
  if (scan.found != Found::none) {
    if (scan.begin >= scan.end || scan.end > bytes.size()) std::abort();
    const std::string_view reply = bytes.substr(scan.begin, scan.end - scan.begin);
    if (scan.found == Found::whole && (!reply.starts_with("\x1b[?") || !reply.ends_with('c'))) std::abort();
    // Cut off: the start of a reply, as much of it as came.
    const std::string_view start = reply.substr(0, 3);
    if (scan.found == Found::partial && (scan.end != bytes.size() || std::string_view("\x1b[?").substr(0, start.size()) != start)) {
      std::abort();
    }
  }

  std::vector<int> whole, parts;
  terminal::KeyDecoder one, two;
  one.feed(bytes, whole);
  one.flush(whole);
  two.feed(bytes.substr(0, split), parts);
  two.feed(bytes.substr(split), parts);
  two.flush(parts);
  if (whole != parts || one.holding() || two.holding()) std::abort();
  for (const int code : whole) {
    if (code < -9 || code > 255 || code == 0 || code == 0x7f) std::abort();
  }
  return 0;
}
