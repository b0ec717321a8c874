#include "window/sdl_api.h"

#include <dlfcn.h>

namespace window {
namespace {

// The SDL 2 runtime's soname: any SDL 2.0.x from 2.0.18 on has every
// function of the table (SDL_SetTextureScaleMode came in 2.0.12,
// SDL_GetWindowBordersSize in 2.0.5).
constexpr const char* library = "libSDL2-2.0.so.0";

SdlLoad load_once() {
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    return {nullptr, std::string("cannot load SDL for the window (") + (why != nullptr ? why : library) +
                         "; Debian package libsdl2-2.0-0)"};
  }
  static SdlApi api;
  std::string missing;
#define SURVEYX_SDL_RESOLVE(name)                                                    \
  api.name = reinterpret_cast<decltype(api.name)>(dlsym(handle, "SDL_" #name));      \
  if (api.name == nullptr) missing += (missing.empty() ? "SDL_" : ", SDL_") + std::string(#name);
  SURVEYX_SDL_FUNCTIONS(SURVEYX_SDL_RESOLVE)
#undef SURVEYX_SDL_RESOLVE
  if (!missing.empty()) {
    return {nullptr, std::string("the SDL library ") + library + " is too old for the window: it lacks " + missing};
  }
  return {&api, {}};
}

}  // namespace

SdlLoad load_sdl() {
  static const SdlLoad loaded = load_once();
  return loaded;
}

}  // namespace window
