#include "window/screen_window.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <utility>

#include "window/sdl_api.h"

namespace window {
namespace {

// The table of the SDL loaded by the first open(); set before any SDL
// object exists, and never unset.
const SdlApi* sdl = nullptr;

struct WindowDeleter {
  void operator()(SDL_Window* w) const { sdl->DestroyWindow(w); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* r) const { sdl->DestroyRenderer(r); }
};
struct TextureDeleter {
  void operator()(SDL_Texture* t) const { sdl->DestroyTexture(t); }
};

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

std::string sdl_error() {
  const char* e = sdl->GetError();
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

constexpr std::array<std::pair<SDL_Keycode, KeyName>, 27> kNamedKeys{{
    {SDLK_RETURN, KeyName::enter},   {SDLK_KP_ENTER, KeyName::enter},   {SDLK_ESCAPE, KeyName::escape},
    {SDLK_BACKSPACE, KeyName::backspace}, {SDLK_TAB, KeyName::tab},     {SDLK_UP, KeyName::up},
    {SDLK_DOWN, KeyName::down},      {SDLK_LEFT, KeyName::left},        {SDLK_RIGHT, KeyName::right},
    {SDLK_HOME, KeyName::home},      {SDLK_END, KeyName::end},          {SDLK_PAGEUP, KeyName::page_up},
    {SDLK_PAGEDOWN, KeyName::page_down}, {SDLK_DELETE, KeyName::del},   {SDLK_INSERT, KeyName::insert},
    {SDLK_F1, KeyName::f1},          {SDLK_F2, KeyName::f2},            {SDLK_F3, KeyName::f3},
    {SDLK_F4, KeyName::f4},          {SDLK_F5, KeyName::f5},            {SDLK_F6, KeyName::f6},
    {SDLK_F7, KeyName::f7},          {SDLK_F8, KeyName::f8},            {SDLK_F9, KeyName::f9},
    {SDLK_F10, KeyName::f10},        {SDLK_F11, KeyName::f11},          {SDLK_F12, KeyName::f12},
}};

// The key of a key press that types no character: a named key, or a
// letter or digit held with Ctrl or Alt. Nothing for a press that comes
// (also) as text, or has no meaning here.
std::optional<Key> pressed_key(const SDL_Keysym& keysym) {
  Key key;
  key.shift = (keysym.mod & KMOD_SHIFT) != 0;
  key.ctrl = (keysym.mod & KMOD_CTRL) != 0;
  key.alt = (keysym.mod & KMOD_ALT) != 0;
  for (const auto& [sym, name] : kNamedKeys) {
    if (sym == keysym.sym) {
      key.name = name;
      return key;
    }
  }
  const bool letter = keysym.sym >= SDLK_a && keysym.sym <= SDLK_z;
  const bool digit = keysym.sym >= SDLK_0 && keysym.sym <= SDLK_9;
  if ((key.ctrl || key.alt) && (letter || digit)) {
    key.character = static_cast<uint8_t>(keysym.sym);
    return key;
  }
  return std::nullopt;
}

}  // namespace

struct ScreenWindow::Sdl {
  // Owns the video subsystem; declared first so that it goes last.
  struct Video {
    ~Video() {
      sdl->QuitSubSystem(SDL_INIT_VIDEO);
      sdl->Quit();
    }
  } video;
  std::unique_ptr<SDL_Window, WindowDeleter> window;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
  std::unique_ptr<SDL_Texture, TextureDeleter> texture;

