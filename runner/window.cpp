#include "runner/window.h"

#ifdef SURVEYX_HAVE_WINDOW
#include <deque>

#include "gfx/render.h"
#include "window/screen_window.h"
#endif

namespace runner {

#ifdef SURVEYX_HAVE_WINDOW

namespace {

// The machine's screen as the window's source, and the window as the
// machine's key source: keys typed there collect until the key buffer
// polls, as the runner's INKEY() codes (window/keys.h).
class MachineScreen final : public window::ScreenSource, public dos::KeySource {
 public:
  explicit MachineScreen(const gfx::Adapter& adapter) : adapter_(adapter) {}
  void set_window(window::ScreenWindow* w) { window_ = w; }

  gfx::Image picture() override { return gfx::render_screen(adapter_); }
  uint64_t generation() const override { return adapter_.generation(); }
  std::string title() const override { return window::window_title(adapter_); }
  void key(const window::Key& key) override {
    if (const auto code = window::inkey_code(key)) typed_.push_back(*code);
  }
  void close_requested() override { throw dos::ConsoleClosed("the window was closed"); }

  // dos::KeySource
  void poll(std::deque<int>& buffer, int timeout_ms) override {
    if (window_ != nullptr) window_->poll(timeout_ms);
    buffer.insert(buffer.end(), typed_.begin(), typed_.end());
    typed_.clear();
  }

 private:
  const gfx::Adapter& adapter_;
  window::ScreenWindow* window_ = nullptr;
  std::deque<int> typed_;
};

}  // namespace

struct MachineWindow::Parts {
  std::unique_ptr<MachineScreen> source;
  std::unique_ptr<window::ScreenWindow> screen;
  dos::KeySource* previous_keys = nullptr;
};

MachineWindow::MachineWindow(Machine& machine, const WindowOptions& options, std::unique_ptr<Parts> parts)
    : machine_(machine), options_(options), parts_(std::move(parts)) {
  window::ScreenWindow* screen = parts_->screen.get();
  parts_->previous_keys = machine_.keyboard().attach(parts_->source.get());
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
  auto parts = std::make_unique<MachineWindow::Parts>();
  parts->source = std::make_unique<MachineScreen>(machine.display());
  window::ScreenWindow::Opened opened = window::ScreenWindow::open(*parts->source);
  if (!opened.window) return {nullptr, opened.error};
  parts->screen = std::move(opened.window);
  parts->source->set_window(parts->screen.get());
  return {std::unique_ptr<MachineWindow>(new MachineWindow(machine, options, std::move(parts))), {}};
}

#else

struct MachineWindow::Parts {};

MachineWindow::MachineWindow(Machine& machine, const WindowOptions& options, std::unique_ptr<Parts> parts)
    : machine_(machine), options_(options), parts_(std::move(parts)) {}
MachineWindow::~MachineWindow() = default;
// Nothing is shown to wait for; the members are the window build's, read
// here so that this build does not warn of them as unused.
void MachineWindow::finish() {
  static_cast<void>(machine_);
  static_cast<void>(options_);
}

AttachedWindow attach_window(Machine&, const WindowOptions&) {
  return {nullptr, "this surveyx was built without window support"};
}

#endif

}  // namespace runner
