#include "runner/window.h"

#ifdef SURVEYX_HAVE_WINDOW
#include "window/screen_window.h"
#endif

namespace runner {

#ifdef SURVEYX_HAVE_WINDOW

struct MachineWindow::Parts {
  std::unique_ptr<window::ScreenWindow> screen;
  dos::KeySource* previous_keys = nullptr;
};

MachineWindow::MachineWindow(Machine& machine, const WindowOptions& options, std::unique_ptr<Parts> parts)
    : machine_(machine), options_(options), parts_(std::move(parts)) {
  window::ScreenWindow* screen = parts_->screen.get();
  parts_->previous_keys = machine_.keyboard().attach(screen);
  machine_.set_tick([screen] { screen->tick(); });
}

MachineWindow::~MachineWindow() {
  machine_.set_tick({});
  machine_.keyboard().attach(parts_->previous_keys);
}

void MachineWindow::finish() {
  if (options_.wait_at_end) {
    parts_->screen->wait_for_dismissal();
  } else {
    parts_->screen->show();
  }
}

AttachedWindow attach_window(Machine& machine, const WindowOptions& options) {
  window::ScreenWindow::Opened opened = window::ScreenWindow::open(machine.display());
  if (!opened.window) return {nullptr, opened.error};
  auto parts = std::make_unique<MachineWindow::Parts>();
  parts->screen = std::move(opened.window);
  return {std::unique_ptr<MachineWindow>(new MachineWindow(machine, options, std::move(parts))), {}};
}

#else

struct MachineWindow::Parts {};

MachineWindow::MachineWindow(Machine& machine, const WindowOptions& options, std::unique_ptr<Parts> parts)
    : machine_(machine), options_(options), parts_(std::move(parts)) {}
MachineWindow::~MachineWindow() = default;
void MachineWindow::finish() {}

AttachedWindow attach_window(Machine&, const WindowOptions&) {
  return {nullptr, "this surveyx was built without window support"};
}

#endif

}  // namespace runner
