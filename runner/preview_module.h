// The print preview as a module of its own (surveyx-preview.so), loaded the
// first time a command previews printer data: the preview draws with cairo,
// and cairo brings a score of libraries (pixman, fontconfig, FreeType,
// Xlib, xcb) whose loading and relocation would otherwise be part of every
// `surveyx run`, a few milliseconds of a run of a few milliseconds.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace runner {

struct PreviewModule {
  // `surveyx preview` with the arguments after `preview` (preview_command.h).
  int (*preview_command)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
  // The pages of the printer data side by side, as they come out of the
  // printers, written under a temporary name and renamed into place. Gives
  // what went wrong, or an empty string.
  std::string (*write_print_preview)(const std::filesystem::path& printer, const std::filesystem::path& picture);
  // Gives back the fonts cairo and fontconfig hold (preview/fonts.h).
  void (*release_font_caches)();
};

// The module, loaded on the first call from beside the program or, where
// it is installed, from the library folder's surveyx/preview/
// (lib/surveyx/preview/, or lib/<architecture>/surveyx/preview/ under /usr). Null, with the reason in `error`,
// when it cannot be loaded.
const PreviewModule* load_preview_module(std::string& error);

// What the module's fonts hold, given back when the module was loaded:
// for the program's main to have called at exit, so that a leak check
// sees only the program's own memory. Loads nothing.
void release_preview_fonts();

// `surveyx preview` through the module; when the module cannot be loaded,
// says so and gives exit_run_error.
int run_preview_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace runner

// What the module exports: its table of entry points. The same compiler and
// C++ library build both sides, so the table holds C++ signatures.
extern "C" const runner::PreviewModule* surveyx_preview_module();
