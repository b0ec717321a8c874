// Reads printer data back into pages: dots, text, filled areas.
//
// Two printer languages: Epson ESC/P for 8-pin dot-matrix printers (bit
// images, text in the printer's type and its modes, line spacing, tabs,
// margins) and HP PCL 5 for page printers (raster graphics, text in its
// fonts and symbol sets, cursor positioning, rules and filled areas,
// downloaded bitmap fonts). Commands that change nothing on paper are
// stepped over by their syntax. The languages, what is drawn and what is
// skipped are described in docs/preview.md.
//
// The functions never read past the data and never throw for bad data: a
// command cut short at the end or a density or compression that cannot be
// shown is reported as a DataError with the byte offset of the command;
// the pages before it are kept. A print has no limit of pages: read_pages
// hands each to its sink as it ends, so that a report of any length is
// read in the memory of one page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pages/page.h"
#include "pages/stream.h"

namespace preview {

struct Interpretation {
  std::vector<Page> pages;  // as far as the data could be read
  std::optional<DataError> error;
  // What was read but is not drawn, such as HP-GL/2 graphics or a PCL XL
  // job, once a job, at the offset of the command that began it.
  std::vector<DataError> notices;
};

// The language the data is written in, judged from its first telling
// command: a PCL parameterised sequence (ESC * r, ESC * b, ESC & l, ...) or
// a universal exit for PCL; a bit image (ESC K L Y Z *), a line spacing
// (ESC 3 A 0 1 2), a reset (ESC @) or a text command a page printer does
// not have (ESC W M P G 4 5 t R l Q J x $) for ESC/P. ESC E (PCL reset, ESC/P
// emphasis) at the start says PCL when no other telling command follows.
// Data without either is taken for ESC/P.
Language detect_language(std::span<const std::uint8_t> data);

// The data read in one language from start to end.
Interpretation interpret_escp(std::span<const std::uint8_t> data, Paper paper);
Interpretation interpret_pcl(std::span<const std::uint8_t> data, Paper paper);

// The data in the language given, or, without one, job by job: a printer
// file often holds several jobs, for different printers, one after
// another. The language is judged at the start and again after every form
// feed that is read as a command (never a 0x0C among parameters or image
// data) from the first telling command of the rest; when the rest has
// none, the language goes on. A job in the other language starts on a new
// sheet of its printer. Offsets of errors are the whole data's.
Interpretation interpret(std::span<const std::uint8_t> data, std::optional<Language> language, Paper paper);

// The same reading with each page handed to `sink` as it ends, none kept.
struct Reading {
  std::optional<DataError> error;
  std::vector<DataError> notices;
  std::size_t pages = 0;  // handed to the sink
};
Reading read_pages(std::span<const std::uint8_t> data, std::optional<Language> language, Paper paper,
                   const PageSink& sink);

}  // namespace preview
