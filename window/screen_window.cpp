#include "window/screen_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "gfx/render.h"
#include "window/keys.h"

namespace window {
namespace {

struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

std::string sdl_error() {
  const char* e = SDL_GetError();
  return e != nullptr && *e != '\0' ? std::string(e) : std::string("unknown error");
}

// Keys that are held with another one and do not end a wait on their own.
bool modifier_only(SDL_Keycode key) {
  switch (key) {
    case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LSHIFT: case SDLK_RSHIFT:
    case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI:
    case SDLK_MODE: case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

}  // namespace

struct ScreenWindow::Sdl {
  // Owns the video subsystem; declared first so that it goes last.
  struct Video {
    ~Video() {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      SDL_Quit();
    }
  } video;
  std::unique_ptr<SDL_Window, WindowDeleter> window;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
  std::unique_ptr<SDL_Texture, TextureDeleter> texture;

  // The part of the desktop a window may take, less its frame where the
  // window system tells it.
  Size desktop_area() const {
    int display = SDL_GetWindowDisplayIndex(window.get());
    if (display < 0) display = 0;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return {640, 480};
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window.get(), &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    return {std::max(1, usable.w - left - right), std::max(1, usable.h - top - bottom)};
  }
};

ScreenWindow::Opened ScreenWindow::open(const gfx::Adapter& adapter) {
  if (!set("SDL_VIDEODRIVER") && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
    return {nullptr, "there is no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)"};
  }
  // Ctrl-C in the terminal is the program's, not a close of the window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // SDL would otherwise switch a compositing desktop's compositor off for
  // as long as the window is open.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Only the display the environment names: left to itself SDL would go
  // on to drivers that show nothing a person can see (a bare console's
  // framebuffer, an off-screen one).
  std::string where, failures;
  bool video = false;
  if (set("SDL_VIDEODRIVER")) {
    where = " with SDL_VIDEODRIVER '" + std::string(std::getenv("SDL_VIDEODRIVER")) + "'";
    video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!video) failures = "cannot open a window" + where + ": " + sdl_error();
  } else {
    const struct {
      const char* variable;
      const char* driver;
      const char* kind;
    } displays[] = {{"DISPLAY", "x11", "display"}, {"WAYLAND_DISPLAY", "wayland", "Wayland display"}};
    for (const auto& d : displays) {
      if (!set(d.variable)) continue;
      where = std::string(" on ") + d.kind + " '" + std::getenv(d.variable) + "'";
      SDL_SetHint(SDL_HINT_VIDEODRIVER, d.driver);
      video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
      if (video) break;
      failures += (failures.empty() ? "cannot open a window" : ", nor") + where + ": " + sdl_error();
    }
  }
  if (!video) {
    SDL_Quit();
    return {nullptr, failures};
  }
  auto sdl = std::make_unique<Sdl>();

  const gfx::Image image = gfx::render_screen(adapter);
  Size size{640, 480};
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) size = picture_size(image.width, {usable.w, usable.h});
  sdl->window.reset(SDL_CreateWindow(window_title(adapter).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     size.width, size.height, SDL_WINDOW_RESIZABLE));
  if (!sdl->window) return {nullptr, "cannot open a window" + where + ": " + sdl_error()};
  // The picture is a few megapixels at most, drawn again only when the
  // screen changed: SDL's software renderer scales it in well under a
  // refresh, straight into the window's shared-memory image, and spares
  // starting an OpenGL driver (on a machine without a graphics card, one
  // that compiles its shaders with LLVM and starts a thread per core).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  sdl->renderer.reset(SDL_CreateRenderer(sdl->window.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!sdl->renderer) sdl->renderer.reset(SDL_CreateRenderer(sdl->window.get(), -1, 0));
  if (!sdl->renderer) return {nullptr, "cannot draw in the window" + where + ": " + sdl_error()};
  SDL_StartTextInput();

  std::unique_ptr<ScreenWindow> w(new ScreenWindow(adapter, std::move(sdl)));
  w->show();
  return {std::move(w), {}};
}

ScreenWindow::ScreenWindow(const gfx::Adapter& adapter, std::unique_ptr<Sdl> sdl)
    : adapter_(adapter), sdl_(std::move(sdl)) {
  SDL_DisplayMode mode{};
  int hz = 60;
  if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(sdl_->window.get())), &mode) == 0 &&
      mode.refresh_rate > 0) {
    hz = mode.refresh_rate;
  }
  refresh_ = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / hz;
}

ScreenWindow::~ScreenWindow() {
  SDL_StopTextInput();
}

