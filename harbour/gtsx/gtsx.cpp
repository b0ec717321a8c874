// GTSX: a Harbour terminal driver that shows the emulated machine's screen
// in one desktop window, as the DOS machine had one screen for the
// application's text screens and the chart.
//
//   hbmk2 app.prg surveyx.hbc -gtsx        (or //GTSX when several are linked)
//
// Harbour's screen buffer is drawn as the text mode of the adapter chosen
// with SX_MACHINE() (default VGA): code page 437 in the adapter's font and
// attribute colours (gfx::render_text), the cursor at its place in the
// shape SetCursor() asks for. While a chart command has a graphics mode set
// the window shows the chart screen instead. Keys typed in the window reach
// Harbour's key buffer as Harbour's extended key codes, which Harbour turns
// into the inkey.ch codes. The window opens when the driver starts; without
// SDL the program ends there with one line on standard error.
//
// Where there is no display but a terminal (an SSH session), or when the
// program is started with //GTSX:TERM, the driver shows the screen in the
// terminal instead: Harbour's GTTRM, loaded beneath it, draws the text
// screens and reads the keys; a chart mode goes to the terminal as a sixel
// picture (harbour/terminal_chart.h). With neither a display nor a
// terminal the program ends at start with one line on standard error.
//
// The driver builds on Harbour's core GT (its screen buffer, colours, key
// buffer): it draws, reads keys and waits; the rest is the core's.
#define HB_GT_NAME SX

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/render.h"
#include "harbour/gt_cells.h"
#include "harbour/package.h"
#include "harbour/shown_screen.h"
#include "harbour/terminal_chart.h"
#include "harbour/window_keys.h"
#include "hbapiitm.h"
#include "hbapistr.h"
#include "hbapigt.h"
#include "hbdate.h"
#include "hbgtcore.h"
#include "hbinit.h"
#include "hbvm.h"
#include "inkey.ch"
#include "setcurs.ch"
#include "window/screen_window.h"

namespace {

int s_GtId;
// In a terminal GTTRM's functions (over the core's), in a window the core's.
HB_GT_FUNCS SuperTable;
// The core's, for what GTTRM must not draw while the chart is shown.
HB_GT_FUNCS CoreTable;
#define HB_GTSUPER (&SuperTable)
#define HB_GTID_PTR (&s_GtId)

// Where the driver shows the screen, chosen once, when Harbour loads it.
bool in_terminal = false;

bool display_available() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// Whether the program was started with //GTSX:TERM, or with HB_GT=SX:TERM
// in the environment, where Harbour looks for the driver's name (the
// command line first); the part after the colon is the driver's own.
bool terminal_asked() {
  char* chosen = hb_cmdargString("GT");
  if (chosen == nullptr) chosen = hb_getenv("HB_GT");
  if (chosen == nullptr) return false;
  const bool asked = hb_stricmp(chosen, "SX:TERM") == 0;
  hb_xfree(chosen);
  return asked;
}

// The scan lines of the cursor shapes of SetCursor() in a cell `height`
// lines high, as the BIOS programs them: the underline on the last two
// lines above the bottom one (13-14 of VGA's 16, 11-12 of the MDA's 14,
// 6-7 of the 8-line cells), the lower half, the whole cell, the upper half.
std::optional<gfx::TextCursor> cursor_shape(int style, int height) {
  gfx::TextCursor c;
  switch (style) {
    case SC_NORMAL: c.top = height == 8 ? 6 : height - 3, c.bottom = height == 8 ? 7 : height - 2; break;
    case SC_INSERT: c.top = height / 2, c.bottom = height - 1; break;
    case SC_SPECIAL1: c.top = 0, c.bottom = height - 1; break;
    case SC_SPECIAL2: c.top = 0, c.bottom = height / 2 - 1; break;
    default: return std::nullopt;
  }
  return c;
}

// Harbour's text screen as the adapter's text mode shows it, the cursor
// with it.
gfx::Image text_picture(PHB_GT gt, const gfx::Adapter& a) {
  int rows = 0, columns = 0;
  HB_GTSELF_GETSIZE(gt, &rows, &columns);
  // A mode whose text screen is not 80 columns (mode 1) or a size the
  // adapter's text mode lacks shows in the look of 25 rows.
  const gfx::TextLook look = gfx::text_look_for_rows(a.kind(), a.monitor(), a.mode(), rows)
                                 .value_or(gfx::text_look(a.kind(), a.monitor(), a.mode()));
  const std::vector<gfx::TextCell> cells = harbour::read_gt_cells(gt, rows, columns, harbour::GtBuffer::shown);
  int row = 0, column = 0, style = SC_NONE;
  HB_GTSELF_GETSCRCURSOR(gt, &row, &column, &style);
  std::optional<gfx::TextCursor> cursor = cursor_shape(style, look.cell_height);
  if (cursor && row >= 0 && row < rows && column >= 0 && column < columns) {
    cursor->row = row, cursor->column = column;
  } else {
    cursor.reset();
  }
  return gfx::render_text(cells, columns, rows, look, a.glyphs(look.cell_height), gfx::text_palette(look), cursor);
}

// The rows and columns an 80-column text mode of the adapter can show.
bool adapter_can_show(int rows, int columns) {
  const gfx::Adapter& a = harbour::package_instance().adapter();
  return columns == 80 && a.info().columns == 80 &&
         gfx::text_look_for_rows(a.kind(), a.monitor(), a.mode(), rows).has_value();
}

class SxScreen final : public window::ScreenSource, public harbour::ShownScreen {
 public:
  explicit SxScreen(PHB_GT gt) : gt_(gt) {
    const char* program = hb_cmdargARGVN(0);
    title_ = program != nullptr ? std::filesystem::path(program).stem().string() : std::string("Harbour");
  }

