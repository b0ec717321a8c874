#include "text/x_reword.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "host/host.h"

work_buffer_record work_buffer{nullptr, 0};

namespace {

// The host's strings and blocks are at most 65,535 bytes; a result also
// needs its terminating zero, so the longest result is 65,534 bytes.
constexpr std::size_t max_block_size = 65535;

constexpr std::size_t not_found = std::string_view::npos;

// The first occurrence of `search` in `text` at or after `from`. The
// search texts begin with a blank, which every word of a text has: the
// library's find stops at each blank to compare the rest. The scan here
// looks for the second byte, a letter, and compares around it.
std::size_t find(std::string_view text, std::string_view search, std::size_t from = 0) {
  const std::size_t m = search.size();
  if (m < 2) return m == 0 ? not_found : text.find(search, from);
  if (from > text.size() || text.size() - from < m) return not_found;
  const char* const t = text.data();
  const char* const s = search.data();
  const char* const last = t + (text.size() - m) + 1;  // where the second byte of the last candidate lies
  for (const char* p = t + from + 1; p <= last;) {
    p = static_cast<const char*>(std::memchr(p, s[1], static_cast<std::size_t>(last - p) + 1));
    if (p == nullptr) return not_found;
    if (p[-1] == s[0] && std::memcmp(p + 1, s + 2, m - 2) == 0) return static_cast<std::size_t>(p - 1 - t);
    ++p;
  }
  return not_found;
}

// Sizes of 32,768 bytes and more read as negative in the signed record; the
// block's size is the same 16 bits read as unsigned.
uint16_t recorded_size() { return static_cast<uint16_t>(work_buffer.size); }

// A block for a text of `length` bytes and its zero. A text that would pass
// the host's string limit ends the program as a string overflow in the host
// does, rather than wrapping the 16-bit block size and writing past a block
// far too small.
char* take_block(std::size_t length) {
  if (length + 1 > max_block_size) host_fatal("string overflow");
  return static_cast<char*>(host_alloc(static_cast<uint16_t>(length + 1)));
}

// Records `block` as the latest result. The previous result is released only
// now: the new text was built from it.
void record(char* block, std::size_t length) {
  release_work_buffer();
  work_buffer.block = block;
  work_buffer.size = static_cast<int16_t>(static_cast<uint16_t>(length + 1));
}

// Replaces the occurrence of `search` at `at` in `text` (`length` bytes).
const char* replace_at(const char* text, std::size_t length, std::string_view search, std::string_view replacement,
                       std::size_t at) {
  const std::size_t tail = length - at - search.size();
  const std::size_t new_length = at + replacement.size() + tail;
  if (text == work_buffer.block && new_length + 1 <= recorded_size()) {
    // The recorded block is the module's own and has room: the text is
    // rewritten where it stands, and the block keeps its size.
    std::memmove(work_buffer.block + at + replacement.size(), text + at + search.size(), tail + 1);
    std::memcpy(work_buffer.block + at, replacement.data(), replacement.size());
    return work_buffer.block;
  }
  char* block = take_block(new_length);
  std::memcpy(block, text, at);
  std::memcpy(block + at, replacement.data(), replacement.size());
  std::memcpy(block + at + replacement.size(), text + at + search.size(), tail);
  record(block, new_length);
  return block;
}

// Where the search for the next occurrence may go on, for a pair whose
// replacement does not hold the search text.
//
// Let S (s bytes) be replaced by R (r bytes) at p, the leftmost occurrence in
// the text T, giving T' = T[0, p) + R + T[p + s, ...). No occurrence in T'
// begins before p - s + 1: it would lie wholly in T[0, p), which holds none.
// Let j (below s) be the longest tail that R and S share. Then T' from
// p + r - j on reads exactly as T from p + s - j on, so if no occurrence in
// T' can begin from p - s + 1 up to p + r - j, searching T' from the
// beginning finds what searching T from p + s - j finds, and the whole
// replacing becomes one scan of T. An occurrence beginning at p + d is ruled
// out when a byte of R it would cover differs from S there, or when it
// begins before p and ends in an R that begins as S does: it then holds the
// same bytes as in T, where none began before p.
//
// Gives j, or -1 when some occurrence in that range cannot be ruled out (the
// text must then be searched again from the beginning after each
// replacement). For " me " and " myself ", j = 1: the next occurrence can
// begin no earlier than the trailing blank of " myself ", which is the
// trailing blank of the " me " it replaced.
int resume_overlap(std::string_view search, std::string_view replacement) {
  const int s = static_cast<int>(search.size());
  const int r = static_cast<int>(replacement.size());
  int j = std::min(s - 1, r);
  while (j > 0 && replacement.substr(static_cast<std::size_t>(r - j)) != search.substr(static_cast<std::size_t>(s - j)))
    --j;
  for (int d = -(s - 1); d < r - j; ++d) {
    bool may_begin = true;
    for (int x = 0; x < s && may_begin; ++x) {
      const int at = d + x;
      if (at >= 0 && at < r && replacement[static_cast<std::size_t>(at)] != search[static_cast<std::size_t>(x)])
        may_begin = false;
    }
    if (may_begin && d < 0 && d + s <= r) {
      const auto covered = static_cast<std::size_t>(d + s);
      if (replacement.substr(0, covered) == search.substr(0, covered)) may_begin = false;
    }
    if (may_begin) return -1;
  }
  return j;
}

// Replaces every occurrence in one scan of `text`: after an occurrence at p
// the search goes on at p + s - j (see resume_overlap). A first pass counts
// the occurrences so that one block of the final size is taken.
const char* replace_each(const char* text, std::size_t length, std::string_view search, std::string_view replacement,
                         std::size_t first, int overlap) {
  const std::string_view t(text, length);
  const std::size_t step = search.size() - static_cast<std::size_t>(overlap);
  std::size_t count = 0;
  for (std::size_t at = first; at != not_found; at = find(t, search, at + step)) ++count;

  const std::size_t new_length = length - count * step + count * (replacement.size() - static_cast<std::size_t>(overlap));
  char* block = take_block(new_length);
  const std::string_view written = replacement.substr(0, replacement.size() - static_cast<std::size_t>(overlap));
  char* out = block;
  std::size_t from = 0;
  for (std::size_t at = first; at != not_found; at = find(t, search, from)) {
    std::memcpy(out, text + from, at - from);
    out += at - from;
    std::memcpy(out, written.data(), written.size());
    out += written.size();
    from = at + step;
  }
  std::memcpy(out, text + from, length - from);
  record(block, new_length);
  return block;
}

}  // namespace

