// `surveyx preview` as a user runs it: files written, names, errors and
// exit statuses.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <set>

#include "support/cli.h"
#include "support/preview_support.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

const std::string f_image = esc + "Z" + count16(5) + bytes({0xFF, 0x90, 0x90, 0x90, 0x80});
const std::string one_page = "\r" + esc + "3" + bytes({24}) + "\n" + f_image + "\n\f";
const std::string two_pages = f_image + "\f" + f_image + "\f";

struct Png {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> grey;  // 8 bits a pixel, whatever the file's depth
  std::uint8_t at(int x, int y) const { return grey[static_cast<std::size_t>(y * width + x)]; }
};

Png read_png(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Png png;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return png;
  image.format = PNG_FORMAT_GRAY;
  png.width = static_cast<int>(image.width);
  png.height = static_cast<int>(image.height);
  png.grey.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, png.grey.data(), 0, nullptr)) return Png{};
  return png;
}

// The pixels per metre of the pHYs chunk, across and down.
std::pair<unsigned, unsigned> png_resolution(const std::string& file) {
  const auto at = file.find("pHYs");
  if (at == std::string::npos || at + 12 > file.size()) return {0, 0};
  auto u32 = [&](std::size_t i) {
    unsigned v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(file[i + k]);
    return v;
  };
  return {u32(at + 4), u32(at + 8)};
}

std::set<std::string> files_in(const ScratchDir& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    const std::string name = e.path().filename().string();
    if (name != ".stdout" && name != ".stderr") names.insert(name);
  }
  return names;
}

TEST(PreviewCli, DotsPngBesideTheInputIsTheExactRendering) {
  ScratchDir dir;
  write_file(dir / "chart.prn", one_page);
  const CliResult r = run_surveyx(dir, "preview chart.prn --dots");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "chart.png\n");
  EXPECT_EQ(files_in(dir), (std::set<std::string>{"chart.png", "chart.prn"}));

  const preview::Image want = preview::render_dots(escp(one_page).pages.at(0));
  const Png got = read_png(dir / "chart.png");
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  for (int y = 0; y < want.height; ++y) {
    for (int x = 0; x < want.width; ++x) ASSERT_EQ(got.at(x, y), want.at(x, y) ? 0 : 255) << x << "," << y;
  }
  // 240 and 72 per inch in pixels per metre.
  EXPECT_EQ(png_resolution(slurp(dir / "chart.png")), (std::pair<unsigned, unsigned>{9449, 2835}));
}

TEST(PreviewCli, PaperPngShowsInkOnWhiteAt200PerInch) {
  ScratchDir dir;
  write_file(dir / "chart.prn", one_page);
  const CliResult r = run_surveyx(dir, "preview chart.prn -o paper.png --paper letter");
  ASSERT_EQ(r.status, 0) << r.err;
  const preview::Image want = preview::render_paper(escp(one_page, preview::Paper::letter).pages.at(0));
  const Png got = read_png(dir / "paper.png");
  ASSERT_EQ(got.width, 1700);
  ASSERT_EQ(got.height, 2200);
  for (int y = 0; y < want.height; ++y) {
    for (int x = 0; x < want.width; ++x) {
      const std::uint8_t ink = want.at(x, y);
      if (ink == 0 || ink == 255) {
        ASSERT_EQ(got.at(x, y), ink == 0 ? 255 : want.ink_grey) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(png_resolution(slurp(dir / "paper.png")), (std::pair<unsigned, unsigned>{7874, 7874}));
}

TEST(PreviewCli, SeveralPagesGiveNumberedPngsOrOnePdf) {
  ScratchDir dir;
  write_file(dir / "two.prn", two_pages);
  CliResult r = run_surveyx(dir, "preview two.prn -o out.png --dots");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "out-1.png\nout-2.png\n");
  EXPECT_EQ(read_png(dir / "out-2.png").grey, read_png(dir / "out-1.png").grey);

  r = run_surveyx(dir, "preview two.prn -o out.pdf --paper letter");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string pdf = slurp(dir / "out.pdf");
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  std::size_t pages = 0;
  for (auto at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1)) {
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  }
  EXPECT_EQ(pages, 2u);
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 612 792 ]"), std::string::npos) << "Letter is 8.5 x 11 inch";
  EXPECT_EQ(files_in(dir), (std::set<std::string>{"two.prn", "out-1.png", "out-2.png", "out.pdf"}));
}

