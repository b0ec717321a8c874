// The built-in host runtime: the stand-in for the host language's run time
// that `surveyx run` and the tests call the module through.
//
// It holds the values of the host language (NIL, numeric, character,
// logical), a call frame of 1-based positional parameters, the one result
// slot and a ledger of every memory block the routine takes. A routine call
// is checked against the rules of the extension interface: every block it
// takes must go back with the size it asked for, before it returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "host/binding.h"
#include "host/values.h"

namespace host {

struct Nil {
  bool operator==(const Nil&) const = default;
};

// A value of the host language: U (NIL), N (numeric, whole or with a
// fraction), C (character: any bytes, zero bytes included) or L (logical).
using Value = std::variant<Nil, double, std::string, bool>;

// The type letter of the host language: 'U', 'N', 'C' or 'L'.
char type_letter(const Value& value);

// A broken rule of the extension interface (wrong-size free, double free,
// a block still alive at return) or the host's own unrecoverable error
// (memory exhausted, string overflow). Raised by Runtime::call.
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What one routine call did with memory, for callers that check it.
struct CallStats {
  std::size_t allocations = 0;  // blocks taken during the call
  std::size_t peak_bytes = 0;   // most bytes alive at once
  std::size_t peak_blocks = 0;  // most blocks alive at once
};

class Runtime final : public HostBinding {
 public:
  using Routine = void (*)();

  // The most bytes the routines may hold at once; past it host_alloc ends
  // the run as the host does when memory is exhausted.
  static constexpr std::size_t default_memory_limit = 4u << 20;

  explicit Runtime(std::size_t memory_limit = default_memory_limit);
  ~Runtime() override;
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Calls `routine` with `params` as positions 1, 2, ... and gives the value
  // it handed back, or nothing when it handed nothing back. Throws HostError
  // when the routine broke a rule of the interface or the host ended it.
  std::optional<Value> call(Routine routine, std::vector<Value> params);

  const CallStats& last_call_stats() const { return stats_; }
  std::size_t blocks_alive() const { return blocks_.size(); }

  // HostBinding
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

 private:
  struct Block {
    std::unique_ptr<std::byte[]> bytes;
    uint16_t size;
  };

  const Value* param(int16_t position) const;
  void release_all();

  std::size_t memory_limit_;
  std::size_t bytes_alive_ = 0;
  std::vector<Value> params_;
  std::optional<Value> result_;
  std::unordered_map<void*, Block> blocks_;
  std::vector<std::string> violations_;
  CallStats stats_;
  bool in_call_ = false;
};

}  // namespace host
