// Printer data to PDF through the print preview: what the surveyxtopdf
// filter does with a job, the same pages `surveyx preview DATA -o OUT.pdf`
// writes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pages/page.h"

namespace cupsprint {

struct PdfResult {
  bool written = false;  // the whole PDF went to the file
  std::size_t pages = 0;
  std::string error;              // why there is no PDF
  // What the data held that the preview does not draw (HP-GL/2, PCL XL).
  std::vector<std::string> notices;
};

// Writes the PDF to `out` page by page as the data is read, so that a
// report of any length takes the memory of one page. On failure what was
// written is to be thrown away.
PdfResult printer_data_to_pdf(std::span<const std::uint8_t> data, preview::Paper paper, std::FILE* out);

// The paper a job's options ask for (CUPS option syntax: name=value pairs)
// by its `media` or `PageSize` option, e.g. "media=Letter",
// "PageSize=A4", "media=na_letter_8.5x11in". Nothing when neither names a
// paper the preview has (A4 or Letter); `unknown` then holds the size asked
// for, if any.
std::optional<preview::Paper> paper_from_options(const char* options, std::string& unknown);

}  // namespace cupsprint
