#include "text/x_screen.h"

#include <algorithm>

#include "host/host.h"

// Stored images come from files the application reads back, so a damaged or
// hostile stream must not reach outside the packed text or the result block.
// The choices for data that no well-formed image holds:
// - A literal run that would pass the end of its plane writes the cells up
//   to the end and still takes all its c data bytes from the stream, so the
//   runs after it keep their places; the next run then finds the plane full.
// - A repeat run that would pass the end of its plane fills it to the end.
// - A run that would pass the end of the packed bytes writes what the bytes
//   give: a literal its bytes that are there, a repeat whose count byte is
//   the last byte nothing (it has no byte to repeat).
// Input positions are kept wider than 16 bits: near the end of a 32,767-byte
// stream a 16-bit position plus a count would wrap negative and read before
// the text.
void screen_unpack(const unsigned char* packed, uint16_t packed_length, unsigned char* image, int16_t cells) {
  const int32_t end = packed_length;
  const int32_t plane_cells = cells;
  int32_t i = 0;  // next byte of the stream
  int32_t h = 0;  // next cell of the current plane
  int32_t p = 0;  // 0: character bytes, 1: attribute bytes
  while (i < end) {
    // Made at the start of every run, an empty one too: after a full
    // attribute plane this brings h back to its first cell and p stays 1.
    if (h == plane_cells) {
      h = 0;
      p = 1;
    }
    const auto count = static_cast<int8_t>(packed[i]);
    ++i;
    const int32_t room = plane_cells - h;
    if (count > 0) {
      const int32_t cut = std::min({int32_t{count}, room, end - i});
      for (int32_t k = 0; k < cut; ++k) image[2 * (h + k) + p] = packed[i + k];
      h += cut;
      i = std::min(i + count, end);
    } else {
      if (i == end) break;  // the count byte was the last byte: no data byte
      const int32_t cut = std::min(-int32_t{count}, room);
      for (int32_t k = 0; k < cut; ++k) image[2 * (h + k) + p] = packed[i];
      h += cut;
      ++i;
    }
  }
}

// The sizes X_SCREEN settles on:
// - The cell count is rows x columns in 16-bit arithmetic, so the two may
//   come in either order. A true product outside 1 to 32,767 (negative,
//   zero, or so large that the low 16 bits say something unrelated, as
//   256 x 257 giving 256) has no image of that many cells that a 16-bit
//   image size could describe: the result is then empty (zero bytes) and no
//   block is taken.
// - The packed length is cut to the text's real length (the packed image may
//   hold zero bytes, so its own terminating zero says nothing); a length of 0
//   or below unpacks nothing.
// - A parameter 4 that is not a character value unpacks nothing: the result
//   is the image size in zero bytes.
void X_SCREEN() {
  const int16_t rows = host_param_int(1);
  const int16_t columns = host_param_int(2);
  const int16_t packed_length = host_param_int(3);
  const char* packed = host_param_text(4);
  const uint16_t text_length = host_param_text_length(4);

  const int32_t product = int32_t{rows} * int32_t{columns};
  const auto cells = static_cast<int16_t>(product);
  if (product != cells || cells <= 0) {
    host_return_bytes("", 0);
    return;
  }
  const auto image_size = static_cast<uint16_t>(2 * cells);

  auto* image = static_cast<unsigned char*>(host_alloc(image_size));
  if (packed != nullptr && packed_length > 0) {
    const auto length = static_cast<uint16_t>(std::min<int32_t>(packed_length, text_length));
    screen_unpack(reinterpret_cast<const unsigned char*>(packed), length, image, cells);
  }
  host_return_bytes(reinterpret_cast<const char*>(image), image_size);
  host_free(image, image_size);
}
