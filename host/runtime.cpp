#include "host/runtime.h"

#include <cmath>
#include <cstring>

namespace host {

char type_letter(const Value& value) {
  switch (value.index()) {
    case 1: return 'N';
    case 2: return 'C';
    case 3: return 'L';
    default: return 'U';
  }
}

Runtime::Runtime(std::size_t memory_limit) : memory_limit_(memory_limit) {}

Runtime::~Runtime() { release_all(); }

void Runtime::release_all() {
  blocks_.clear();
  bytes_alive_ = 0;
}

std::optional<Value> Runtime::call(Routine routine, std::vector<Value> params) {
  params_ = std::move(params);
  result_.reset();
  violations_.clear();
  stats_ = {};
  release_all();
  in_call_ = true;
  struct CallEnd {
    Runtime& rt;
    ~CallEnd() { rt.in_call_ = false; }
  } call_end{*this};

  {
    ScopedBinding binding(*this);
    try {
      routine();
    } catch (...) {
      // The host ended the routine (memory exhausted, string overflow, or a
      // wait that can never end): whatever it held is the host's again.
      release_all();
      throw;
    }
  }

  if (!blocks_.empty()) {
    std::size_t bytes = 0;
    for (const auto& [ptr, block] : blocks_) bytes += block.size;
    violations_.push_back(std::to_string(blocks_.size()) + " memory block(s) of " +
                          std::to_string(bytes) + " bytes still alive when the routine returned");
    release_all();
  }
  if (!violations_.empty()) {
    std::string message = "host interface misuse: " + violations_.front();
    for (std::size_t i = 1; i < violations_.size(); ++i) message += "; " + violations_[i];
    throw HostError(message);
  }
  return std::move(result_);
}

const Value* Runtime::param(int16_t position) const {
  if (position < 1 || static_cast<std::size_t>(position) > params_.size()) return nullptr;
  return &params_[static_cast<std::size_t>(position) - 1];
}

int16_t Runtime::param_int(int16_t position) {
  const Value* v = param(position);
  if (v == nullptr) return 0;
  if (const double* n = std::get_if<double>(v)) return numeric_to_int16(*n);
  return 0;
}

const char* Runtime::param_text(int16_t position) {
  const Value* v = param(position);
  if (v == nullptr) return nullptr;
  if (const std::string* s = std::get_if<std::string>(v)) return s->c_str();
  return nullptr;
}

uint16_t Runtime::param_text_length(int16_t position) {
  const Value* v = param(position);
  if (v == nullptr) return 0;
  const std::string* s = std::get_if<std::string>(v);
  if (s == nullptr) return 0;
  return text_length(s->size());
}

int16_t Runtime::param_flag(int16_t position) {
  const Value* v = param(position);
  if (v == nullptr) return 0;
  if (const bool* b = std::get_if<bool>(v)) return *b ? 1 : 0;
  return 0;
}

void Runtime::return_int(int16_t value) { result_ = static_cast<double>(value); }

void Runtime::return_text(const char* text) { result_ = std::string(text == nullptr ? "" : text); }

void Runtime::return_bytes(const char* bytes, uint16_t length) {
  if (bytes == nullptr) {
    result_ = std::string();
    return;
  }
  result_ = std::string(bytes, length);
}

void* Runtime::alloc(uint16_t size) {
  if (bytes_alive_ + size > memory_limit_) {
    fatal("memory exhausted");
  }
  // A block of 0 bytes still needs an address of its own to be given back.
  auto bytes = std::make_unique<std::byte[]>(size == 0 ? 1 : size);
  void* ptr = bytes.get();
  blocks_.emplace(ptr, Block{std::move(bytes), size});
  bytes_alive_ += size;
  ++stats_.allocations;
  if (bytes_alive_ > stats_.peak_bytes) stats_.peak_bytes = bytes_alive_;
  if (blocks_.size() > stats_.peak_blocks) stats_.peak_blocks = blocks_.size();
  return ptr;
}

void Runtime::free(void* block, uint16_t size) {
  auto it = blocks_.find(block);
  if (it == blocks_.end()) {
    violations_.push_back("host_free of a block that is not alive (double free or foreign pointer)");
    return;
  }
  if (it->second.size != size) {
    violations_.push_back("host_free with size " + std::to_string(size) + " of a block of " +
                          std::to_string(it->second.size) + " bytes");
  }
  bytes_alive_ -= it->second.size;
  blocks_.erase(it);
}

void Runtime::fatal(const char* message) {
  throw HostError(std::string("host runtime error: ") + (message ? message : "unrecoverable error"));
}

}  // namespace host
