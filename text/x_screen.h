// Screen image unpacking: X_SCREEN turns a stored, run-length-packed
// text-screen image into the form a text-mode screen region has in video
// memory and in the host's saved screens (SAVESCREEN/RESTSCREEN): two bytes a
// cell, the character and then its attribute, cells in row order.
//
// The packed image is one stream of runs over two planes, first the
// character plane (one byte a cell), then the attribute plane, with no marker
// between them: the stream moves on to the attribute plane when a run begins
// and the character plane is full. A run is a signed count byte and its data:
//   1 to 127      literal: the next c bytes go to c cells
//   -1 to -128    repeat: the next byte goes to -c cells (0x80 gives 128)
//   0             empty: the next byte is skipped
// Once the attribute plane is full, further runs start over at its first
// cell.
//
// X_SCREEN(rows, columns, packed_length, packed) hands back exactly
// 2 x rows x columns bytes; cells no run reached stay zero. Damaged data
// never leads outside the packed text or the result: see x_screen.cpp for
// what each kind of damage gives.
#pragma once

#include <cstdint>

// Unpacks `packed_length` bytes of `packed` into `image`, which holds
// 2 x `cells` bytes (character, attribute, a cell) and comes zero-filled.
// `cells` is 1 to 32767. A run that would pass the end of its plane or of the
// packed bytes is cut there; nothing outside the two buffers is touched.
void screen_unpack(const unsigned char* packed, uint16_t packed_length, unsigned char* image, int16_t cells);

// Host-callable: parameters 1 rows, 2 columns, 3 packed length (numeric),
// 4 the packed image (character); the result is the unpacked image.
void X_SCREEN();
