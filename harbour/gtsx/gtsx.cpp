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
// a display (or without SDL) the program ends there with one line on
// standard error.
//
// The driver builds on Harbour's core GT (its screen buffer, colours, key
// buffer): it draws, reads keys and waits; the rest is the core's.
#define HB_GT_NAME SX

#include <algorithm>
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
#include "harbour/window_keys.h"
#include "hbapiitm.h"
#include "hbapistr.h"
#include "hbdate.h"
#include "hbgtcore.h"
#include "hbinit.h"
#include "hbvm.h"
#include "inkey.ch"
#include "setcurs.ch"
#include "window/screen_window.h"

namespace {

int s_GtId;
HB_GT_FUNCS SuperTable;
#define HB_GTSUPER (&SuperTable)
#define HB_GTID_PTR (&s_GtId)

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

  // The rows and columns an 80-column text mode of the adapter can show.
  bool can_show(int rows, int columns) const {
    const gfx::Adapter& a = adapter();
    return columns == 80 && a.info().columns == 80 &&
           gfx::text_look_for_rows(a.kind(), a.monitor(), a.mode(), rows).has_value();
  }

  gfx::Image picture() override {
    const gfx::Adapter& a = adapter();
    if (a.graphics()) return gfx::render_screen(a);
    int rows = 0, columns = 0;
    HB_GTSELF_GETSIZE(gt_, &rows, &columns);
    // A mode whose text screen is not 80 columns (mode 1) or a size the
    // adapter's text mode lacks shows in the look of 25 rows.
    const gfx::TextLook look = gfx::text_look_for_rows(a.kind(), a.monitor(), a.mode(), rows)
                                   .value_or(gfx::text_look(a.kind(), a.monitor(), a.mode()));
    const std::vector<gfx::TextCell> cells = harbour::read_gt_cells(gt_, rows, columns, harbour::GtBuffer::shown);
    int row = 0, column = 0, style = SC_NONE;
    HB_GTSELF_GETSCRCURSOR(gt_, &row, &column, &style);
    std::optional<gfx::TextCursor> cursor = cursor_shape(style, look.cell_height);
    if (cursor && row >= 0 && row < rows && column >= 0 && column < columns) {
      cursor->row = row, cursor->column = column;
    } else {
      cursor.reset();
    }
    return gfx::render_text(cells, columns, rows, look, a.glyphs(look.cell_height), gfx::text_palette(look), cursor);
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

SxScreen* screen_of(PHB_GT gt) { return static_cast<SxScreen*>(HB_GTLOCAL(gt)); }

void sx_init(PHB_GT gt, HB_FHANDLE in, HB_FHANDLE out, HB_FHANDLE err) {
  HB_GTSUPER_INIT(gt, in, out, err);
  auto screen = std::make_unique<SxScreen>(gt);
  HB_GTLOCAL(gt) = screen.get();
  HB_GTSELF_RESIZE(gt, 25, 80);
  HB_GTSELF_SEMICOLD(gt);
  const std::string error = screen->open();
  if (!error.empty()) {
    // As Harbour's window drivers end when they find no display: before
    // the application runs, with a failure status.
    std::fprintf(stderr, "GTSX: %s\n", error.c_str());
    std::fflush(stderr);
    std::exit(EXIT_FAILURE);
  }
  harbour::set_shown_screen(screen.release());
}

void sx_exit(PHB_GT gt) {
  // The core frees the GT in its exit; what it draws on the way out is not
  // shown any more.
  std::unique_ptr<SxScreen> screen(screen_of(gt));
  HB_GTLOCAL(gt) = nullptr;
  harbour::set_shown_screen(nullptr);
  HB_GTSUPER_EXIT(gt);
}

const char* sx_version(PHB_GT, int type) {
  if (type == 0) return HB_GT_DRVNAME(HB_GT_NAME);
  return "surveyx: the emulated machine's screen in a window (GTSX)";
}

// SetMode(): the sizes of the adapter's 80-column text modes; any other
// fails and leaves the screen as it was.
HB_BOOL sx_set_mode(PHB_GT gt, int rows, int columns) {
  SxScreen* screen = screen_of(gt);
  if (screen == nullptr || !screen->can_show(rows, columns)) return HB_FALSE;
  const HB_BOOL resized = HB_GTSELF_RESIZE(gt, rows, columns);
  screen->changed();
  return resized;
}

void sx_redraw(PHB_GT gt, int, int, int) {
  if (SxScreen* screen = screen_of(gt)) screen->changed();
}

void sx_refresh(PHB_GT gt) {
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

int sx_read_key(PHB_GT gt, int) {
  SxScreen* screen = screen_of(gt);
  return screen != nullptr ? screen->read_key() : 0;
}

// Harbour's own wait polls the driver and sleeps 20 ms at a time; this one
// sleeps in the window system's event wait until a key, a close or the
// timeout, and lets the core do the rest (its filter and read blocks, the
// key buffer) by a call that does not wait.
int sx_inkey_get(PHB_GT gt, HB_BOOL wait, double seconds, int event_mask) {
  SxScreen* screen = screen_of(gt);
  if (screen == nullptr || !wait) return HB_GTSUPER_INKEYGET(gt, wait, seconds, event_mask);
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
    if (!screen->key_waiting()) screen->wait(slice);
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
  table->Init = sx_init;
  table->Exit = sx_exit;
  table->Version = sx_version;
  table->SetMode = sx_set_mode;
  table->Redraw = sx_redraw;
  table->Refresh = sx_refresh;
  table->ReadKey = sx_read_key;
  table->InkeyGet = sx_inkey_get;
  table->Info = sx_info;
  return HB_TRUE;
}

}  // namespace

#include "hbgtreg.h"
