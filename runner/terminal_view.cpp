#include "runner/terminal_view.h"

#include <cstdlib>
#include <vector>

#include "gfx/render.h"
#include "terminal/terminal.h"

namespace runner {
namespace {

class MachineTerminal final : public TerminalView, public terminal::ScreenSource, public dos::KeySource {
 public:
  MachineTerminal(Machine& machine, std::unique_ptr<terminal::Terminal> t) : machine_(machine), terminal_(std::move(t)) {
    terminal_->set_source(this);
    previous_keys_ = machine_.keyboard().attach(this);
    machine_.set_tick([this] { terminal_->update(); });
    terminal_->flush();
  }
  ~MachineTerminal() override {
    machine_.set_tick({});
    machine_.keyboard().attach(previous_keys_);
    terminal_->set_source(nullptr);
  }

  void finish() override { terminal_->flush(); }

  // terminal::ScreenSource
  uint64_t generation() const override { return machine_.display().generation(); }
  terminal::Frame frame() override {
    const gfx::Adapter& a = machine_.display();
    terminal::Frame f;
    if (a.graphics()) {
      f.picture = gfx::render_screen(a);
      return f;
    }
    f.text.columns = a.info().columns;
    f.text.rows = a.info().rows;
    f.text.cells.assign(a.text_cells().begin(), a.text_cells().end());
    f.text.monochrome = gfx::text_look(a.kind(), a.monitor(), a.mode()).monochrome;
    return f;
  }

  // dos::KeySource
  void poll(std::deque<int>& buffer, int timeout_ms) override {
    codes_.clear();
    terminal_->poll_keys(codes_, timeout_ms);
    buffer.insert(buffer.end(), codes_.begin(), codes_.end());
  }

 private:
  Machine& machine_;
  std::unique_ptr<terminal::Terminal> terminal_;
  dos::KeySource* previous_keys_ = nullptr;
  std::vector<int> codes_;
};

}  // namespace

AttachedTerminal attach_terminal(Machine& machine) {
  terminal::Terminal::Opened opened = terminal::Terminal::open({});
  if (!opened.terminal) return {nullptr, opened.error};
  return {std::make_unique<MachineTerminal>(machine, std::move(opened.terminal)), {}};
}

HeldOutput::HeldOutput(std::ostream& out, std::ostream& err)
    : out_(out), err_(err), out_buf_(out.rdbuf(&held_out_)), err_buf_(err.rdbuf(&held_err_)) {}

HeldOutput::~HeldOutput() {
  out_.rdbuf(out_buf_);
  err_.rdbuf(err_buf_);
  out_ << held_out_.str();
  out_.flush();
  err_ << held_err_.str();
  err_.flush();
}

bool display_available() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace runner
