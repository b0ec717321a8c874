// The host operations over Harbour's Extend API: a module routine called
// from a Harbour application fetches its parameters from Harbour's own
// parameter stack and hands its result to Harbour's return item.
#pragma once

#include <cstdint>

#include "host/binding.h"

namespace harbour {

// None of these unwind into the module: a block Harbour cannot give and
// fatal() end the program with Harbour's unrecoverable error, which does not
// return.
class ExtendBinding final : public host::HostBinding {
 public:
  int16_t param_int(int16_t position) override;
  const char* param_text(int16_t position) override;
  uint16_t param_text_length(int16_t position) override;
  int16_t param_flag(int16_t position) override;
  void return_int(int16_t value) override;
  void return_text(const char* text) override;
  void return_bytes(const char* bytes, uint16_t length) override;
  void* alloc(uint16_t size) override;
  void free(void* block, uint16_t size) override;
  [[noreturn]] void fatal(const char* message) override;
};

}  // namespace harbour
