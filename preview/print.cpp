#include "preview/print.h"

#include "preview/encode.h"

namespace preview {

PdfPrint print_to_pdf(std::span<const std::uint8_t> data, Paper paper, std::optional<Language> language) {
  Interpretation read = interpret(data, language, paper);
  PdfPrint result;
  result.error = std::move(read.error);
  result.notices = std::move(read.notices);
  result.pages = read.pages.size();
  if (!read.pages.empty()) {
    if (auto pdf = encode_pdf(read.pages, Look::paper)) result.pdf = std::move(*pdf);
  }
  return result;
}

}  // namespace preview
