#include "bench/reword_literal.h"

#include <cstdint>
#include <cstring>

#include "host/host.h"

namespace {

// The latest result block and its size; 0: none recorded. The size is kept
// unsigned: read as signed, a block of 32 KB or more would never go back,
// and the 60 KB text would exhaust the host's memory.
char* work_block = nullptr;
uint16_t work_size = 0;

void release_work_buffer() {
  if (work_size != 0) host_free(work_block, work_size);
  work_block = nullptr;
  work_size = 0;
}

const char* replace_text(const char* text, const char* search, const char* replacement, bool every) {
  const char* current = text;
  const std::size_t search_length = std::strlen(search);
  const std::size_t replacement_length = std::strlen(replacement);
  const char* found = search_length == 0 ? nullptr : std::strstr(current, search);
  while (found != nullptr) {
    const std::size_t size = std::strlen(current) - search_length + replacement_length + 1;
    auto* block = static_cast<char*>(host_alloc(static_cast<uint16_t>(size)));
    const auto before = static_cast<std::size_t>(found - current);
    std::memcpy(block, current, before);
    block[before] = '\0';
    std::strcat(block, replacement);
    std::strcat(block, found + search_length);
    release_work_buffer();
    work_block = block;
    work_size = static_cast<uint16_t>(size);
    current = block;
    if (!every) break;
    found = std::strstr(current, search);
  }
  return current;
}

}  // namespace

void X_REWORD_LITERAL() {
  const char* text = host_param_text(1);
  work_size = 0;
  text = replace_text(text != nullptr ? text : "", " you ", " I ", false);
  text = replace_text(text, " me ", " myself ", true);
  host_return_text(text);
  release_work_buffer();
}