  // The part of the desktop a window may take, less its frame where the
  // window system tells it.
  Size desktop_area() const {
    int display = sdl->GetWindowDisplayIndex(window.get());
    if (display < 0) display = 0;
    SDL_Rect usable{};
    if (sdl->GetDisplayUsableBounds(display, &usable) != 0) return {640, 480};
    int top = 0, left = 0, bottom = 0, right = 0;
    if (sdl->GetWindowBordersSize(window.get(), &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    return {std::max(1, usable.w - left - right), std::max(1, usable.h - top - bottom)};
  }
};

ScreenWindow::Opened ScreenWindow::open(ScreenSource& source) {
  if (!set("SDL_VIDEODRIVER") && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
    return {nullptr, "there is no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)"};
  }
  const SdlLoad loaded = load_sdl();
  if (loaded.api == nullptr) return {nullptr, loaded.error};
  sdl = loaded.api;
  // Ctrl-C in the terminal is the program's, not a close of the window.
  sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // SDL would otherwise switch a compositing desktop's compositor off for
  // as long as the window is open.
  sdl->SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Only the display the environment names: left to itself SDL would go
  // on to drivers that show nothing a person can see (a bare console's
  // framebuffer, an off-screen one).
  std::string where, failures;
  bool video = false;
  if (set("SDL_VIDEODRIVER")) {
    where = " with SDL_VIDEODRIVER '" + std::string(std::getenv("SDL_VIDEODRIVER")) + "'";
    video = sdl->InitSubSystem(SDL_INIT_VIDEO) == 0;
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
      sdl->SetHint(SDL_HINT_VIDEODRIVER, d.driver);
      video = sdl->InitSubSystem(SDL_INIT_VIDEO) == 0;
      if (video) break;
      failures += (failures.empty() ? "cannot open a window" : ", nor") + where + ": " + sdl_error();
    }
  }
  if (!video) {
    sdl->Quit();
    return {nullptr, failures};
  }
  auto parts = std::make_unique<Sdl>();

  const gfx::Image image = source.picture();
  Size size{640, 480};
  SDL_Rect usable{};
  if (sdl->GetDisplayUsableBounds(0, &usable) == 0) size = picture_size(image.width, {usable.w, usable.h});
  parts->window.reset(sdl->CreateWindow(source.title().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        size.width, size.height, SDL_WINDOW_RESIZABLE));
  if (!parts->window) return {nullptr, "cannot open a window" + where + ": " + sdl_error()};
  // The picture is a few megapixels at most, drawn again only when the
  // screen changed: SDL's software renderer scales it in well under a
  // refresh, straight into the window's shared-memory image, and spares
  // starting an OpenGL driver (on a machine without a graphics card, one
  // that compiles its shaders with LLVM and starts a thread per core).
  sdl->SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  parts->renderer.reset(sdl->CreateRenderer(parts->window.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!parts->renderer) parts->renderer.reset(sdl->CreateRenderer(parts->window.get(), -1, 0));
  if (!parts->renderer) return {nullptr, "cannot draw in the window" + where + ": " + sdl_error()};
  sdl->StartTextInput();

  std::unique_ptr<ScreenWindow> w(new ScreenWindow(source, std::move(parts)));
  w->show();
  return {std::move(w), {}};
}

ScreenWindow::ScreenWindow(ScreenSource& source, std::unique_ptr<Sdl> parts)
    : source_(source), sdl_(std::move(parts)) {
  SDL_DisplayMode mode{};
  int hz = 60;
  if (sdl->GetCurrentDisplayMode(std::max(0, sdl->GetWindowDisplayIndex(sdl_->window.get())), &mode) == 0 &&
      mode.refresh_rate > 0) {
    hz = mode.refresh_rate;
  }
  refresh_ = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / hz;
}

ScreenWindow::~ScreenWindow() {
  sdl->StopTextInput();
}

void ScreenWindow::fit_window_to(int screen_width) {
  SDL_Window* w = sdl_->window.get();
  if (sdl->GetWindowFlags(w) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
  const Size want = picture_size(screen_width, sdl_->desktop_area());
  int width = 0, height = 0;
  sdl->GetWindowSize(w, &width, &height);
  if (want == Size{width, height}) return;
  sdl->SetWindowSize(w, want.width, want.height);
  // A window that grew keeps within the desktop, where the window system
  // (or the lack of one) leaves that to the program.
  int display = sdl->GetWindowDisplayIndex(w);
  SDL_Rect usable{};
  if (sdl->GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) != 0) return;
  int x = 0, y = 0;
  sdl->GetWindowPosition(w, &x, &y);
  const int nx = std::clamp(x, usable.x, std::max(usable.x, usable.x + usable.w - want.width));
  const int ny = std::clamp(y, usable.y, std::max(usable.y, usable.y + usable.h - want.height));
  if (nx != x || ny != y) sdl->SetWindowPosition(w, nx, ny);
}

void ScreenWindow::show() {
  // The counter first: a change made while the picture is taken shows at
  // the next redraw.
  const uint64_t generation = source_.generation();
  const gfx::Image image = source_.picture();
  const Size screen{image.width, image.height};
  if (!sdl_->texture || screen != screen_size_) {
    sdl_->texture.reset(sdl->CreateTexture(sdl_->renderer.get(), SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                           image.width, image.height));
    if (sdl_->texture) sdl->SetTextureScaleMode(sdl_->texture.get(), SDL_ScaleModeNearest);
    if (screen_size_.width != 0 && screen.width != screen_size_.width) fit_window_to(screen.width);
    screen_size_ = screen;
  }
  const std::string title = source_.title() + title_suffix_;
  if (title != title_) {
    sdl->SetWindowTitle(sdl_->window.get(), title.c_str());
    title_ = title;
  }

  SDL_Renderer* r = sdl_->renderer.get();
  sdl->SetRenderDrawColor(r, 0, 0, 0, 255);
  sdl->RenderClear(r);
  if (sdl_->texture) {
    const std::vector<uint8_t> rgb = gfx::rgb_bytes(image);
    sdl->UpdateTexture(sdl_->texture.get(), nullptr, rgb.data(), image.width * 3);
    int width = 0, height = 0;
    sdl->GetRendererOutputSize(r, &width, &height);
    const Rect at = picture_rect(image.width, {width, height});
    const SDL_Rect dst{at.x, at.y, at.width, at.height};
    sdl->RenderCopy(r, sdl_->texture.get(), nullptr, &dst);
  }
  sdl->RenderPresent(r);
  shown_generation_ = generation;
  last_show_ = Clock::now();
  redraw_ = false;
}

void ScreenWindow::show_if_due() {
  if (!redraw_ && source_.generation() == shown_generation_) return;
  if (Clock::now() - last_show_ >= refresh_) show();
}

int ScreenWindow::pump(int timeout_ms) {
  last_pump_ = Clock::now();
  int inputs = 0;
  SDL_Event e;
  int got = timeout_ms > 0 ? sdl->WaitEventTimeout(&e, timeout_ms) : sdl->PollEvent(&e);
  for (; got != 0; got = sdl->PollEvent(&e)) {
    // The text of a letter held with Alt comes right after its key press.
    const uint8_t swallow = std::exchange(swallow_text_, 0);
    switch (e.type) {
      case SDL_QUIT:
        source_.close_requested();
        ++inputs;
        break;
      case SDL_TEXTINPUT: {
        std::deque<int> typed;
        append_text_keys(e.text.text, typed);
        if (typed.size() == 1 && swallow != 0 && (typed.front() | 0x20) == swallow) break;
        for (const int c : typed) {
          source_.key(Key{KeyName::character, static_cast<uint8_t>(c)});
          ++inputs;
        }
        break;
      }
      case SDL_KEYDOWN:
        if (const auto key = pressed_key(e.key.keysym)) {
          if (key->name == KeyName::character) swallow_text_ = key->character;
          source_.key(*key);
          ++inputs;
        }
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
  return inputs;
}

bool ScreenWindow::poll(int timeout_ms) {
  // A loop of key reads that do not wait would otherwise ask the window
  // system many thousand times a second.
  if (timeout_ms <= 0 && Clock::now() - last_pump_ < refresh_) return false;
  int inputs = pump(0);
  show_if_due();
  if (inputs > 0 || timeout_ms <= 0) return inputs > 0;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // A change not shown yet because the last picture is less than a
    // refresh old ends the wait in time to show it.
    Clock::time_point until = deadline;
    if (redraw_ || source_.generation() != shown_generation_) until = std::min(until, last_show_ + refresh_);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    inputs = pump(static_cast<int>(std::max<decltype(wait)>(wait, 1)));
    show_if_due();
    if (inputs > 0 || Clock::now() >= deadline) return inputs > 0;
  }
}

void ScreenWindow::tick() {
  if (Clock::now() - last_pump_ < refresh_) return;
  pump(0);
  show_if_due();
}

void ScreenWindow::wait_for_dismissal() {
  title_suffix_ = " — ended, press a key to close";
  show();
  sdl->PumpEvents();
  sdl->FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  SDL_Event e;
  while (sdl->WaitEvent(&e) != 0) {
    if (e.type == SDL_QUIT) return;
    if (e.type == SDL_KEYDOWN && e.key.repeat == 0 && !modifier_only(e.key.keysym.sym)) return;
    if (e.type == SDL_WINDOWEVENT) show();
  }
}

}  // namespace window
