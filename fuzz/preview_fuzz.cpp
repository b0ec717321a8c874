// Any bytes as printer data, read back in each language (ESC/P and PCL)
// and job by job with the language judged anew after each form feed, on
// either paper: the interpreters never crash nor read past the data; an
// error or a notice names a byte inside the data; every page has a sheet
// of its language (a page printer's may change size and orientation),
// every dot lies inside the printable area, its whole cell on the sheet,
// in order and once; every run of text starts inside the printable width
// on a baseline on the sheet (a page printer's first line may stand in the
// border above the printable area), with characters, a pitch and a size;
// every filled area lies inside the printable area; a turned run (the PCL print
// direction) ends inside it too; every HP-GL/2 path has points, a clip box
// inside the printable area, a pen width for a line and dashes of some
// length, a pattern of as many cells as it is wide and high, and paints
// (in colour too); a label's letters go into a PDF.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_values.h"
#include "pages/feeder.h"
#include "pages/interpret.h"
#include "preview/pdf_stream.h"
#include "preview/render.h"

namespace {

bool same_sheet(const preview::Sheet& a, const preview::Sheet& b) {
  return a.units_x == b.units_x && a.units_y == b.units_y && a.width == b.width && a.height == b.height &&
         a.origin_x == b.origin_x && a.origin_y == b.origin_y && a.printable_width == b.printable_width &&
         a.printable_height == b.printable_height && a.shape == b.shape;
}

// A page printer's sheet of any of its sizes, either way round.
bool page_printer_sheet(const preview::Sheet& s) {
  for (const preview::Paper p :
       {preview::Paper::a4, preview::Paper::letter, preview::Paper::legal, preview::Paper::executive}) {
    for (const bool turned : {false, true}) {
      if (same_sheet(s, preview::page_printer_sheet(p, turned))) return true;
    }
  }
  return false;
}

void check(const preview::Interpretation& r, std::size_t size, const preview::Sheet& one,
           const preview::Sheet& other) {
  if (r.error) {
    fuzz::check(r.error->offset < size, "an error offset outside the data");
    fuzz::check(!r.error->message.empty(), "an error without a message");
  }
  for (const preview::DataError& notice : r.notices) {
    fuzz::check(notice.offset < size, "a notice offset outside the data");
    fuzz::check(!notice.message.empty(), "a notice without a message");
  }
  fuzz::check(r.pages.size() <= size + 1, "more pages than bytes that feed a sheet");
  for (const preview::Page& page : r.pages) {
    const bool page_printer = one.shape == preview::DotShape::square_cell || other.shape == preview::DotShape::square_cell;
    fuzz::check(same_sheet(page.sheet, one) || same_sheet(page.sheet, other) ||
                    (page_printer && page_printer_sheet(page.sheet)),
                "a page on another sheet than its language's");
    const preview::Sheet& sheet = page.sheet;
    for (const preview::TextRun& run : page.runs) {
      fuzz::check(!run.text.empty() && run.pitch > 0 && run.size > 0, "a run of text without characters, pitch or size");
      // A print direction turns whole lines by quarter turns; only a label's
      // single letter may stand at any whole degree.
      fuzz::check(run.direction < 360 && (run.direction % 90 == 0 || run.text.size() == 1),
                  "a run of text in no print direction");
      const auto inside = [&](std::int64_t x, std::int64_t y) {
        return x >= 0 && x < sheet.printable_width && y >= -sheet.origin_y && y < sheet.height - sheet.origin_y;
      };
      fuzz::check(inside(run.x, run.baseline), "a run of text off the printable width or the sheet");
      const preview::Heading h = preview::heading_of(run.direction);
      const std::int64_t last = static_cast<std::int64_t>(run.text.size() - 1) * run.pitch;
      fuzz::check(inside(run.x + h.x * last, run.baseline + h.y * last), "a character of a run past the printable area");
    }
    for (const preview::Area& a : page.areas) {
      fuzz::check(a.w > 0 && a.h > 0 && a.x >= 0 && a.y >= 0 && std::int64_t{a.x} + a.w <= sheet.printable_width &&
                      std::int64_t{a.y} + a.h <= sheet.printable_height,
                  "a filled area outside the printable area");
    }
    for (const preview::Path& p : page.paths) {
      fuzz::check(!p.points.empty(), "a path without points");
      fuzz::check(p.clip.w > 0 && p.clip.h > 0 && p.clip.x >= 0 && p.clip.y >= 0 &&
                      std::int64_t{p.clip.x} + p.clip.w <= sheet.printable_width &&
                      std::int64_t{p.clip.y} + p.clip.h <= sheet.printable_height,
                  "a path clipped to a box outside the printable area");
      fuzz::check(p.filled || p.pen_width > 0, "a line without a pen width");
      fuzz::check(p.level <= 100 && std::all_of(p.dashes.begin(), p.dashes.end(), [](std::int32_t d) { return d > 0; }),
                  "a path with a fill level past 100 or a dash of no length");
      fuzz::check(p.tile.cells.size() == static_cast<std::size_t>(p.tile.width) * p.tile.height &&
                      p.tile.cell_w > 0 && p.tile.cell_h > 0,
                  "a path's pattern without its cells");
    }
    for (const preview::Dot& d : page.dots) {
      fuzz::check(d.x >= 0 && d.y >= 0 && d.x < sheet.printable_width && d.y < sheet.printable_height,
                  "a dot outside the printable area");
      fuzz::check(d.w > 0 && d.h > 0 && sheet.origin_x + d.x + d.w <= sheet.width &&
                      sheet.origin_y + d.y + d.h <= sheet.height,
                  "a dot whose cell reaches off the sheet");
    }
    // The layers hold all there is, and each layer's dots are in order,
    // each once.
    std::size_t areas = 0;
    std::size_t paths = 0;
    std::size_t dots = 0;
    std::size_t runs = 0;
    for (const preview::Layer& layer : preview::layers_of(page)) {
      const auto first = page.dots.begin() + static_cast<std::ptrdiff_t>(std::min(dots, page.dots.size()));
      const auto last = page.dots.begin() + static_cast<std::ptrdiff_t>(std::min(dots + layer.dots, page.dots.size()));
      fuzz::check(std::adjacent_find(first, last,
                                     [](const preview::Dot& a, const preview::Dot& b) { return !(a < b); }) == last,
                  "the dots of a layer are not in order, each once");
      fuzz::check(page.layers.empty() || layer.areas + layer.paths + layer.dots + layer.runs > 0, "an empty layer");
      areas += layer.areas;
      paths += layer.paths;
      dots += layer.dots;
      runs += layer.runs;
    }
    fuzz::check(areas == page.areas.size() && paths == page.paths.size() && dots == page.dots.size() &&
                    runs == page.runs.size(),
                "the layers do not hold what the page holds");
    fuzz::check(page.layers.size() != 1, "a page of one layer that keeps it");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const preview::Language detected = preview::detect_language(bytes);
  fuzz::check(detected == preview::Language::escp || detected == preview::Language::pcl, "no language detected");
  const preview::Paper paper = size % 2 == 0 ? preview::Paper::a4 : preview::Paper::letter;
  const preview::Sheet dot_matrix = preview::dot_matrix_sheet(paper);
  const preview::Sheet page_printer = preview::page_printer_sheet(paper);
  check(preview::interpret_escp(bytes, paper), size, dot_matrix, dot_matrix);
  check(preview::interpret_pcl(bytes, paper), size, page_printer, page_printer);
  const preview::Interpretation jobs = preview::interpret(bytes, std::nullopt, paper);
  check(jobs, size, dot_matrix, page_printer);
  // HP-GL/2's paths paint, in a small picture, whatever their points,
  // widths, dashes and hatches. (Without the text: fontconfig keeps what
  // it loads to the end of the process, which the leak check would take
  // for a leak of each input.)
  for (const preview::Page& page : jobs.pages) {
    if (!page.paths.empty()) {
      preview::Page paths_only{page.sheet, {}, {}, {}, page.paths};
      const preview::Image image = preview::render_paper(paths_only, 10);
      fuzz::check(image.width > 0 && image.height > 0, "a page with paths that paints no picture");
      // A label's letters are set as letters of a font in a PDF, whatever
      // their sizes, turns and pens.
      if (std::any_of(page.paths.begin(), page.paths.end(), [](const preview::Path& p) { return !p.letters.empty(); })) {
        std::size_t written = 0;
        preview::PdfStream pdf([&](std::span<const std::uint8_t> b) {
          written += b.size();
          return true;
        });
        fuzz::check(pdf.add(paths_only) && pdf.finish() && written > 0, "a page with letters that makes no PDF");
      }
    }
  }
  return 0;
}
