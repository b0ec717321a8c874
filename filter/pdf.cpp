#include "filter/pdf.h"

#include <cups/cups.h>

#include "base/ascii_case.h"
#include "preview/print.h"

namespace cupsprint {

PdfResult printer_data_to_pdf(std::span<const std::uint8_t> data, preview::Paper paper, std::FILE* out) {
  PdfResult result;
  preview::PdfPrint print = preview::print_pdf(data, paper, std::nullopt, [&](std::span<const std::uint8_t> bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  });
  for (const preview::DataError& notice : print.notices) {
    result.notices.push_back("byte " + std::to_string(notice.offset) + ": " + notice.message);
  }
  // A damaged job is not printed in part: the queue reports it failed, and
  // the person sees why on the printer's status, rather than getting a
  // page that silently stops.
  if (print.error) {
    result.error = "byte " + std::to_string(print.error->offset) + ": " + print.error->message;
    return result;
  }
  if (print.pages == 0) {
    result.error = "the data prints no page";
    return result;
  }
  if (!print.written || std::fflush(out) != 0) {
    result.error = "cannot build the PDF";
    return result;
  }
  result.written = true;
  result.pages = print.pages;
  return result;
}

namespace {

// One media keyword: a PPD size name (A4, Letter) or a PWG self-describing
// name (iso_a4_210x297mm, na_letter_8.5x11in); media may also list a tray
// or type beside it, comma-separated.
std::optional<preview::Paper> paper_named(std::string_view value) {
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t end = value.find(',', start);
    if (end == std::string_view::npos) end = value.size();
    const std::string word = base::lower(value.substr(start, end - start));
    if (word == "a4" || word == "iso_a4_210x297mm" || word == "a4.fullbleed") return preview::Paper::a4;
    if (word == "letter" || word == "na_letter_8.5x11in" || word == "letter.fullbleed") return preview::Paper::letter;
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<preview::Paper> paper_from_options(const char* options, std::string& unknown) {
  unknown.clear();
  cups_option_t* parsed = nullptr;
  const int count = cupsParseOptions(options != nullptr ? options : "", 0, &parsed);
  std::optional<preview::Paper> paper;
  for (const char* name : {"media", "PageSize"}) {
    const char* value = cupsGetOption(name, count, parsed);
    if (value == nullptr) continue;
    paper = paper_named(value);
    if (paper) break;
    if (unknown.empty()) unknown = value;
  }
  cupsFreeOptions(count, parsed);
  return paper;
}

}  // namespace cupsprint