TEST(PreviewCli, ThePrintExamplesPrinterFileGivesAPageForEachOfItsJobs) {
  ScratchDir dir;
  CliResult r = run_surveyx(dir, "run " + shell_quote(std::string(SURVEYX_SOURCE_DIR) + "/examples/print.prg"));
  ASSERT_EQ(r.status, 0) << r.err;
  r = run_surveyx(dir, "preview printer.prn -o print.pdf");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "print.pdf\n");
  const std::string pdf = slurp(dir / "print.pdf");
  std::size_t pages = 0;
  for (auto at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1)) {
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  }
  EXPECT_EQ(pages, 3u) << "ESC/P at 120 and at 240 per inch, then PCL";

  // Each job on its own printer's grid: 120 x 72, 240 x 72 and 75 x 75
  // dots per inch, in pixels per metre.
  r = run_surveyx(dir, "preview printer.prn -o dots.png --dots");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "dots-1.png\ndots-2.png\ndots-3.png\n");
  EXPECT_EQ(png_resolution(slurp(dir / "dots-1.png")), (std::pair<unsigned, unsigned>{4724, 2835}));
  EXPECT_EQ(png_resolution(slurp(dir / "dots-2.png")), (std::pair<unsigned, unsigned>{9449, 2835}));
  EXPECT_EQ(png_resolution(slurp(dir / "dots-3.png")), (std::pair<unsigned, unsigned>{2953, 2953}));
}

TEST(PreviewCli, ReadsStandardInput) {
  ScratchDir dir;
  write_file(dir / "in.prn", one_page);
  const char* bin = std::getenv("SURVEYX_BINARY");
  const std::string cmd = "cd " + shell_quote(dir.path().string()) + " && " + shell_quote(bin ? bin : SURVEYX_BINARY) +
                          " preview - -o s.png --dots < in.prn > .stdout 2> .stderr";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << slurp(dir / ".stderr");
  EXPECT_EQ(read_png(dir / "s.png").grey, [&] {
    const preview::Image want = preview::render_dots(escp(one_page).pages.at(0));
    std::vector<std::uint8_t> grey;
    for (int y = 0; y < want.height; ++y) {
      for (int x = 0; x < want.width; ++x) grey.push_back(want.at(x, y) ? 0 : 255);
    }
    return grey;
  }());
}

TEST(PreviewCli, DataErrorsNameTheByteAndLeaveNothingBehind) {
  struct Case {
    const char* name;
    std::string data;
    std::string args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"cut short", one_page.substr(0, 13), "preview bad.prn",
       "surveyx preview: bad.prn: byte 5: ESC Z bit image cut short: 5 column bytes announced, 4 in the data\n"},
      {"PCL read as ESC/P", esc + "E" + esc + "*t75R" + esc + "*r0A", "preview bad.prn --format escp",
       "surveyx preview: bad.prn: byte 2: ESC * 116: bit-image density 116 is not one of an 8-pin printer"
       " (--format escp, but the data reads as PCL)\n"},
      // A bit image whose columns read to a page printer as the start of
      // a sequence the data ends inside.
      {"ESC/P read as PCL", esc + "@" + esc + "K" + bytes({3, 0}) + esc + "*b", "preview bad.prn --format pcl",
       "surveyx preview: bad.prn: byte 6: ESC *b cut short at the end of the data (--format pcl, but the data reads as ESC/P)\n"},
      {"nothing printed", esc + "@", "preview bad.prn -o x.pdf", "surveyx preview: bad.prn: the data prints no page\n"},
      {"missing input", "", "preview nope.prn", "surveyx preview: nope.prn: cannot open: No such file or directory\n"},
      {"output directory missing", one_page, "preview bad.prn -o no/such/out.png",
       "surveyx preview: no/such/out.png: cannot write: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    write_file(dir / "bad.prn", c.data);
    const CliResult r = run_surveyx(dir, c.args);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(files_in(dir), std::set<std::string>{"bad.prn"}) << c.name;
  }
  ScratchDir dir;
  write_file(dir / "good.prn", esc + "E" + esc + "*t75R" + esc + "*r0A" + esc + "*b1W" + bytes({0x80}));
  EXPECT_EQ(run_surveyx(dir, "preview good.prn").status, 0) << "the same PCL is fine when detected";
}

