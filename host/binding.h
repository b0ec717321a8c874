// The seam between the module and a host runtime. A runtime implements
// HostBinding and binds it for the duration of a routine call; the plain
// host_* functions of host.h forward to it. Nothing in the module depends on
// which runtime is behind it: the built-in one (host/runtime.h) and the
// Harbour package each provide one.
#pragma once

#include <cstdint>

namespace host {

class HostBinding {
 public:
  virtual ~HostBinding() = default;
  virtual int16_t param_int(int16_t position) = 0;
  virtual const char* param_text(int16_t position) = 0;
  virtual uint16_t param_text_length(int16_t position) = 0;
  virtual int16_t param_flag(int16_t position) = 0;
  virtual void return_int(int16_t value) = 0;
  virtual void return_text(const char* text) = 0;
  virtual void return_bytes(const char* bytes, uint16_t length) = 0;
  virtual void* alloc(uint16_t size) = 0;
  virtual void free(void* block, uint16_t size) = 0;
  [[noreturn]] virtual void fatal(const char* message) = 0;
};

// Binds `binding` (or nothing, with nullptr) as the runtime the host_*
// functions reach. Returns the binding it replaced.
HostBinding* bind(HostBinding* binding);
HostBinding* bound();

// Binds a runtime for the lifetime of the object and restores the previous
// binding afterwards.
class ScopedBinding {
 public:
  explicit ScopedBinding(HostBinding& binding) : previous_(bind(&binding)) {}
  ~ScopedBinding() { bind(previous_); }
  ScopedBinding(const ScopedBinding&) = delete;
  ScopedBinding& operator=(const ScopedBinding&) = delete;

 private:
  HostBinding* previous_;
};

}  // namespace host
