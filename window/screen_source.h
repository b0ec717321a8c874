// What a window shows and where its keys go: the window asks its source
// for the picture when the change counter moved, and hands it the keys
// typed and the person's request to close it.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/render.h"
#include "window/keys.h"

namespace window {

class ScreenSource {
 public:
  virtual ~ScreenSource() = default;
  // The screen as it is to be shown now.
  virtual gfx::Image picture() = 0;
  // Changes whenever the picture or the title would change.
  virtual uint64_t generation() const = 0;
  // The window's title.
  virtual std::string title() const = 0;
  // A key typed in the window.
  virtual void key(const Key& key) = 0;
  // The person asked to close the window (its close button, the window
  // manager). The source decides what follows; it may throw, and the
  // exception leaves the window call that read the request.
  virtual void close_requested() = 0;
};

}  // namespace window
