#include "host/host.h"

#include <cstdio>
#include <cstdlib>

#include "host/binding.h"

namespace host {
namespace {
HostBinding* current = nullptr;

HostBinding& runtime() {
  if (current == nullptr) {
    // A routine called with no runtime behind it has nowhere to fetch from
    // or return to; that is a programming error of the embedding, not input.
    std::fputs("surveyx: a host routine was called with no host runtime bound\n", stderr);
    std::abort();
  }
  return *current;
}
}  // namespace

HostBinding* bind(HostBinding* binding) {
  HostBinding* previous = current;
  current = binding;
  return previous;
}

HostBinding* bound() { return current; }

}  // namespace host

int16_t host_param_int(int16_t position) { return host::runtime().param_int(position); }
const char* host_param_text(int16_t position) { return host::runtime().param_text(position); }
uint16_t host_param_text_length(int16_t position) { return host::runtime().param_text_length(position); }
int16_t host_param_flag(int16_t position) { return host::runtime().param_flag(position); }
void host_return_int(int16_t value) { host::runtime().return_int(value); }
void host_return_text(const char* text) { host::runtime().return_text(text); }
void host_return_bytes(const char* bytes, uint16_t length) { host::runtime().return_bytes(bytes, length); }
void* host_alloc(uint16_t size) { return host::runtime().alloc(size); }
void host_free(void* block, uint16_t size) { host::runtime().free(block, size); }
void host_fatal(const char* message) {
  host::runtime().fatal(message);
  std::abort();  // a binding's fatal() must not return; never reached
}