  // Opens the window; on failure gives why.
  std::string open() {
    window::ScreenWindow::Opened opened = window::ScreenWindow::open(*this);
    window_ = std::move(opened.window);
    return opened.error;
  }
  void close() { window_.reset(); }

  gfx::Image picture() override {
    const gfx::Adapter& a = adapter();
    if (a.graphics()) return gfx::render_screen(a);
    return text_picture(gt_, a);
  }

  uint64_t generation() const override {
    const gfx::Adapter& a = adapter();
    if (&a != seen_adapter_ || a.generation() != seen_adapter_generation_) {
      seen_adapter_ = &a;
      seen_adapter_generation_ = a.generation();
      ++generation_;
    }
    return generation_;
  }
  void changed() { ++generation_; }

  std::string title() const override { return title_; }
  const std::string& title_text() const { return title_; }
  void set_title(std::string title) {
    title_ = std::move(title);
    changed();
  }

  void key(const window::Key& key) override { keys_.push_back(harbour::harbour_key(key)); }
  // Does not unwind: as Harbour's other window drivers do, a close is a
  // quit request, carried out when the application's code next looks (a
  // chart command's key wait then ends the routine, keyboard.h), unless the
  // application said it handles HB_K_CLOSE itself.
  void close_requested() override {
    if (closable_) {
      hb_vmRequestQuit();
    } else {
      keys_.push_back(HB_K_CLOSE);
    }
  }
  bool closable() const { return closable_; }
  void set_closable(bool on) { closable_ = on; }

  // The next key typed, 0 when none waits; reads the window's events once
  // a refresh.
  int read_key() {
    if (window_ && keys_.empty()) window_->poll(0);
    if (keys_.empty()) return 0;
    const int key = keys_.front();
    keys_.pop_front();
    return key;
  }
  bool key_waiting() const { return !keys_.empty(); }

  // Waits up to `ms` for a key or a close, asleep in the window system's
  // event wait; shows the screen as it changes meanwhile.
  void wait(int ms) {
    if (window_) window_->poll(ms);
  }
  void wait_for_input(int ms) override {
    if (keys_.empty()) wait(ms);
  }
  void tick() {
    if (window_) window_->tick();
  }

 private:
  // The adapter of the machine SX_MACHINE() chose; it may be replaced
  // between calls, never during one.
  const gfx::Adapter& adapter() const { return harbour::package_instance().adapter(); }

