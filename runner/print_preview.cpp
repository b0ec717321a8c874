// The demo's print preview, built into the preview module.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/staged_file.h"
#include "pages/interpret.h"
#include "preview/encode.h"
#include "preview/fonts.h"
#include "preview/render.h"
#include "runner/preview_command.h"
#include "runner/preview_module.h"

namespace runner {
namespace {

namespace fs = std::filesystem;

std::string write_print_preview(const fs::path& printer, const fs::path& picture) {
  std::ifstream in(printer, std::ios::binary);
  if (!in) return "cannot read '" + printer.string() + "': " + std::strerror(errno);
  const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const preview::Interpretation read = preview::interpret(data, std::nullopt, preview::Paper::a4);
  if (read.error) return printer.string() + ": byte " + std::to_string(read.error->offset) + ": " + read.error->message;
  const auto image = preview::render_overview(read.pages, 60);
  if (!image) return "nothing printed to preview";
  const auto png = preview::encode_png(*image);
  if (!png) return "cannot encode the print preview";
  if (auto problem = base::replace_file(picture, *png)) return "cannot write '" + picture.string() + "': " + *problem;
  return "";
}

constexpr PreviewModule entry_points{preview_command, write_print_preview, preview::release_font_caches};

}  // namespace
}  // namespace runner

extern "C" const runner::PreviewModule* surveyx_preview_module() { return &runner::entry_points; }
