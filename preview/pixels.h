// The bytes of a picture, zero when made.
//
// A sheet at 300 pixels per inch is 8 to 9 million bytes, mostly bare
// paper. The bytes come from calloc, which hands a block of that size
// straight from the system: its pages are zero already and are given real
// memory only when first written, so the bare paper is never written at
// all. (A std::vector would write every zero first, and so give every page
// of the sheet memory of its own before anything is drawn.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace preview {

class Pixels {
 public:
  using value_type = std::uint8_t;
  using iterator = std::uint8_t*;
  using const_iterator = const std::uint8_t*;

  Pixels() = default;
  explicit Pixels(std::size_t size) : bytes_(allocate(size)), size_(size) {}
  Pixels(const Pixels& other) : bytes_(allocate(other.size_)), size_(other.size_) {
    if (size_ > 0) std::memcpy(bytes_.get(), other.bytes_.get(), size_);
  }
  Pixels& operator=(const Pixels& other) {
    if (this != &other) *this = Pixels(other);
    return *this;
  }
  Pixels(Pixels&& other) noexcept : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)) {}
  Pixels& operator=(Pixels&& other) noexcept {
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }

  std::uint8_t* data() { return bytes_.get(); }
  const std::uint8_t* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  iterator begin() { return data(); }
  iterator end() { return data() + size_; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size_; }
  std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
  std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }

  friend bool operator==(const Pixels& a, const Pixels& b) {
    return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.data(), b.data(), a.size_) == 0);
  }

 private:
  struct Free {
    void operator()(std::uint8_t* p) const noexcept { std::free(p); }
  };
  static std::uint8_t* allocate(std::size_t size) {
    if (size == 0) return nullptr;
    void* p = std::calloc(size, 1);
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<std::uint8_t*>(p);
  }

  std::unique_ptr<std::uint8_t[], Free> bytes_;
  std::size_t size_ = 0;
};

}  // namespace preview
