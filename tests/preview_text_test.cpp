// Text in the print preview: each character on the printer's grid, at its
// pitch and line spacing, in the page, in the PDF (as text pdftotext finds
// again) and in the PNG (as ink in its cell).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "preview/encode.h"
#include "preview/print.h"
#include "support/pdf_text.h"
#include "support/preview_support.h"

namespace {

using namespace testing_support;
using preview::Paper;

// One character where the page holds it.
struct Placed {
  std::int32_t x = 0;
  std::int32_t baseline = 0;
  std::int32_t pitch = 0;
  char32_t c = 0;
  bool operator==(const Placed&) const = default;
};
void PrintTo(const Placed& p, std::ostream* os) {
  *os << "U+" << std::hex << static_cast<std::uint32_t>(p.c) << std::dec << " at " << p.x << "," << p.baseline
      << " pitch " << p.pitch;
}

std::vector<Placed> characters(const preview::Page& page) {
  std::vector<Placed> out;
  for (const preview::TextRun& run : page.runs) {
    for (std::size_t i = 0; i < run.text.size(); ++i) {
      if (run.text[i] == U' ') continue;
      out.push_back({run.x + static_cast<std::int32_t>(i) * run.pitch, run.baseline, run.pitch, run.text[i]});
    }
  }
  std::sort(out.begin(), out.end(), [](const Placed& a, const Placed& b) {
    return std::tie(a.baseline, a.x) < std::tie(b.baseline, b.x);
  });
  return out;
}

// A page of text lines at one pitch and spacing: where every character
// must stand.
struct Grid {
  const char* name;
  std::string setup;  // after the printer's reset
  std::int32_t x0;    // the first cell of each line
  std::int32_t pitch;
  std::int32_t first_baseline;
  std::int32_t spacing;
  preview::TextStyle style;
};

const std::vector<std::string> lines = {"Survey results 1990", "ABCDEFGHIJ abcdefghij", "0123456789 +-*/()"};

std::vector<Placed> expected(const Grid& g) {
  std::vector<Placed> out;
  for (std::size_t j = 0; j < lines.size(); ++j) {
    for (std::size_t i = 0; i < lines[j].size(); ++i) {
      if (lines[j][i] == ' ') continue;
      out.push_back({g.x0 + static_cast<std::int32_t>(i) * g.pitch,
                     g.first_baseline + static_cast<std::int32_t>(j) * g.spacing, g.pitch,
                     static_cast<char32_t>(lines[j][i])});
    }
  }
  return out;
}

std::string text_block() {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// ESC/P: pica 72/720 inch, elite 60, condensed 42 (17.14 per inch),
// condensed elite 36, double width twice that; baseline on the 7th pin,
// 21/216 inch below the head's top.
const preview::TextStyle plain{};
const std::vector<Grid> escp_grids = {
    {"pica, 1/6 inch", "", 0, 72, 21, 36, plain},
    {"elite", esc + "M", 0, 60, 21, 36, plain},
    {"condensed", "\x0f", 0, 42, 21, 36, plain},
    {"condensed elite", esc + "M\x0f", 0, 36, 21, 36, plain},
    {"double width", esc + "W1", 0, 144, 21, 36, plain},
    {"double-width condensed", esc + "W\x01\x0f", 0, 84, 21, 36, plain},
    {"master select: elite, emphasized", esc + "!" + bytes({0x09}), 0, 60, 21, 36, {true, false, false, false}},
    {"master select: double width, underline", esc + "!" + bytes({0xA0}), 0, 144, 21, 36,
     {false, false, false, true}},
    {"master select: condensed italic", esc + "!" + bytes({0x44}), 0, 42, 21, 36, {false, true, false, false}},
    {"emphasized", esc + "E", 0, 72, 21, 36, {true, false, false, false}},
    {"double-strike", esc + "G", 0, 72, 21, 36, {false, false, true, false}},
    {"italic and underline", esc + "4" + esc + "-1", 0, 72, 21, 36, {false, true, false, true}},
    {"1/8 inch", esc + "0", 0, 72, 21, 27, plain},
    {"7/72 inch", esc + "1", 0, 72, 21, 21, plain},
    {"ESC 3 30", esc + "3" + bytes({30}), 0, 72, 21, 30, plain},
    {"ESC A 10", esc + "A" + bytes({10}), 0, 72, 21, 30, plain},
    {"left margin 5", esc + "l" + bytes({5}), 360, 72, 21, 36, plain},
    {"two lines down", esc + "3" + bytes({24}) + "\n\n" + esc + "2", 0, 72, 21 + 48, 36, plain},
    {"ESC J", esc + "J" + bytes({100}), 0, 72, 121, 36, plain},
};

// PCL: the cursor stands on the baseline; 10 pitch is 60/600 inch, 6 lines
// an inch 100/600. A LaserJet homes the cursor 1/2 inch plus 3/4 of a line
// below the top of the logical page, the sheet's top edge; the page counts
// from the printable area, 1/6 inch (100/600) lower. So the top margin of
// 1/2 inch is 200 below it, the first line at 6 lines an inch 275. A new
// line spacing at the home position moves the home line with it; absolute
// positions count from the top margin, rows from the home line.
constexpr std::int32_t pcl_top_margin = 300 - 100;
constexpr std::int32_t pcl_home = pcl_top_margin + 75;
const std::vector<Grid> pcl_grids = {
    {"Courier 10 pitch", "", 0, 60, pcl_home, 100, plain},
    {"12 pitch", esc + "(s12H", 0, 50, pcl_home, 100, plain},
    {"16.67 pitch", esc + "(s16.67h8.5V", 0, 36, pcl_home, 100, plain},
    {"Line Printer", esc + "(s0T", 0, 36, pcl_home, 100, plain},
    {"bold italic", esc + "(s3b1S", 0, 60, pcl_home, 100, {true, true, false, false}},
    {"underline", esc + "&dD", 0, 60, pcl_home, 100, {false, false, false, true}},
    {"HMI 6/120", esc + "&k6H", 0, 30, pcl_home, 100, plain},
    {"8 lines an inch", esc + "&l8D", 0, 60, pcl_top_margin + 56, 75, plain},
    {"VMI 12/48", esc + "&l12C", 0, 60, pcl_top_margin + 112, 150, plain},
    {"top margin 2 lines", esc + "&l2E", 0, 60, 200 - 100 + 75, 100, plain},
    {"8 lines an inch, top margin 3 lines", esc + "&l8d3E", 0, 60, 225 - 100 + 56, 75, plain},
    {"left margin 10 columns", esc + "&a10L", 600, 60, pcl_home, 100, plain},
    {"row 4", esc + "&a4R", 0, 60, pcl_home + 400, 100, plain},
    {"top margin 2 lines, row 4", esc + "&l2E" + esc + "&a4R", 0, 60, 200 - 100 + 75 + 400, 100, plain},
    {"1 inch down by PCL units", esc + "*p300Y", 0, 60, pcl_top_margin + 600, 100, plain},
    {"720 decipoints down", esc + "&a720V", 0, 60, pcl_top_margin + 600, 100, plain},
    {"1 inch below a top margin of 1 line", esc + "&l1E" + esc + "*p300Y", 0, 60, 100 - 100 + 600, 100, plain},
};

preview::Page page_of(const preview::Interpretation& r) {
  EXPECT_FALSE(r.error) << r.error->message;
  EXPECT_EQ(r.pages.size(), 1u);
  return r.pages.empty() ? preview::Page{} : r.pages[0];
}

std::string escp_job(const Grid& g) { return esc + "@" + g.setup + text_block() + "\f"; }
std::string pcl_job(const Grid& g) { return esc + "E" + g.setup + text_block() + "\f"; }

TEST(PreviewText, EscpCharactersStandOnThePrintersGrid) {
  for (const Grid& g : escp_grids) {
    const preview::Page page = page_of(escp(escp_job(g)));
    EXPECT_EQ(characters(page), expected(g)) << g.name;
    for (const preview::TextRun& run : page.runs) EXPECT_EQ(run.style, g.style) << g.name;
  }
}

TEST(PreviewText, PclCharactersStandOnThePrintersGrid) {
  for (const Grid& g : pcl_grids) {
    const preview::Page page = page_of(pcl(pcl_job(g)));
    EXPECT_EQ(characters(page), expected(g)) << g.name;
    for (const preview::TextRun& run : page.runs) EXPECT_EQ(run.style, g.style) << g.name;
  }
}

TEST(PreviewText, EscpLineModesAndMotion) {
  struct Case {
    const char* name;
    std::string data;
    std::vector<Placed> want;
  };
  const std::vector<Case> cases = {
      {"SO widens one line", "\x0e" "AB\r\nCD", {{0, 21, 144, 'A'}, {144, 21, 144, 'B'}, {0, 57, 72, 'C'}, {72, 57, 72, 'D'}}},
      {"DC4 ends SO", "\x0e" "A\x14" "B", {{0, 21, 144, 'A'}, {144, 21, 72, 'B'}}},
      {"DC2 ends condensed", "\x0f" "A\x12" "B", {{0, 21, 42, 'A'}, {42, 21, 72, 'B'}}},
      {"CR overprints", "AB\rC", {{0, 21, 72, 'A'}, {0, 21, 72, 'C'}, {72, 21, 72, 'B'}}},
      {"backspace", "A\bB", {{0, 21, 72, 'A'}, {0, 21, 72, 'B'}}},
      {"tab every 8", "A\tB", {{0, 21, 72, 'A'}, {576, 21, 72, 'B'}}},
      {"tab stops set", esc + "D" + bytes({3, 20, 0}) + "A\tB\tC",
       {{0, 21, 72, 'A'}, {216, 21, 72, 'B'}, {1440, 21, 72, 'C'}}},
      {"vertical tab without stops is a line feed", "A\vB", {{0, 21, 72, 'A'}, {0, 57, 72, 'B'}}},
      {"vertical tab stop", esc + "B" + bytes({4, 0}) + "A\vB", {{0, 21, 72, 'A'}, {0, 144 + 21, 72, 'B'}}},
      {"ESC $ absolute", esc + "$" + count16(60) + "A", {{720, 21, 72, 'A'}}},
      {"right margin wraps", esc + "Q" + bytes({2}) + "ABC", {{0, 21, 72, 'A'}, {72, 21, 72, 'B'}, {0, 57, 72, 'C'}}},
      {"superscript", esc + "S0" + "2", {{0, 11, 72, '2'}}},
      {"subscript", esc + "S1" + "2", {{0, 24, 72, '2'}}},
      {"ESC @ resets the type", esc + "W1" + esc + "M" + esc + "@" + "A", {{0, 21, 72, 'A'}}},
  };
  for (const Case& c : cases) EXPECT_EQ(characters(page_of(escp(c.data))), c.want) << c.name;
}

// A proportional font moves on by each character's width: Times (CG Times)
// and Helvetica-like (Univers) widths of 'i', 'M', 'W' and the blank in
// 1/1000 em are 278 889 944 250 and 222 833 944 278; at 12 point an em is
// 100/600 inch.
TEST(PreviewText, ProportionalFontsMoveOnByEachCharactersWidth) {
  struct Case {
    const char* name;
    std::string select;
    preview::Typeface face;
    std::vector<std::int32_t> x;  // of i, M, W, then i after a blank
  };
  const std::vector<Case> cases = {
      {"CG Times", esc + "(s1p12v0s0b4101T", preview::Typeface::serif, {0, 28, 117, 236}},
      {"Univers", esc + "(s1p12v0s0b4148T", preview::Typeface::sans, {0, 22, 105, 227}},
  };
  for (const Case& c : cases) {
    const preview::Page page = page_of(pcl(esc + "E" + c.select + "iMW i"));
    std::vector<std::int32_t> x;
    for (const Placed& p : characters(page)) x.push_back(p.x);
    EXPECT_EQ(x, c.x) << c.name;
    for (const preview::TextRun& run : page.runs) {
      EXPECT_EQ(run.face, c.face) << c.name;
      EXPECT_EQ(run.width, 100) << c.name << ": the em of 12 point type";
    }
  }
}

TEST(PreviewText, CharacterSetsGiveTheirCharacters) {
  struct Case {
    const char* name;
    std::string data;
    std::u32string want;
    bool pcl;
  };
  const std::string box = bytes({0xC9, 0xCD, 0xBB, 0xBA, 0xB0, 0xDB, 0xC4, 0xB3, 0xC5});
  const std::vector<Case> cases = {
      {"ESC/P graphics table (the default): code page 437", box + bytes({0x81, 0xE1}), U"╔═╗║░█─│┼üß", false},
      {"ESC/P italic table", esc + "t" + bytes({0}) + bytes({0xC1, 0x42}), U"AB", false},
      {"ESC/P Germany", esc + "R" + bytes({2}) + "[\\]{|}~@", U"ÄÖÜäöüß§", false},
      {"ESC/P France", esc + "R" + bytes({1}) + "@[\\]{|}~", U"à°ç§éùè¨", false},
      {"ESC/P UK", esc + "R" + bytes({3}) + "#", U"£", false},
      {"ESC/P Denmark", esc + "R" + bytes({4}) + "[\\]{|}", U"ÆØÅæøå", false},
      {"ESC/P Sweden", esc + "R" + bytes({5}) + "$@[\\]^`{|}~", U"¤ÉÄÖÅÜéäöåü", false},
      {"ESC/P Italy", esc + "R" + bytes({6}) + "[]`{|}~", U"°éùàòèì", false},
      {"ESC/P Spain", esc + "R" + bytes({7}) + "#[\\]{|", U"₧¡Ñ¿¨ñ", false},
      {"PCL PC-8", esc + "(10U" + box, U"╔═╗║░█─│┼", true},
      {"PCL Roman-8 (the default)", bytes({0xA1, 0xC5, 0xDE, 0xD8, 0xFC}), U"ÀéßÄ■", true},
      {"PCL Latin-1", esc + "(0N" + bytes({0xC4, 0xE9, 0xDF}), U"Äéß", true},
      {"PCL transparent print data", esc + "(10U" + esc + "&p3X" + bytes({0x01, 0x1B, 0x0D}), U"☺←♪", true},
  };
  for (const Case& c : cases) {
    const preview::Page page = page_of(c.pcl ? pcl(esc + "E" + c.data) : escp(esc + "@" + c.data));
    std::u32string got;
    for (const Placed& p : characters(page)) got += p.c;
    EXPECT_EQ(got, c.want) << c.name;
  }
  const preview::Page italic = page_of(escp(esc + "t" + bytes({0}) + bytes({0xC1}) + "B"));
  ASSERT_EQ(italic.runs.size(), 2u);
  EXPECT_TRUE(italic.runs[0].style.italic) << "the upper half of the italic table";
  EXPECT_FALSE(italic.runs[1].style.italic);
}

// The PDF holds each line as text at its place: pdftotext finds each line
// at its cells, blanks and all, and gives the lines back in reading order.
TEST(PreviewText, PdfHoldsTheTextWhereThePrinterPutsIt) {
  if (!have_pdftotext()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  ScratchDir dir;
  for (const bool is_pcl : {false, true}) {
    const std::vector<Grid>& grids = is_pcl ? pcl_grids : escp_grids;
    std::vector<preview::Page> pages;
    for (const Grid& g : grids) pages.push_back(page_of(is_pcl ? pcl(pcl_job(g)) : escp(escp_job(g))));
    const auto pdf = preview::encode_pdf(pages);
    ASSERT_TRUE(pdf);
    const auto html = pdftotext(dir, *pdf, "-bbox");
    ASSERT_TRUE(html);
    const std::vector<PdfWord> words = pdf_words(*html);
    for (std::size_t k = 0; k < grids.size(); ++k) {
      const Grid& g = grids[k];
      const preview::Sheet& sheet = pages[k].sheet;
      const auto pt_x = [&](double u) { return (sheet.origin_x + u) * 72.0 / sheet.units_x; };
      const auto pt_y = [&](double u) { return (sheet.origin_y + u) * 72.0 / sheet.units_y; };
      // Each printed line is one run of text, its blanks included, so
      // that a reader gives it back whole: pdftotext's "word" is the line,
      // from its first cell to the end of its last.
      std::vector<PdfWord> want;
      for (std::size_t j = 0; j < lines.size(); ++j) {
        PdfWord w;
        w.x_min = pt_x(g.x0);
        w.x_max = pt_x(g.x0 + static_cast<double>(lines[j].size()) * g.pitch);
        w.y_min = w.y_max = pt_y(g.first_baseline + static_cast<double>(j) * g.spacing);  // the baseline
        w.text = lines[j];
        want.push_back(w);
      }
      std::vector<PdfWord> got;
      for (const PdfWord& w : words) {
        if (w.page == static_cast<int>(k)) got.push_back(w);
      }
      ASSERT_EQ(got.size(), want.size()) << g.name;
      for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].text, want[i].text) << g.name;
        EXPECT_NEAR(got[i].x_min, want[i].x_min, 0.05) << g.name << ": " << want[i].text;
        EXPECT_NEAR(got[i].x_max, want[i].x_max, 0.05) << g.name << ": " << want[i].text;
        EXPECT_LT(got[i].y_min, want[i].y_min) << g.name << ": the word stands on its baseline";
        EXPECT_GT(got[i].y_max, want[i].y_min) << g.name << ": " << want[i].text;
      }
    }
  }
}