  PHB_GT gt_;
  std::unique_ptr<window::ScreenWindow> window_;
  std::deque<int> keys_;
  std::string title_;
  bool closable_ = true;
  mutable uint64_t generation_ = 1;
  mutable const gfx::Adapter* seen_adapter_ = nullptr;
  mutable uint64_t seen_adapter_generation_ = 0;
};

SxScreen* screen_of(PHB_GT gt) { return in_terminal ? nullptr : static_cast<SxScreen*>(HB_GTLOCAL(gt)); }

// GTSX in a terminal: GTTRM draws Harbour's text screens and reads the
// keys (its terminal modes, key sequences and code pages); while a chart
// mode is set the terminal shows the chart screen instead, as a sixel
// picture (TerminalChart), and GTTRM draws nothing. Back in a text mode
// GTTRM draws the text screen again, whole.
class TermScreen final : public harbour::ShownScreen {
 public:
  TermScreen(PHB_GT gt, int in, int out) : gt_(gt), chart_(in, out, std::chrono::milliseconds(1000)) {}

  harbour::TerminalChart& chart() { return chart_; }
  bool exiting = false;

  // SX_SNAPSHOT: what the terminal was sent.
  gfx::Image picture() override {
    const gfx::Adapter& a = harbour::package_instance().adapter();
    if (!a.graphics()) return text_picture(gt_, a);
    if (!chart_.showing()) hb_gtFlush();
    chart_.show(true);
    return chart_.sent_picture().value_or(gfx::render_screen(a));
  }
  void wait_for_input(int ms) override { chart_.wait(ms); }
  // After each chart command: the picture follows the chart as it is
  // drawn, the text comes back with a text mode.
  void routine_done() override { hb_gtFlush(); }

