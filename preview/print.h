// Printer data to a PDF in one call, for programs that stand in for the
// printer (a print filter, the runner's preview command).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pages/interpret.h"
#include "preview/pdf_stream.h"

namespace preview {

struct PdfPrint {
  // The PDF of every page read, one page a sheet at its true size, the
  // printed text as text; empty when no page could be read or cairo
  // failed.
  std::vector<std::uint8_t> pdf;
  // Damage that stopped the reading (the pages before it are in the PDF).
  std::optional<DataError> error;
  // What was read but not drawn (HP-GL/2, PCL XL), once a job.
  std::vector<DataError> notices;
  std::size_t pages = 0;
  // The whole PDF was made (and, for print_pdf, written).
  bool written = false;
};

// Reads `data` (ESC/P or PCL, judged job by job unless `language` is
// given) on sheets of `paper` and paints it as the printer would.
PdfPrint print_to_pdf(std::span<const std::uint8_t> data, Paper paper,
                      std::optional<Language> language = std::nullopt);

// The same PDF handed to `write` as it is made, each page painted as the
// reading puts it out: memory stays that of one page, whatever the
// length of the print. `pdf` stays empty.
PdfPrint print_pdf(std::span<const std::uint8_t> data, Paper paper, std::optional<Language> language,
                   const PdfStream::Write& write);

}  // namespace preview
