// SDL2 as the window reaches it: libSDL2-2.0.so.0 loaded with dlopen at the
// first window and its functions looked up into one table, so that a
// program that never opens a window neither links nor loads SDL (nor the
// X11, Wayland and D-Bus libraries SDL brings in). Only this folder's
// sources include it; SDL's headers give the types and the signatures.
#pragma once

#include <SDL.h>

#include <string>

namespace window {

// The SDL functions the window calls; one member a function, named as in
// SDL without its prefix.
#define SURVEYX_SDL_FUNCTIONS(X)                                                                         \
  X(InitSubSystem) X(QuitSubSystem) X(Quit) X(GetError) X(SetHint) X(CreateWindow) X(DestroyWindow)      \
  X(CreateRenderer) X(DestroyRenderer) X(CreateTexture) X(DestroyTexture) X(SetTextureScaleMode)          \
  X(UpdateTexture) X(SetRenderDrawColor) X(RenderClear) X(RenderCopy) X(RenderPresent)                    \
  X(GetRendererOutputSize) X(GetWindowDisplayIndex) X(GetDisplayUsableBounds) X(GetWindowBordersSize)     \
  X(GetWindowFlags) X(GetWindowSize) X(SetWindowSize) X(GetWindowPosition) X(SetWindowPosition)           \
  X(SetWindowTitle) X(StartTextInput) X(StopTextInput) X(GetCurrentDisplayMode) X(WaitEventTimeout)       \
  X(PollEvent) X(WaitEvent) X(PumpEvents) X(FlushEvents) X(GetModState)

struct SdlApi {
#define SURVEYX_SDL_MEMBER(name) decltype(&::SDL_##name) name = nullptr;
  SURVEYX_SDL_FUNCTIONS(SURVEYX_SDL_MEMBER)
#undef SURVEYX_SDL_MEMBER
};

struct SdlLoad {
  const SdlApi* api = nullptr;  // null when SDL could not be loaded
  std::string error;            // then: why, naming the library and its package
};

// Loads SDL once a process and gives its table, which stays valid to the
// end of the process (the library is never unloaded: SDL and the X11
// libraries keep handlers and threads registered).
SdlLoad load_sdl();

}  // namespace window