const char* replace_text(const char* text, const char* search, const char* replacement, uint8_t every) {
  const std::string_view t(text);
  const std::string_view s(search);
  const std::string_view r(replacement);
  if (s.empty()) return text;
  const std::size_t first = find(t, s);
  if (first == not_found) return text;
  if (every == 0) return replace_at(text, t.size(), s, r, first);

  // A replacement holding the search text would be found again by every new
  // search and the replacing would never end; the occurrences of the text as
  // given are replaced instead, left to right.
  const int overlap = r.find(s) != not_found ? 0 : resume_overlap(s, r);
  if (overlap >= 0) return replace_each(text, t.size(), s, r, first, overlap);

  const char* current = text;
  for (std::size_t at = first; at != not_found; at = find(current, s)) {
    current = replace_at(current, std::strlen(current), s, r, at);
  }
  return current;
}

// The recorded size is read as the block's 16-bit size: tested as signed,
// as "above 0", a block of 32,768 bytes or more would never go back.
void release_work_buffer() {
  if (work_buffer.size != 0) host_free(work_buffer.block, recorded_size());
  work_buffer = {nullptr, 0};
}

// " me " goes first, then " you ": the two steps give the same text in either
// order, and this one needs one block only. " me " can share only a blank
// with " you ", both replacements keep their blanks, and neither " I " nor
// " myself " can be part of the other search text (a " you " needs a blank
// before its y, the y of "myself" has an m), so each step finds in the
// other's result exactly the occurrences it finds in the original. The
// " me " step then reads the host's text and takes the one block; the
// " you " step shortens the text by 2 bytes where it stands in that block.
void X_REWORD() {
  const char* param = host_param_text(1);
  // A call that the host ended (string overflow) may have left a block
  // recorded; the host has taken it back already.
  work_buffer = {nullptr, 0};
  const char* text = param != nullptr ? param : "";
  text = replace_text(text, " me ", " myself ", 1);
  text = replace_text(text, " you ", " I ", 0);
  host_return_text(text);
  release_work_buffer();
}
