// The adapter the gfx_* functions of gfx.h act on, and the plane of its
// pixels that gfx_get_pixel reads without a call.
#include "gfx/adapter.h"

namespace gfx {
namespace {

Adapter* current_adapter = nullptr;

}  // namespace

namespace detail {
read_plane bound_plane{nullptr, 0, 0};
}  // namespace detail

void Adapter::publish_plane() const {
  detail::bound_plane = info_->graphics ? detail::read_plane{pixels_.data(), static_cast<std::size_t>(info_->width),
                                                             static_cast<std::size_t>(info_->height)}
                                        : detail::read_plane{nullptr, 0, 0};
}

Adapter* bind_adapter(Adapter* adapter) {
  Adapter* previous = current_adapter;
  current_adapter = adapter;
  if (adapter != nullptr) adapter->publish_plane();
  else detail::bound_plane = {nullptr, 0, 0};
  return previous;
}

Adapter* bound_adapter() { return current_adapter; }

}  // namespace gfx