// A report with box-drawing characters, in both languages: pdftotext
// -layout gives its lines back as they were sent; told the pitch (-fixed,
// 7.2 points for 10 characters an inch), blank for blank.
TEST(PreviewText, PdfGivesBackTheLinesOfAReportWithItsBoxes) {
  if (!have_pdftotext()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const std::vector<std::string> report_437 = {
      bytes({0xC9}) + std::string(12, '\xCD') + bytes({0xCB}) + std::string(7, '\xCD') + bytes({0xBB}),
      bytes({0xBA}) + " Position   " + bytes({0xBA}) + " Score " + bytes({0xBA}),
      bytes({0xCC}) + std::string(12, '\xCD') + bytes({0xCE}) + std::string(7, '\xCD') + bytes({0xB9}),
      bytes({0xBA}) + " Quality    " + bytes({0xBA}) + "  4.2  " + bytes({0xBA}),
      bytes({0xC8}) + std::string(12, '\xCD') + bytes({0xCA}) + std::string(7, '\xCD') + bytes({0xBC}),
      "Page 1",
  };
  const std::vector<std::string> want = {
      "╔════════════╦═══════╗", "║ Position   ║ Score ║", "╠════════════╬═══════╣",
      "║ Quality    ║  4.2  ║", "╚════════════╩═══════╝", "Page 1",
  };
  std::string body;
  for (const std::string& l : report_437) body += l + "\r\n";
  ScratchDir dir;
  for (const bool is_pcl : {false, true}) {
    const std::string data = is_pcl ? esc + "E" + esc + "(10U" + body + "\f" : esc + "@" + body + "\f";
    const preview::PdfPrint print = preview::print_to_pdf(as_bytes(data), Paper::a4);
    ASSERT_FALSE(print.error);
    ASSERT_EQ(print.pages, 1u);
    const auto text = pdftotext(dir, print.pdf, "-layout -fixed 7.2");
    ASSERT_TRUE(text);
    std::vector<std::string> got = layout_lines(*text);
    // The left margin comes back as blanks before every line alike.
    std::size_t indent = std::string::npos;
    for (const std::string& l : got) indent = std::min(indent, l.find_first_not_of(' '));
    for (std::string& l : got) l.erase(0, indent);
    EXPECT_EQ(got, want) << (is_pcl ? "PCL" : "ESC/P");
  }
}

// A generated report of several pages, in both languages and in PCL's
// fonts of other pitches: pdftotext without options (its reading order,
// which takes wide gaps for columns) gives back each printed line whole,
// its blanks as they were sent, in the order printed.
TEST(PreviewText, PdftotextWithoutOptionsGivesBackEachLine) {
  if (!have_pdftotext()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  std::vector<std::string> report;
  for (int branch = 497; branch <= 499; ++branch) {
    for (int line = 0; line < 12; ++line) {
      report.push_back("Branch  " + std::to_string(branch) + " line " + std::to_string(line) + "     Team " +
                       std::to_string(1 + line % 4) + ".1" + std::to_string(line % 10));
    }
  }
  struct Case {
    const char* name;
    std::string start;
    std::string end;
  };
  const Case cases[] = {
      {"ESC/P", esc + "@", "\f"},
      {"ESC/P elite", esc + "@" + esc + "M", "\f"},
      {"PCL", esc + "E", "\f"},
      {"PCL 16.67 pitch", esc + "E" + esc + "(s0p16.67h8.5v0T" + esc + "&l8D", "\f"},
      {"PCL 12 pitch, 8 lines an inch", esc + "E" + esc + "(s0p12h10v3T" + esc + "&l8D", "\f"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    std::string data = c.start;
    for (std::size_t i = 0; i < report.size(); ++i) {
      data += report[i] + "\r\n";
      if (i % 12 == 11) data += c.end;
    }
    const preview::PdfPrint print = preview::print_to_pdf(as_bytes(data), Paper::a4);
    ASSERT_FALSE(print.error) << c.name;
    EXPECT_EQ(print.pages, 3u) << c.name;
    const auto text = pdftotext(dir, print.pdf, "");
    ASSERT_TRUE(text) << c.name;
    EXPECT_EQ(layout_lines(*text), report) << c.name;
  }
}

// In the PNG every character leaves ink in its own cell, and the line
// leaves none outside its cells.
TEST(PreviewText, PngShowsEachCharacterInItsCell) {
  const int dpi = 200;
  for (const bool is_pcl : {false, true}) {
    for (const Grid& g : is_pcl ? pcl_grids : escp_grids) {
      const preview::Page page = page_of(is_pcl ? pcl(pcl_job(g)) : escp(escp_job(g)));
      const preview::Image image = preview::render_paper(page, dpi);
      const preview::Sheet& s = page.sheet;
      const auto px = [&](double u) { return (s.origin_x + u) * dpi / s.units_x; };
      const auto py = [&](double u) { return (s.origin_y + u) * dpi / s.units_y; };
      const std::int32_t size = page.runs.empty() ? 0 : page.runs[0].size;
      for (std::size_t j = 0; j < lines.size(); ++j) {
        const double baseline = g.first_baseline + static_cast<double>(j) * g.spacing;
        // A band of the line that every character reaches (the x-height
        // above the baseline) and no neighbouring line does, however close
        // the spacing.
        const int top = static_cast<int>(std::floor(py(baseline - std::min(0.5 * size, 0.45 * g.spacing))));
        const int bottom = static_cast<int>(std::ceil(py(baseline - 0.08 * size)));
        const auto ink_in = [&](int x0, int x1) {
          int n = 0;
          for (int y = std::max(0, top); y < std::min(bottom, image.height); ++y) {
            for (int x = std::max(0, x0); x < std::min(x1, image.width); ++x) n += image.at(x, y) > 64;
          }
          return n;
        };
        for (std::size_t i = 0; i < lines[j].size(); ++i) {
          const int x0 = static_cast<int>(std::ceil(px(g.x0 + static_cast<double>(i) * g.pitch)));
          const int x1 = static_cast<int>(std::floor(px(g.x0 + static_cast<double>(i + 1) * g.pitch)));
          if (lines[j][i] != ' ') {
            EXPECT_GT(ink_in(x0, x1), 0) << g.name << ": '" << lines[j][i] << "' of line " << j;
          } else if (!g.style.underline) {
            EXPECT_EQ(ink_in(x0 + 1, x1 - 1), 0) << g.name << ": the blank at " << i << " of line " << j;
          }
        }
        const int line_end = static_cast<int>(std::ceil(px(g.x0 + static_cast<double>(lines[j].size()) * g.pitch)));
        EXPECT_EQ(ink_in(line_end + 2, image.width), 0) << g.name << ": ink right of line " << j;
        EXPECT_EQ(ink_in(0, static_cast<int>(px(g.x0)) - 2), 0) << g.name << ": ink left of line " << j;
      }
    }
  }
}

TEST(PreviewText, TextAndGraphicsShareThePage) {
  // ESC/P: a heading, then a bit image on the next line, then text again
  // right of the image on the same line.
  const std::string escp_data = esc + "@" + "Chart\r\n" + esc + "K" + count16(3) + bytes({0xFF, 0x81, 0xFF}) + "X";
  const preview::Page e = page_of(escp(escp_data));
  EXPECT_EQ(characters(e), (std::vector<Placed>{{0, 21, 72, 'C'}, {72, 21, 72, 'h'}, {144, 21, 72, 'a'},
                                                 {216, 21, 72, 'r'}, {288, 21, 72, 't'}, {36, 57, 72, 'X'}}));
  ASSERT_EQ(e.dots.size(), 18u);
  EXPECT_EQ(e.dots.front().y, 36) << "the image is on the second line";
  EXPECT_EQ(e.dots.back().x, 24) << "its last column is 2/60 inch in";

  // PCL: text, a rule under it, a raster row at the cursor, a shaded box.
  const std::string pcl_data = esc + "E" + "Title" + esc + "*p0x10Y" + esc + "*c300a4b0P" + esc + "*p0x60Y" + esc +
                               "*t300R" + esc + "*r1A" + esc + "*b1W" + bytes({0xF0}) + esc + "*rB" + esc +
                               "*p600x300Y" + esc + "*c150a150b10g2P" + esc + "*p900x300Y" + esc + "*c150a150b4g3P";
  const preview::Page p = page_of(pcl(pcl_data));
  EXPECT_EQ(characters(p).size(), 5u);
  ASSERT_EQ(p.areas.size(), 3u);
  // Positions from the top margin, 1/2 inch down the logical page: 200
  // below the printable area.
  EXPECT_EQ(p.areas[0], (preview::Area{0, 200 + 20, 600, 8, preview::Fill::solid, 100}));
  EXPECT_EQ(p.areas[1], (preview::Area{1200, 200 + 600, 300, 300, preview::Fill::shading, 10}));
  EXPECT_EQ(p.areas[2], (preview::Area{1800, 200 + 600, 300, 300, preview::Fill::hatch, 4}));
  ASSERT_EQ(p.dots.size(), 4u);
  EXPECT_EQ(p.dots[0].y, 200 + 120);

  // On the exact grid (300 per inch on a page with text) the rule is
  // black, the shading covers its share, the hatch draws lines.
  const preview::Image grid = preview::render_dots(p);
  EXPECT_EQ(grid.dots_per_inch_x, 300);
  const auto coverage = [&](int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) n += grid.at(grid.origin_x + x, grid.origin_y + y) != 0;
    }
    return static_cast<double>(n) / (w * h);
  };
  EXPECT_EQ(coverage(0, 100 + 10, 300, 4), 1.0);
  EXPECT_NEAR(coverage(600, 100 + 300, 144, 144), 2.0 / 64, 0.001) << "10 % is the LaserJet's level of 3 to 10 %";
  EXPECT_NEAR(coverage(900, 100 + 300, 144, 144), 3.0 / 16, 0.01) << "diagonals 3 dots wide along a row, every 16";
  EXPECT_EQ(coverage(600, 100 + 451, 150, 20), 0.0) << "nothing below the box";
}

TEST(PreviewText, DownloadedBitmapFontPrintsItsDots) {
  // A font header of format 0 (bitmap), fixed pitch of 20 dots (80 quarter
  // dots), then one character: a 10 x 3 dot bar standing on the baseline.
  std::string header(64, '\0');
  header[1] = 64;
  header[3] = 1;
  header[16] = 0;
  header[17] = 80;
  std::string glyph = bytes({4, 0, 14, 1, 0, 0, 0, 0, 0, 3, 0, 10, 0, 3, 0, 80});
  glyph += bytes({0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0});
  const std::string data = esc + "E" + esc + "*c7D" + esc + ")s64W" + header + esc + "*c65E" + esc + "(s" +
                           std::to_string(glyph.size()) + "W" + glyph + esc + "*p300x300Y" + esc + "(7X" + "AA" + esc +
                           "(3@" + "B";
  const preview::Page page = page_of(pcl(data));
  ASSERT_EQ(page.dots.size(), 2u * 30u) << "two bars of 10 x 3 dots";
  // The baseline 1 inch below the top margin: 200 + 600 below the
  // printable area.
  EXPECT_EQ(page.dots.front().x, 600);
  EXPECT_EQ(page.dots.front().y, 800 - 6);
  EXPECT_EQ(page.dots.back().x, 600 + 40 + 18) << "the second bar one pitch (20 dots) on";
  EXPECT_EQ(characters(page), (std::vector<Placed>{{680, 800, 60, 'B'}})) << "the default font again";
}

TEST(PreviewText, OtherLanguagesInAPclJobAreNotedOnceAndSkipped) {
  // HP-GL/2 is drawn; a command of it that is not (QL, print quality) is
  // named once a job.
  const std::string hpgl = esc + "%0B" + "IN;SP1;PD100,100;QL100;PU;" + esc + "%0A";
  const std::string data = esc + "E" + "Before" + hpgl + hpgl + "After" + esc + "%-12345X" + hpgl + "\f" + esc +
                           "%-12345X@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL;2;0" + bytes({0xC0, 0x00, 0xF8}) + esc +
                           "%-12345X" + esc + "E" + "Last";
  const preview::Interpretation r = pcl(data);
  ASSERT_FALSE(r.error) << r.error->message;
  ASSERT_EQ(r.notices.size(), 3u);
  EXPECT_EQ(r.notices[0].message, "HP-GL/2 QL is not drawn");
  EXPECT_EQ(r.notices[0].offset, 8u + 4 + 17) << "at QL";
  EXPECT_EQ(r.notices[1].message, "HP-GL/2 QL is not drawn") << "again in the next job";
  EXPECT_EQ(r.notices[2].message, "PCL XL is not drawn: the job is skipped to its end");
  ASSERT_EQ(r.pages.size(), 2u);
  std::u32string text;
  for (const Placed& p : characters(r.pages[0])) text += p.c;
  EXPECT_EQ(text, U"BeforeAfter");

  ScratchDir dir;
  write_file(dir / "job.prn", data);
  const CliResult cli = run_surveyx(dir, "preview job.prn -o job.pdf");
  EXPECT_EQ(cli.status, 0);
  EXPECT_EQ(cli.err, "surveyx preview: job.prn: byte 29: HP-GL/2 QL is not drawn\n"
                     "surveyx preview: job.prn: byte " + std::to_string(r.notices[1].offset) +
                     ": HP-GL/2 QL is not drawn\n"
                     "surveyx preview: job.prn: byte " + std::to_string(r.notices[2].offset) +
                     ": PCL XL is not drawn: the job is skipped to its end\n");
}

TEST(PreviewText, DotsDrawTextOnThePrintersGridWithoutSmoothing) {
  struct Case {
    const char* name;
    preview::Page page;
    double dpi_x, dpi_y;
  };
  const std::vector<Case> cases = {
      {"ESC/P: 120 across, 72 down", page_of(escp("Text\r\n")), 120, 72},
      {"ESC/P with ESC Z: 240 across", page_of(escp("Text\r\n" + esc + "Z" + count16(1) + bytes({1}))), 240, 72},
      {"PCL: 300", page_of(pcl(esc + "E" + "Text")), 300, 300},
  };
  for (const Case& c : cases) {
    const preview::Image image = preview::render_dots(c.page);
    EXPECT_TRUE(image.bilevel) << c.name;
    EXPECT_EQ(image.dots_per_inch_x, c.dpi_x) << c.name;
    EXPECT_EQ(image.dots_per_inch_y, c.dpi_y) << c.name;
    EXPECT_TRUE(std::all_of(image.ink.begin(), image.ink.end(), [](std::uint8_t v) { return v == 0 || v == 255; }))
        << c.name;
    EXPECT_GT(std::count(image.ink.begin(), image.ink.end(), 255), 20) << c.name << ": the letters are drawn";
  }
}

TEST(PreviewText, CutShortTextCommandsAreReportedAtTheirOffset) {
  struct Case {
    std::string data;
    bool pcl;
    const char* message;
  };
  const std::vector<Case> cases = {
      {esc + "W", false, "ESC W cut short: 1 parameter byte expected, 0 in the data"},
      {esc + "!", false, "ESC ! cut short: 1 parameter byte expected, 0 in the data"},
      {esc + "-", false, "ESC - cut short: 1 parameter byte expected, 0 in the data"},
      {esc + "R", false, "ESC R cut short: 1 parameter byte expected, 0 in the data"},
      {esc + "B" + bytes({2, 4}), false, "ESC B cut short: no NUL closes its list"},
      {esc + "(s12", true, "ESC (s cut short at the end of the data"},
      {esc + ")s64W" + std::string(10, '\0'), true, "ESC )s W data cut short: 64 bytes announced, 10 in the data"},
      {esc + "&p5X" + "ab", true, "ESC &p X data cut short: 5 bytes announced, 2 in the data"},
  };
  const std::string before = "Text\r\n";
  for (const Case& c : cases) {
    const preview::Interpretation r = c.pcl ? pcl(before + c.data) : escp(before + c.data);
    ASSERT_TRUE(r.error) << c.message;
    EXPECT_EQ(r.error->offset, before.size()) << c.message;
    EXPECT_EQ(r.error->message, c.message);
    EXPECT_EQ(r.pages.size(), 1u) << "the text before the damage is kept";
  }
}

}  // namespace