TEST(PreviewCli, DpiDrawsThePaperAtThatResolution) {
  ScratchDir dir;
  write_file(dir / "chart.prn", one_page);
  const CliResult r = run_surveyx(dir, "preview chart.prn -o paper.png --paper letter --dpi 300");
  ASSERT_EQ(r.status, 0) << r.err;
  const preview::Image want = preview::render_paper(escp(one_page, preview::Paper::letter).pages.at(0), 300);
  const Png got = read_png(dir / "paper.png");
  ASSERT_EQ(got.width, 2550);
  ASSERT_EQ(got.height, 3300);
  ASSERT_EQ(want.width, got.width);
  ASSERT_EQ(want.height, got.height);
  std::size_t inked = 0;
  for (int y = 0; y < want.height; ++y) {
    for (int x = 0; x < want.width; ++x) {
      const std::uint8_t ink = want.at(x, y);
      if (ink == 0 || ink == 255) {
        ASSERT_EQ(got.at(x, y), ink == 0 ? 255 : want.ink_grey) << x << "," << y;
        inked += ink == 255;
      }
    }
  }
  EXPECT_GT(inked, 0u) << "the chart is on the page";
  // 300 per inch in pixels per metre.
  EXPECT_EQ(png_resolution(slurp(dir / "paper.png")), (std::pair<unsigned, unsigned>{11811, 11811}));
}

// A PCL raster of 75 cells an inch lies on whole pixels at 300 per inch:
// the page is then only paper and toner and is written 1 bit a pixel; at
// 200 per inch the cells' edges are grey and the page 8 bits a pixel.
TEST(PreviewCli, PclPageOnWholePixelsIsWrittenOneBitAPixel) {
  const std::string raster = esc + "E" + esc + "*t75R" + esc + "*r0A" + esc + "*b2W" + bytes({0xA5, 0x0F}) + esc +
                             "*b1W" + bytes({0x81}) + esc + "*rB" + "\f";
  struct Case {
    int dpi;
    int bit_depth;
  };
  for (const Case c : {Case{300, 1}, Case{200, 8}}) {
    ScratchDir dir;
    write_file(dir / "page.prn", raster);
    const CliResult r = run_surveyx(dir, "preview page.prn -o page.png --dpi " + std::to_string(c.dpi));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string file = slurp(dir / "page.png");
    ASSERT_GT(file.size(), 24u);
    EXPECT_EQ(static_cast<int>(file[24]), c.bit_depth) << c.dpi << " per inch";  // IHDR's bit depth
    const preview::Image want = preview::render_paper(pcl(raster).pages.at(0), c.dpi);
    const Png got = read_png(dir / "page.png");
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    std::size_t inked = 0;
    for (int y = 0; y < want.height; ++y) {
      for (int x = 0; x < want.width; ++x) {
        ASSERT_EQ(got.at(x, y), 255 - want.at(x, y)) << x << "," << y << " at " << c.dpi << " per inch";
        inked += want.at(x, y) == 255;
      }
    }
    if (c.dpi == 300) {
      EXPECT_EQ(inked, 10u * 16u) << "ten cells of 4 x 4 pixels";
    }
  }
}

TEST(PreviewCli, BadCommandLineExitsTwo) {
  struct Case {
    std::string args;
    std::string err_start;
  };
  const std::vector<Case> cases = {
      {"preview", "surveyx preview: no printer data given\n"},
      {"preview a.prn --paper a5", "surveyx preview: --paper must be a4 or letter, not 'a5'\n"},
      {"preview a.prn --format=xps", "surveyx preview: --format must be escp or pcl, not 'xps'\n"},
      {"preview a.prn -o a.jpg", "surveyx preview: the output 'a.jpg' must end in .png or .pdf\n"},
      {"preview a.prn -o", "surveyx preview: option '-o' needs a value\n"},
      {"preview -", "surveyx preview: -o OUT is needed when the data comes from standard input\n"},
      {"preview a.prn --dots=yes", "surveyx preview: option '--dots' takes no value\n"},
      {"preview a.prn --dpi 9", "surveyx preview: --dpi must be a whole number from 10 to 1200, not '9'\n"},
      {"preview a.prn --dpi=1201", "surveyx preview: --dpi must be a whole number from 10 to 1200, not '1201'\n"},
      {"preview a.prn --dpi 3e2", "surveyx preview: --dpi must be a whole number from 10 to 1200, not '3e2'\n"},
      {"preview a.prn --dpi", "surveyx preview: option '--dpi' needs a value\n"},
      {"preview a.prn --dots --dpi 300", "surveyx preview: --dpi is for the paper rendering; --dots has"},
      {"preview a.prn b.prn", "surveyx preview: more than one input given ('a.prn' and 'b.prn')\n"},
      {"preview a.prn --bogus", "surveyx preview: unknown option '--bogus'\n"},
      {"preview page.png", "surveyx preview: page.png: would overwrite the printer data; give another -o\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    write_file(dir / "a.prn", one_page);
    write_file(dir / "page.png", one_page);
    const CliResult r = run_surveyx(dir, c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.err.substr(0, c.err_start.size()), c.err_start) << c.args;
    EXPECT_EQ(slurp(dir / "page.png"), one_page) << c.args;
  }
}

}  // namespace
