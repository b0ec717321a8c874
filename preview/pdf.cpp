// PDF output through cairo's PDF surface: each page painted from what the
// printer put on it, so that dots are shapes and text is text.
#include "preview/encode.h"
#include "preview/pdf_stream.h"

namespace preview {

std::optional<std::vector<std::uint8_t>> encode_pdf(std::span<const Page> pages, Look look) {
  if (pages.empty()) return std::nullopt;
  std::vector<std::uint8_t> out;
  PdfStream pdf(
      [&](std::span<const std::uint8_t> bytes) {
        out.insert(out.end(), bytes.begin(), bytes.end());
        return true;
      },
      look);
  for (const Page& page : pages) {
    if (!pdf.add(page)) return std::nullopt;
  }
  if (!pdf.finish()) return std::nullopt;
  return out;
}

}  // namespace preview
