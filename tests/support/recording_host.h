// A host binding that records every operation a routine makes, in order, so
// tests can check which parameters were fetched, how, and when.
#pragma once

#include <string>
#include <vector>

#include "host/binding.h"
#include "host/runtime.h"

namespace testing_support {

class RecordingHost final : public host::HostBinding {
 public:
  explicit RecordingHost(std::vector<host::Value> params) : params_(std::move(params)) {}

  std::vector<std::string> log;  // "int 2", "text 4", "text_length 4", "flag 13", "return_int 5", ...

  int16_t param_int(int16_t p) override {
    log.push_back("int " + std::to_string(p));
    return inner_.param_int(p);
  }
  const char* param_text(int16_t p) override {
    log.push_back("text " + std::to_string(p));
    return inner_.param_text(p);
  }
  uint16_t param_text_length(int16_t p) override {
    log.push_back("text_length " + std::to_string(p));
    return inner_.param_text_length(p);
  }
  int16_t param_flag(int16_t p) override {
    log.push_back("flag " + std::to_string(p));
    return inner_.param_flag(p);
  }
  void return_int(int16_t v) override { log.push_back("return_int " + std::to_string(v)); }
  void return_text(const char*) override { log.push_back("return_text"); }
  void return_bytes(const char*, uint16_t n) override { log.push_back("return_bytes " + std::to_string(n)); }
  void* alloc(uint16_t size) override { return inner_.alloc(size); }
  void free(void* block, uint16_t size) override { inner_.free(block, size); }
  [[noreturn]] void fatal(const char* m) override { inner_.fatal(m); }

  // Runs `routine` with this binding bound (the parameters live in an inner
  // built-in runtime so that values convert exactly as they do there).
  void run(void (*routine)()) {
    Holder holder{*this, routine};
    inner_.call(&Holder::trampoline, params_);
  }

 private:
  struct Holder {
    RecordingHost& self;
    void (*routine)();
    static inline Holder* active = nullptr;
    static void trampoline() {
      host::ScopedBinding bind(active->self);
      active->routine();
    }
    Holder(RecordingHost& s, void (*r)()) : self(s), routine(r) { active = this; }
    ~Holder() { active = nullptr; }
  };

  std::vector<host::Value> params_;
  host::Runtime inner_;
};

}  // namespace testing_support