void ScreenWindow::fit_window_to(int screen_width) {
  SDL_Window* w = sdl_->window.get();
  if (SDL_GetWindowFlags(w) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
  const Size want = picture_size(screen_width, sdl_->desktop_area());
  int width = 0, height = 0;
  SDL_GetWindowSize(w, &width, &height);
  if (want == Size{width, height}) return;
  SDL_SetWindowSize(w, want.width, want.height);
  // A window that grew keeps within the desktop, where the window system
  // (or the lack of one) leaves that to the program.
  int display = SDL_GetWindowDisplayIndex(w);
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) != 0) return;
  int x = 0, y = 0;
  SDL_GetWindowPosition(w, &x, &y);
  const int nx = std::clamp(x, usable.x, std::max(usable.x, usable.x + usable.w - want.width));
  const int ny = std::clamp(y, usable.y, std::max(usable.y, usable.y + usable.h - want.height));
  if (nx != x || ny != y) SDL_SetWindowPosition(w, nx, ny);
}

void ScreenWindow::show() {
  const gfx::Image image = gfx::render_screen(adapter_);
  const Size screen{image.width, image.height};
  if (!sdl_->texture || screen != screen_size_) {
    sdl_->texture.reset(SDL_CreateTexture(sdl_->renderer.get(), SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                          image.width, image.height));
    if (sdl_->texture) SDL_SetTextureScaleMode(sdl_->texture.get(), SDL_ScaleModeNearest);
    if (screen_size_.width != 0 && screen.width != screen_size_.width) fit_window_to(screen.width);
    screen_size_ = screen;
  }
  const std::string title = window_title(adapter_) + title_suffix_;
  if (title != title_) {
    SDL_SetWindowTitle(sdl_->window.get(), title.c_str());
    title_ = title;
  }

  SDL_Renderer* r = sdl_->renderer.get();
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  if (sdl_->texture) {
    const std::vector<uint8_t> rgb = gfx::rgb_bytes(image);
    SDL_UpdateTexture(sdl_->texture.get(), nullptr, rgb.data(), image.width * 3);
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(r, &width, &height);
    const Rect at = picture_rect(image.width, {width, height});
    const SDL_Rect dst{at.x, at.y, at.width, at.height};
    SDL_RenderCopy(r, sdl_->texture.get(), nullptr, &dst);
  }
  SDL_RenderPresent(r);
  shown_generation_ = adapter_.generation();
  last_show_ = Clock::now();
  redraw_ = false;
}

void ScreenWindow::show_if_due() {
  if (!redraw_ && adapter_.generation() == shown_generation_) return;
  if (Clock::now() - last_show_ >= refresh_) show();
}

void ScreenWindow::pump(int timeout_ms) {
  last_pump_ = Clock::now();
  SDL_Event e;
  int got = timeout_ms > 0 ? SDL_WaitEventTimeout(&e, timeout_ms) : SDL_PollEvent(&e);
  for (; got != 0; got = SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: throw dos::ConsoleClosed("the window was closed");
      case SDL_TEXTINPUT: append_text_keys(e.text.text, typed_); break;
      case SDL_KEYDOWN:
        if (const auto code = inkey_code(e.key.keysym.sym)) typed_.push_back(*code);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_RESTORED) {
          redraw_ = true;
        }
        break;
      default: break;
    }
  }
}

void ScreenWindow::poll(std::deque<int>& buffer, int timeout_ms) {
  // A loop of key reads that do not wait would otherwise ask the window
  // system many thousand times a second.
  if (timeout_ms > 0 || Clock::now() - last_pump_ >= refresh_) {
    pump(0);
    show_if_due();
    if (typed_.empty() && timeout_ms > 0) {
      pump(timeout_ms);
      show_if_due();
    }
  }
  buffer.insert(buffer.end(), typed_.begin(), typed_.end());
  typed_.clear();
}

void ScreenWindow::tick() {
  if (Clock::now() - last_pump_ < refresh_) return;
  pump(0);
  show_if_due();
}

void ScreenWindow::wait_for_dismissal() {
  title_suffix_ = " — ended, press a key to close";
  show();
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  typed_.clear();
  SDL_Event e;
  while (SDL_WaitEvent(&e) != 0) {
    if (e.type == SDL_QUIT) return;
    if (e.type == SDL_KEYDOWN && e.key.repeat == 0 && !modifier_only(e.key.keysym.sym)) return;
    if (e.type == SDL_WINDOWEVENT) show();
  }
}

}  // namespace window

#if defined(__SANITIZE_ADDRESS__)
#define SURVEYX_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SURVEYX_LEAK_CHECKED 1
#endif
#endif
#ifdef SURVEYX_LEAK_CHECKED
// Xlib and libdbus (SDL opens a D-Bus connection for input methods and the
// screen saver) keep a few blocks to the end of the process, which
// LeakSanitizer would report at every exit of a run with a window.
extern "C" const char* __lsan_default_suppressions() { return "leak:libX11.so\nleak:libdbus-1.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
