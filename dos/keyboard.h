// The keyboard: the BIOS key buffer as the application sees it, and the
// places keys can come from while a routine waits for one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string_view>

namespace dos {

// What DOS function 0Bh asks. A host binds one; the built-in host binds a
// KeyBuffer, another host may poll its own key buffer instead.
class KeyboardDevice {
 public:
  virtual ~KeyboardDevice() = default;
  // True when a key waits; never takes it. May block briefly (a few
  // milliseconds) while it polls a real keyboard, so that a polling loop
  // does not spin the processor. May unwind, with NoKeyPossible,
  // ConsoleClosed or the host's own way of ending the program: the module's
  // key wait (CFUNCZ 41) holds nothing across it.
  virtual bool key_waiting() = 0;
};

// Binds the keyboard dos_key_waiting() asks; returns the one it replaced.
KeyboardDevice* bind_keyboard(KeyboardDevice* keyboard);

// Raised by a keyboard asked to wait when no key can ever come: the buffer
// is empty and nothing (a terminal, a window) could fill it.
class NoKeyPossible : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised by a key source whose console is gone for good: the person closed
// the window the keys came from. The run ends at once, wherever it is.
class ConsoleClosed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A source of real key presses: a terminal or a window.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits up to `timeout_ms` for key presses and appends them to `buffer`.
  // A window raises ConsoleClosed from here once it has been closed.
  virtual void poll(std::deque<int>& buffer, int timeout_ms) = 0;
};

// The key buffer of the built-in host: keys typed ahead by the script
// (KEYBOARD, --keys) and keys from an attached source.
class KeyBuffer final : public KeyboardDevice {
 public:
  // Keys put in the buffer, one per byte, as KEYBOARD does.
  void type(std::string_view keys);
  // Takes the next key and gives its code, or 0 when none waits (INKEY()).
  int take();
  bool empty() const { return keys_.empty(); }
  std::size_t size() const { return keys_.size(); }

  // Attaches a source of real keys (nullptr detaches) and gives the one it
  // replaced. Without one, a wait on an empty buffer can never end and
  // raises NoKeyPossible.
  KeySource* attach(KeySource* source) {
    KeySource* previous = source_;
    source_ = source;
    return previous;
  }

  bool key_waiting() override;

 private:
  std::deque<int> keys_;
  KeySource* source_ = nullptr;
};

}  // namespace dos
