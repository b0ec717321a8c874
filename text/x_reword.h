// Text rewording: X_REWORD turns the first " you " of a text into " I " and
// every " me " into " myself ", byte for byte and case-sensitive, each word
// with one blank on either side. A word at the very start or end of the
// text, or next to a punctuation mark, has no blank there and stays.
//
// Results are built in one module-wide working buffer: a block taken with
// host_alloc that holds the latest result and lives only during one call of
// X_REWORD. Texts are zero-terminated and at most 65,535 bytes, the host's
// string limit; a result that would pass it ends the program with the host's
// "string overflow".
#pragma once

#include <cstdint>

// The latest replacement result. The size is the 16-bit block size as the
// record keeps it, signed; 0 means no block is recorded.
struct work_buffer_record {
  char* block;
  int16_t size;
};

// All zero when the program starts.
extern work_buffer_record work_buffer;

// Replaces the first occurrence of `search` in `text` by `replacement`, or,
// with `every` not 0, every occurrence, each new search starting again from
// the beginning of the new text (so " me me " becomes " myself myself ": the
// blank the two share serves both). An empty search text is never found.
// Gives `text` itself when `search` does not occur in it, otherwise the
// working buffer's block, which then holds the only result block alive.
// With `every` set, a replacement that holds the search text would be found
// again by every new search; the occurrences of the original text are then
// each replaced once.
const char* replace_text(const char* text, const char* search, const char* replacement, uint8_t every);

// Gives the working buffer's block back to the host, if one is recorded.
void release_work_buffer();

// Host-callable: parameter 1 the text (character; another kind counts as an
// empty text); the result is the reworded text.
void X_REWORD();