 private:
  PHB_GT gt_;
  harbour::TerminalChart chart_;
};

TermScreen* term_of(PHB_GT gt) { return in_terminal ? static_cast<TermScreen*>(HB_GTLOCAL(gt)) : nullptr; }

// The terminal's screen as GTTRM last drew it is gone (a picture, another
// size): it is cleared, and GTTRM, resumed as after a RUN command, forgets
// what it drew and draws the whole text screen again.
void redraw_whole(PHB_GT gt, TermScreen& term) {
  term.chart().write("\x1b[0m\x1b[H\x1b[2J");
  HB_GTSUPER_RESUME(gt);
}

[[noreturn]] void fail_at_start(const std::string& why) {
  // As Harbour's window drivers end when they find no display: before the
  // application runs, with a failure status.
  std::fprintf(stderr, "GTSX: %s\n", why.c_str());
  std::fflush(stderr);
  std::exit(EXIT_FAILURE);
}

void sx_init(PHB_GT gt, HB_FHANDLE in, HB_FHANDLE out, HB_FHANDLE err) {
  if (in_terminal) {
    if (!isatty(static_cast<int>(in)) || !isatty(static_cast<int>(out))) {
      fail_at_start("standard input and output are not a terminal");
    }
    HB_GTSUPER_INIT(gt, in, out, err);
    // The machine's screen, whatever the terminal's size.
    HB_GTSELF_RESIZE(gt, 25, 80);
    auto term = std::make_unique<TermScreen>(gt, static_cast<int>(in), static_cast<int>(out));
    HB_GTLOCAL(gt) = term.get();
    redraw_whole(gt, *term);
    harbour::set_shown_screen(term.release());
    return;
  }
  HB_GTSUPER_INIT(gt, in, out, err);
  auto screen = std::make_unique<SxScreen>(gt);
  HB_GTLOCAL(gt) = screen.get();
  HB_GTSELF_RESIZE(gt, 25, 80);
  HB_GTSELF_SEMICOLD(gt);
  const std::string error = screen->open();
  if (!error.empty()) {
    // With a display or a terminal the driver would have taken the one
    // it found.
    fail_at_start(display_available() ? error : error + ", and standard input and output are not a terminal");
  }
  harbour::set_shown_screen(screen.release());
}

void sx_exit(PHB_GT gt) {
  if (TermScreen* term = term_of(gt)) {
    harbour::set_shown_screen(nullptr);
    // The text screen the program leaves behind stays in the terminal, as
    // GTTRM leaves it.
    term->exiting = true;
    if (term->chart().showing()) {
      term->chart().leave();
      redraw_whole(gt, *term);
    }
    HB_GTSUPER_EXIT(gt);
    delete term;
    return;
  }
  // The core frees the GT in its exit; what it draws on the way out is not
  // shown any more.
  std::unique_ptr<SxScreen> screen(screen_of(gt));
  HB_GTLOCAL(gt) = nullptr;
  harbour::set_shown_screen(nullptr);
  HB_GTSUPER_EXIT(gt);
}

const char* sx_version(PHB_GT, int type) {
  if (type == 0) return HB_GT_DRVNAME(HB_GT_NAME);
  return in_terminal ? "surveyx: the emulated machine's screen in a terminal (GTSX over GTTRM)"
                     : "surveyx: the emulated machine's screen in a window (GTSX)";
}

// SetMode(): the sizes of the adapter's 80-column text modes; any other
// fails and leaves the screen as it was.
HB_BOOL sx_set_mode(PHB_GT gt, int rows, int columns) {
  if (!adapter_can_show(rows, columns)) return HB_FALSE;
  if (TermScreen* term = term_of(gt)) {
    // Not GTTRM's SetMode, which would ask the terminal to change its size.
    const HB_BOOL resized = HB_GTSELF_RESIZE(gt, rows, columns);
    if (!term->chart().showing()) redraw_whole(gt, *term);
    return resized;
  }
  SxScreen* screen = screen_of(gt);
  if (screen == nullptr) return HB_FALSE;
  const HB_BOOL resized = HB_GTSELF_RESIZE(gt, rows, columns);
  screen->changed();
  return resized;
}

void sx_redraw(PHB_GT gt, int, int, int) {
  if (SxScreen* screen = screen_of(gt)) screen->changed();
}

void term_refresh(PHB_GT gt) {
  TermScreen* term = term_of(gt);
  if (term == nullptr || term->exiting) {
    HB_GTSUPER_REFRESH(gt);
    return;
  }
  if (harbour::package_instance().adapter().graphics()) {
    term->chart().show();
  } else if (term->chart().showing()) {
    term->chart().leave();
    redraw_whole(gt, *term);
  } else {
    HB_GTSUPER_REFRESH(gt);
  }
}

void sx_refresh(PHB_GT gt) {
  if (in_terminal) {
    term_refresh(gt);
    return;
  }
  HB_GTSUPER_REFRESH(gt);
  SxScreen* screen = screen_of(gt);
  if (screen == nullptr) return;
  // The cursor moves without a redraw of any cell.
  int row = 0, column = 0, style = 0;
  HB_GTSELF_GETSCRCURSOR(gt, &row, &column, &style);
  static int last_row = -1, last_column = -1, last_style = -1;
  if (row != last_row || column != last_column || style != last_style) {
    last_row = row, last_column = column, last_style = style;
    screen->changed();
  }
  screen->tick();
}

// GTTRM scrolls the terminal itself for a scroll of the whole screen: not
// while the terminal shows the chart.
void term_scroll(PHB_GT gt, int top, int left, int bottom, int right, int colour, HB_USHORT ch, int rows, int columns) {
  TermScreen* term = term_of(gt);
  if (term != nullptr && term->chart().showing()) {
    CoreTable.Scroll(gt, top, left, bottom, right, colour, ch, rows, columns);
  } else {
    HB_GTSUPER_SCROLL(gt, top, left, bottom, right, colour, ch, rows, columns);
  }
}

int sx_read_key(PHB_GT gt, int event_mask) {
  if (TermScreen* term = term_of(gt)) {
    // GTTRM gives the screen the terminal's new size when it changes; the
    // machine's screen keeps its own.
    int rows = 0, columns = 0;
    HB_GTSELF_GETSIZE(gt, &rows, &columns);
    const int key = HB_GTSUPER_READKEY(gt, event_mask);
    if (key != HB_INKEY_NEW_EVENT(HB_K_RESIZE)) return key;
    HB_GTSELF_RESIZE(gt, rows, columns);
    if (!term->chart().showing()) redraw_whole(gt, *term);
    return 0;
  }
  SxScreen* screen = screen_of(gt);
  return screen != nullptr ? screen->read_key() : 0;
}

// Harbour's own wait polls the driver and sleeps 20 ms at a time; this one
// sleeps in the window system's event wait (or in a wait for the
// terminal's next byte, sending the chart's pictures as they come due)
// until a key, a close or the timeout, and lets the core do the rest (its
// filter and read blocks, the key buffer) by a call that does not wait.
int sx_inkey_get(PHB_GT gt, HB_BOOL wait, double seconds, int event_mask) {
  SxScreen* screen = screen_of(gt);
  TermScreen* term = term_of(gt);
  if ((screen == nullptr && term == nullptr) || !wait) return HB_GTSUPER_INKEYGET(gt, wait, seconds, event_mask);
  // As the core: a wait below 1/100 second is a wait for ever.
  const bool forever = seconds * 100 < 1;
  HB_MAXINT timeout = forever ? -1 : static_cast<HB_MAXINT>(seconds * 1000);
  HB_MAXUINT timer = hb_timerInit(timeout);
  for (;;) {
    const int key = HB_GTSUPER_INKEYGET(gt, HB_FALSE, 0, event_mask);
    if (key != 0 || hb_vmRequestQuery() != 0) return key;
    if (!forever && (timeout = hb_timerTest(timeout, &timer)) == 0) return 0;
    // Idle tasks and the garbage collector get their turn between waits
    // of at most a second.
    const int slice = forever ? 1000 : static_cast<int>(std::min<HB_MAXINT>(timeout, 1000));
    if (term != nullptr) {
      term->chart().wait(slice);
    } else if (!screen->key_waiting()) {
      screen->wait(slice);
    }
    HB_GTSELF_UNLOCK(gt);
    hb_idleState();
    HB_GTSELF_LOCK(gt);
  }
}

HB_BOOL sx_info(PHB_GT gt, int type, PHB_GT_INFO info) {
  SxScreen* screen = screen_of(gt);
  if (screen == nullptr) return HB_GTSUPER_INFO(gt, type, info);
  switch (type) {
    case HB_GTI_KBDSUPPORT:
    case HB_GTI_ISUNICODE:
      info->pResult = hb_itemPutL(info->pResult, HB_TRUE);
      return HB_TRUE;
    case HB_GTI_WINTITLE: {
      const std::string& title = screen->title_text();
      info->pResult = hb_itemPutStrLenUTF8(info->pResult, title.c_str(), title.size());
      if (info->pNewVal && HB_IS_STRING(info->pNewVal)) {
        void* text = nullptr;
        HB_SIZE length = 0;
        const char* utf8 = hb_itemGetStrUTF8(info->pNewVal, &text, &length);
        screen->set_title(std::string(utf8, length));
        hb_strfree(text);
        screen->tick();
      }
      return HB_TRUE;
    }
    case HB_GTI_CLOSABLE:
      info->pResult = hb_itemPutL(info->pResult, screen->closable());
      if (info->pNewVal && HB_IS_LOGICAL(info->pNewVal)) screen->set_closable(hb_itemGetL(info->pNewVal));
      return HB_TRUE;
    default:
      return HB_GTSUPER_INFO(gt, type, info);
  }
}

HB_BOOL hb_gt_FuncInit(PHB_GT_FUNCS table) {
  // In a terminal when asked for, or where there is no display but a
  // terminal. GTTRM then goes between the core and this driver, as one
  // driver is loaded over another: its functions in the table, the ones
  // here over them.
  in_terminal = terminal_asked() || (!display_available() && isatty(0) && isatty(1));
  if (in_terminal) {
    CoreTable = *table;
    static HB_GT_BASE layer;
    layer.pFuncTable = table;
    if (hb_gtLoad("TRM", &layer, nullptr) == nullptr) return HB_FALSE;
    SuperTable = *table;
    table->Scroll = term_scroll;
  } else {
    table->Redraw = sx_redraw;
  }
  table->Init = sx_init;
  table->Exit = sx_exit;
  table->Version = sx_version;
  table->SetMode = sx_set_mode;
  table->Refresh = sx_refresh;
  table->ReadKey = sx_read_key;
  table->InkeyGet = sx_inkey_get;
  table->Info = sx_info;
  return HB_TRUE;
}

}  // namespace

// GTTRM, which GTSX in a terminal builds on, is linked with it.
HB_GT_REQUEST( TRM )

#include "hbgtreg.h"
