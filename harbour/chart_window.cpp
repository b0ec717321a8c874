#include "harbour/chart_window.h"

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "gfx/render.h"
#include "harbour/package.h"
#include "harbour/shown_screen.h"
#include "harbour/terminal_chart.h"
#include "harbour/window_keys.h"
#include "hbapi.h"
#include "hbapigt.h"
#include "hbapiitm.h"
#include "hbvm.h"
#ifdef SURVEYX_HAVE_WINDOW
#include "window/screen_window.h"
#endif

HB_FUNC_EXTERN( HB_IDLEADD );

namespace harbour {
namespace {

#ifdef SURVEYX_HAVE_WINDOW
class ChartSource final : public window::ScreenSource {
 public:
  gfx::Image picture() override { return gfx::render_screen(package_instance().adapter()); }
  uint64_t generation() const override { return package_instance().adapter().generation(); }
  std::string title() const override {
    const char* program = hb_cmdargARGVN(0);
    return (program != nullptr ? std::filesystem::path(program).stem().string() : std::string("Harbour")) + " — chart";
  }
  void key(const window::Key& key) override { hb_inkeyPut(harbour_key(key)); }
  // Closing the chart's window turns it off, as SX_WINDOW( .F. ) does; the
  // application goes on in its own screen. It does not unwind: a chart
  // command waiting for a key goes on waiting.
  void close_requested() override { closed = true; }
  bool closed = false;
};
#endif

struct ChartWindow {
  bool on = false;
  bool idle_task = false;
#ifdef SURVEYX_HAVE_WINDOW
  ChartSource source;
  std::unique_ptr<window::ScreenWindow> window;
#endif
  // Under GTTRM in a terminal that draws sixels, the chart goes there
  // instead of to a window: asked once, at the first SX_WINDOW( .T. ).
  bool terminal_asked = false;
  std::unique_ptr<TerminalChart> terminal;
};

ChartWindow& chart() {
  static ChartWindow instance;
  return instance;
}

HB_FUNC_STATIC( SX__CHART_WINDOW_IDLE ) { poll_chart_window(); }

// The window is read (and a picture held back sent to the terminal) from
// Harbour's idle state, which every wait for a key of every terminal driver
// runs: a task of its own, added once, as HB_IDLEADD() adds one (a symbol
// item in place of a code block).
void add_idle_task() {
  ChartWindow& c = chart();
  if (c.idle_task) return;
  c.idle_task = true;
  static HB_SYMB symbol = {"SX__CHART_WINDOW_IDLE", {HB_FS_STATIC}, {HB_FUNCNAME(SX__CHART_WINDOW_IDLE)}, nullptr};
  static HB_SYMB idle_add = {"HB_IDLEADD", {HB_FS_PUBLIC}, {HB_FUNCNAME(HB_IDLEADD)}, nullptr};
  PHB_ITEM task = hb_itemPutSymbol(nullptr, &symbol);
  hb_vmPushSymbol(&idle_add);
  hb_vmPushNil();
  hb_vmPush(task);
  hb_vmDo(1);
  hb_itemRelease(task);
}

// GTTRM's terminal, when it draws sixels.
void ask_terminal() {
  ChartWindow& c = chart();
  if (c.terminal_asked) return;
  c.terminal_asked = true;
  const char* driver = hb_gtVersion(0);
  if (driver == nullptr || std::strcmp(driver, "TRM") != 0 || !isatty(0) || !isatty(1)) return;
  c.terminal = std::make_unique<TerminalChart>(0, 1, std::chrono::milliseconds(1000));
  if (!c.terminal->sixel()) c.terminal.reset();
}

// Back to the text: GTTRM, resumed as after a RUN command, draws its whole
// screen again on the cleared terminal.
void leave_terminal() {
  ChartWindow& c = chart();
  if (!c.terminal || !c.terminal->showing()) return;
  c.terminal->leave();
  hb_gtResume();
}

#ifdef SURVEYX_HAVE_WINDOW
std::string open_window() {
  ChartWindow& c = chart();
  c.source.closed = false;
  window::ScreenWindow::Opened opened = window::ScreenWindow::open(c.source);
  if (!opened.window) {
    c.on = false;
    return "cannot show the chart in a window: " + opened.error;
  }
  c.window = std::move(opened.window);
  add_idle_task();
  return {};
}
#else
std::string open_window() {
  chart().on = false;
  return "cannot show the chart in a window: this build has no window";
}
#endif

void close_window() {
#ifdef SURVEYX_HAVE_WINDOW
  chart().window.reset();
#endif
}

bool window_open() {
#ifdef SURVEYX_HAVE_WINDOW
  return chart().window != nullptr;
#else
  return false;
#endif
}

}  // namespace

std::string set_chart_window(bool on) {
  ChartWindow& c = chart();
  c.on = on;
  if (!on) {
    close_window();
    leave_terminal();
    return {};
  }
  ask_terminal();
#ifndef SURVEYX_HAVE_WINDOW
  if (!c.terminal) {
    c.on = false;
    return "cannot show the chart in a window: this build has no window";
  }
#endif
  return follow_chart_mode();
}

bool chart_window_on() { return chart().on; }

std::string follow_chart_mode() {
  ChartWindow& c = chart();
  if (ShownScreen* shown = shown_screen()) {
    shown->routine_done();
    return {};
  }
  const bool graphics = package_instance().adapter().graphics();
  if (c.terminal) {
    if (c.on && graphics) {
      // What GTTRM has yet to write goes before the picture.
      if (!c.terminal->showing()) hb_gtFlush();
      c.terminal->show();
      add_idle_task();
    } else {
      leave_terminal();
    }
    return {};
  }
  if (c.on && graphics && !window_open()) return open_window();
  if (window_open() && !graphics) close_window();
#ifdef SURVEYX_HAVE_WINDOW
  if (c.window) c.window->tick();
#endif
  return {};
}

void poll_chart_window() {
  ChartWindow& c = chart();
  if (c.terminal && c.terminal->showing()) c.terminal->show();
#ifdef SURVEYX_HAVE_WINDOW
  if (!c.window) return;
  c.window->poll(0);
  if (c.source.closed) {
    c.window.reset();
    c.on = false;
  }
#endif
}

}  // namespace harbour
