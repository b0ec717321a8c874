#include "dos/keyboard.h"

#include "dos/dos.h"

namespace dos {
namespace {
KeyboardDevice* current_keyboard = nullptr;
}

KeyboardDevice* bind_keyboard(KeyboardDevice* keyboard) {
  KeyboardDevice* previous = current_keyboard;
  current_keyboard = keyboard;
  return previous;
}

void KeyBuffer::type(std::string_view keys) {
  for (char c : keys) keys_.push_back(static_cast<unsigned char>(c));
}

int KeyBuffer::take() {
  if (keys_.empty() && source_ != nullptr) source_->poll(keys_, 0);
  if (keys_.empty()) return 0;
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

bool KeyBuffer::key_waiting() {
  if (!keys_.empty()) return true;
  if (source_ == nullptr) {
    throw NoKeyPossible("waiting for a key, but the key buffer is empty and no key can come "
                        "(standard input is not a terminal and there is no window); "
                        "give keys with --keys or KEYBOARD");
  }
  // A short wait keeps the application's polling loop from spinning.
  source_->poll(keys_, 10);
  return !keys_.empty();
}

}  // namespace dos

bool dos_key_waiting() {
  // With no keyboard bound nothing can ever be typed.
  if (dos::current_keyboard == nullptr) throw dos::NoKeyPossible("waiting for a key, but there is no keyboard");
  return dos::current_keyboard->key_waiting();
}
