#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "runner/options.h"
#include "runner/preview_module.h"

namespace runner {
namespace {

namespace fs = std::filesystem;

constexpr const char* module_name = "surveyx-preview.so";

struct Loaded {
  const PreviewModule* module = nullptr;
  std::string error;
};

// The module once loaded, for release_preview_fonts.
std::atomic<const PreviewModule*> loaded_module{nullptr};

Loaded load() {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {nullptr, "cannot find the program's own directory to load " + std::string(module_name) + ": " + ec.message()};
  const fs::path dir = program.parent_path();
  std::string tried;
  for (const fs::path& path : {dir / module_name, (dir / SURVEYX_PREVIEW_MODULE_DIR / module_name).lexically_normal()}) {
    if (!fs::exists(path, ec)) {
      tried += (tried.empty() ? "" : ", ") + path.string();
      continue;
    }
    // Kept loaded to the end of the process: its code may be on the stack
    // of any later call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return {nullptr, "cannot load the print preview " + path.string() + ": " + dlerror()};
    auto* entry = reinterpret_cast<const PreviewModule* (*)()>(dlsym(handle, "surveyx_preview_module"));
    if (entry == nullptr) return {nullptr, path.string() + " is not the print preview module: " + dlerror()};
    return {entry(), ""};
  }
  return {nullptr, "the print preview module is missing (looked for " + tried + ")"};
}

}  // namespace

const PreviewModule* load_preview_module(std::string& error) {
  static const Loaded loaded = load();
  loaded_module = loaded.module;
  error = loaded.error;
  return loaded.module;
}

void release_preview_fonts() {
  if (const PreviewModule* module = loaded_module.load()) module->release_font_caches();
}

int run_preview_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string error;
  const PreviewModule* preview = load_preview_module(error);
  if (preview == nullptr) {
    err << "surveyx preview: " << error << '\n';
    return exit_run_error;
  }
  return preview->preview_command(args, out, err);
}

}  // namespace runner
