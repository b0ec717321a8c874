#include "harbour/chart_window.h"

#ifdef SURVEYX_HAVE_WINDOW

#include <filesystem>
#include <memory>

#include "gfx/render.h"
#include "harbour/package.h"
#include "harbour/shown_screen.h"
#include "harbour/window_keys.h"
#include "hbapi.h"
#include "hbapigt.h"
#include "hbapiitm.h"
#include "hbvm.h"
#include "window/screen_window.h"

HB_FUNC_EXTERN( HB_IDLEADD );

namespace harbour {
namespace {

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

struct ChartWindow {
  bool on = false;
  bool idle_task = false;
  ChartSource source;
  std::unique_ptr<window::ScreenWindow> window;
};

ChartWindow& chart() {
  static ChartWindow instance;
  return instance;
}

HB_FUNC_STATIC( SX__CHART_WINDOW_IDLE ) { poll_chart_window(); }

// The window is read from Harbour's idle state, which every wait for a key
// of every terminal driver runs: a task of its own, added once, as
// HB_IDLEADD() adds one (a symbol item in place of a code block).
void add_idle_task() {
  static HB_SYMB symbol = {"SX__CHART_WINDOW_IDLE", {HB_FS_STATIC}, {HB_FUNCNAME(SX__CHART_WINDOW_IDLE)}, nullptr};
  static HB_SYMB idle_add = {"HB_IDLEADD", {HB_FS_PUBLIC}, {HB_FUNCNAME(HB_IDLEADD)}, nullptr};
  PHB_ITEM task = hb_itemPutSymbol(nullptr, &symbol);
  hb_vmPushSymbol(&idle_add);
  hb_vmPushNil();
  hb_vmPush(task);
  hb_vmDo(1);
  hb_itemRelease(task);
}

std::string open_window() {
  ChartWindow& c = chart();
  c.source.closed = false;
  window::ScreenWindow::Opened opened = window::ScreenWindow::open(c.source);
  if (!opened.window) {
    c.on = false;
    return "cannot show the chart in a window: " + opened.error;
  }
  c.window = std::move(opened.window);
  if (!c.idle_task) {
    c.idle_task = true;
    add_idle_task();
  }
  return {};
}

}  // namespace

std::string set_chart_window(bool on) {
  ChartWindow& c = chart();
  c.on = on;
  if (!on) {
    c.window.reset();
    return {};
  }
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
  if (c.on && graphics && !c.window) return open_window();
  if (c.window && !graphics) c.window.reset();
  if (c.window) c.window->tick();
  return {};
}

void poll_chart_window() {
  ChartWindow& c = chart();
  if (!c.window) return;
  c.window->poll(0);
  if (c.source.closed) {
    c.window.reset();
    c.on = false;
  }
}

}  // namespace harbour

#else

#include "harbour/shown_screen.h"

namespace harbour {

std::string set_chart_window(bool on) {
  return on ? "cannot show the chart in a window: this build has no window" : std::string();
}
bool chart_window_on() { return false; }
std::string follow_chart_mode() {
  if (ShownScreen* shown = shown_screen()) shown->routine_done();
  return {};
}
void poll_chart_window() {}

}  // namespace harbour

#endif
