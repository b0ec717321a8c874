#include "preview/print.h"

namespace preview {

PdfPrint print_pdf(std::span<const std::uint8_t> data, Paper paper, std::optional<Language> language,
                   const PdfStream::Write& write) {
  PdfStream pdf(write, Look::paper);
  Reading read = read_pages(data, language, paper, [&](Page&& page) { pdf.add(std::move(page)); });
  PdfPrint result;
  result.error = std::move(read.error);
  result.notices = std::move(read.notices);
  result.pages = read.pages;
  result.written = pdf.finish();
  return result;
}

PdfPrint print_to_pdf(std::span<const std::uint8_t> data, Paper paper, std::optional<Language> language) {
  std::vector<std::uint8_t> bytes;
  PdfPrint result = print_pdf(data, paper, language, [&](std::span<const std::uint8_t> b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return true;
  });
  if (result.written) result.pdf = std::move(bytes);
  return result;
}

}  // namespace preview
