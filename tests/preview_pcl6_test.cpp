// Generated PCL 5 jobs of the kinds a report sends (paper sizes and
// orientations, margins, fixed-pitch text placed by CR LF, rows, columns
// and PCL units, rules, shading and cross-hatch, the four print
// directions), read by the preview and checked against its own model of
// the page (the pages each job makes, where its first line stands), and,
// where GhostPCL is found (pcl6 or gpcl6 on PATH, or SURVEYX_PCL6), against
// what GhostPCL prints: the same number of pages, and ink in the same
// places when both are pooled into cells of 1/50 inch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "preview/render.h"
#include "support/cli.h"
#include "support/picture.h"
#include "support/preview_support.h"

namespace {

using namespace testing_support;
using preview::Paper;

std::optional<std::string> find_pcl6() {
  if (const char* given = std::getenv("SURVEYX_PCL6"); given != nullptr && *given != '\0') {
    if (::access(given, X_OK) == 0) return std::string(given);
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  std::vector<std::string> folders;
  for (std::string dir; std::getline(dirs, dir, ':');) folders.push_back(dir.empty() ? "." : dir);
  for (const char* name : {"pcl6", "gpcl6"}) {
    for (const std::string& dir : folders) {
      const std::string candidate = dir + "/" + name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
  }
  return std::nullopt;
}

std::string lines(int count, const std::string& text) {
  std::string s;
  for (int i = 0; i < count; ++i) s += text + " " + std::to_string(i) + "\r\n";
  return s;
}

std::string rect(int x, int y, int w, int h, const std::string& fill) {
  return esc + "*p" + std::to_string(x) + "x" + std::to_string(y) + "Y" + esc + "*c" + std::to_string(w) + "a" +
         std::to_string(h) + "b" + fill;
}

struct Job {
  const char* name;
  std::string data;  // after ESC E, before the final ESC E
  Paper paper;       // the preview's paper; pcl6 is told the same
  std::size_t pages;
};

const std::vector<Job>& jobs() {
  static const std::vector<Job> all = {
      {"letter text", lines(20, "Branch  499 line Team 4.12"), Paper::letter, 1},
      {"a4 by page size", esc + "&l26A" + lines(20, "Branch  12 line Team 3.80"), Paper::letter, 1},
      {"letter, a page of 60 lines and a form feed", lines(60, "Line") + "\f" + "next", Paper::letter, 3},
      {"top margin 0", esc + "&l0E" + lines(5, "First line at the top"), Paper::letter, 1},
      {"top margin 0 after a page size", esc + "&l2A" + esc + "&l0E" + lines(5, "Top"), Paper::letter, 1},
      {"top margin 6 lines, left margin 10", esc + "&l6E" + esc + "&a10L" + lines(10, "Indented"), Paper::letter, 1},
      {"landscape", esc + "&l1O" + lines(30, "Landscape report line"), Paper::letter, 1},
      {"a4 landscape", esc + "&l26a1O" + lines(30, "A4 landscape"), Paper::letter, 1},
      {"16.67 pitch", esc + "(s0p16.67h8.5v0T" + esc + "&l8D" + lines(40, "Small print of a wide report"),
       Paper::letter, 1},
      {"12 pitch", esc + "(s0p12h10v3T" + lines(30, "Twelve pitch"), Paper::letter, 1},
      {"rows and columns", esc + "&a5r10C" + "R5C10" + esc + "&a20r40C" + "R20C40" + esc + "&a+2R" + "below",
       Paper::letter, 1},
      {"PCL units and decipoints", esc + "*p600x900Y" + "at 2,3 in" + esc + "&a3600h2160V" + "at 5,3 in",
       Paper::letter, 1},
      {"rules", rect(300, 300, 1200, 6, "0P") + rect(300, 600, 6, 900, "0P") + rect(900, 900, 300, 300, "0P"),
       Paper::letter, 1},
      {"shading 2 to 100", [] {
         std::string s;
         int k = 0;
         for (int level : {2, 10, 15, 25, 35, 45, 55, 70, 90, 100}) {
           s += rect(150 + (k % 5) * 420, 150 + (k / 5) * 420, 360, 360, std::to_string(level) + "g2P");
           ++k;
         }
         return s;
       }(),
       Paper::letter, 1},
      {"cross-hatch 1 to 6", [] {
         std::string s;
         for (int id = 1; id <= 6; ++id) s += rect(150 + ((id - 1) % 3) * 600, 150 + ((id - 1) / 3) * 600, 450, 450,
                                                   std::to_string(id) + "g3P");
         return s;
       }(),
       Paper::letter, 1},
      {"print directions: text", [] {
         std::string s = esc + "*p1200x1500Y";
         for (int d : {0, 90, 180, 270}) s += esc + "&a" + std::to_string(d) + "P" + "Direction " + std::to_string(d);
         return s;
       }(),
       Paper::letter, 1},
      {"print directions: rules and fills", [] {
         std::string s;
         for (int d : {0, 90, 180, 270}) {
           s += esc + "&a" + std::to_string(d) + "P" + rect(300, 300, 600, 150, "5g3P") + rect(300, 600, 450, 30, "0P") +
                rect(300, 750, 300, 300, "25g2P");
         }
         return s;
       }(),
       Paper::letter, 1},
      {"text length 20 lines", esc + "&l20F" + lines(30, "Short pages"), Paper::letter, 2},
      {"perforation skip off", esc + "&l0L" + lines(70, "No skip"), Paper::letter, 2},
      // The print model: a ROP that whitens (255) part of a rule, an opaque
      // shade over another, and letters in white, a shade and inverted
      // through ROP 51 with their boxes opaque.
      {"print model: rules", rect(300, 300, 900, 300, "0P") + esc + "*l255O" + rect(450, 350, 300, 150, "0P") +
                                 esc + "*l252O" + rect(300, 900, 900, 300, "0P") + esc + "*v1O" +
                                 rect(450, 950, 300, 150, "50g2P"),
       Paper::letter, 1},
      {"print model: text", rect(300, 300, 1500, 300, "0P") + esc + "*p330x420Y" + esc + "*v1o1T" +
                                "White letters on a black rule" + esc + "*v0o2T" + esc + "*p330x900Y" + esc +
                                "*c30G" + esc + "*v2T" + "Shaded letters on the paper" + esc + "*v0T" + esc +
                                "*p330x1200Y" + esc + "*v1N" + esc + "*l51O" + "Inverted opaque letters",
       Paper::letter, 1},
      // What is printed later covers what came before: text and raster
      // under a white rule, text over another.
      {"print order", esc + "*p330x420Y" + "Text under a white rule" + esc + "*p300x450Y" + esc + "*t300R" + esc +
                          "*r1A" + [] {
                            std::string rows;
                            for (int k = 0; k < 90; ++k) rows += esc + "*b30W" + std::string(30, '\xFF');
                            return rows;
                          }() + esc + "*rB" + rect(450, 330, 600, 180, "1P") + esc + "*p330x900Y" +
                          "Text over a white rule" + rect(300, 840, 900, 90, "0P") + rect(450, 830, 300, 110, "1P") +
                          esc + "*p330x900Y" + "Text over a white rule",
       Paper::letter, 1},
      {"underlines in their letters' ink", rect(300, 300, 1500, 300, "0P") + esc + "*p330x420Y" + esc + "*v1o1T" +
                                              esc + "&d0D" + "White underlined letters" + esc + "*v0o0T" + esc +
                                              "*c30G" + esc + "*v2T" + esc + "*p330x900Y" +
                                              "Shaded underlined letters" + esc + "&d@",
       Paper::letter, 1},
  };
  return all;
}

std::string job_data(const Job& j) { return esc + "E" + j.data + esc + "E"; }

// Ink, 0 to 1, pooled into cells of `cell` pixels.
struct Pooled {
  int width = 0;
  int height = 0;
  std::vector<double> ink;
  double at(int x, int y) const { return ink[static_cast<std::size_t>(y) * width + x]; }
};

template <typename InkAt>
Pooled pool(int width, int height, int cell, InkAt ink_at) {
  Pooled p;
  p.width = width / cell;
  p.height = height / cell;
  p.ink.assign(static_cast<std::size_t>(p.width) * p.height, 0);
  for (int y = 0; y < p.height * cell; ++y) {
    for (int x = 0; x < p.width * cell; ++x) p.ink[(y / cell) * p.width + x / cell] += ink_at(x, y);
  }
  for (double& v : p.ink) v /= cell * cell;
  return p;
}

// The share of the inked cells of `a` (at least `least` ink) that `b`
// has ink in too, in the cell or one beside it: where text, rules and
// fills land to within a cell.
double agreement(const Pooled& a, const Pooled& b, double least) {
  int inked = 0;
  int met = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.at(x, y) < least) continue;
      ++inked;
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy) {
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const int u = x + dx;
          const int v = y + dy;
          found = u >= 0 && v >= 0 && u < b.width && v < b.height && b.at(u, v) >= least / 4;
        }
      }
      met += found;
    }
  }
  return inked == 0 ? 1.0 : static_cast<double>(met) / inked;
}

// Every job is read whole, into the pages its model says.
TEST(PclJobs, EachJobMakesThePagesOfItsModel) {
  for (const Job& j : jobs()) {
    const preview::Interpretation r = preview::interpret(as_bytes(job_data(j)), preview::Language::pcl, j.paper);
    EXPECT_FALSE(r.error) << j.name;
    EXPECT_EQ(r.pages.size(), j.pages) << j.name;
    for (const preview::Page& page : r.pages) {
      EXPECT_FALSE(page.runs.empty() && page.areas.empty() && page.dots.empty() && j.pages == 1) << j.name;
    }
  }
}

TEST(PclJobs, GhostPclPrintsThemAlike) {
  const std::optional<std::string> pcl6 = find_pcl6();
  if (!pcl6) GTEST_SKIP() << "GhostPCL is not found: no pcl6 or gpcl6 on PATH and SURVEYX_PCL6 not set";
  ScratchDir dir;
  constexpr int dpi = 300;
  constexpr int cell = dpi / 50;
  for (const Job& j : jobs()) {
    SCOPED_TRACE(j.name);
    const std::string data = job_data(j);
    write_file(dir / "job.pcl", data);
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      if (e.path().extension() == ".png") std::filesystem::remove(e.path());
    }
    const std::string cmd = shell_quote(*pcl6) + " -dNOPAUSE -dBATCH -dQUIET -sDEVICE=pnggray -r300 -sOutputFile=" +
                            shell_quote((dir / "gs-%d.png").string()) + " " + shell_quote((dir / "job.pcl").string()) +
                            " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const preview::Interpretation r = preview::interpret(as_bytes(data), preview::Language::pcl, j.paper);
    std::size_t gs_pages = 0;
    while (std::filesystem::exists(dir / ("gs-" + std::to_string(gs_pages + 1) + ".png"))) ++gs_pages;
    EXPECT_EQ(r.pages.size(), gs_pages) << "page count";
    for (std::size_t k = 0; k < std::min(r.pages.size(), gs_pages); ++k) {
      const DecodedPng gs = decode_png((dir / ("gs-" + std::to_string(k + 1) + ".png")).string());
      ASSERT_TRUE(gs.ok) << gs.error;
      ASSERT_EQ(gs.bit_depth, 8);
      const preview::Image ours = preview::render_paper(r.pages[k], dpi);
      // GhostPCL leaves a landscape page on the upright sheet; the preview
      // shows the sheet turned a quarter clockwise, so that it reads
      // upright.
      const bool turned = ours.width > ours.height && gs.width < gs.height;
      const int gs_width = turned ? gs.height : gs.width;
      const int gs_height = turned ? gs.width : gs.height;
      EXPECT_LE(std::abs(ours.width - gs_width), 1) << "page " << k + 1 << ": the sheet's width, to a pixel";
      EXPECT_LE(std::abs(ours.height - gs_height), 1) << "page " << k + 1 << ": the sheet's height, to a pixel";
      const int w = std::min(ours.width, gs_width);
      const int h = std::min(ours.height, gs_height);
      const Pooled a = pool(w, h, cell, [&](int x, int y) { return ours.at(x, y) / 255.0; });
      const Pooled b = pool(w, h, cell, [&](int x, int y) {
        const int gx = turned ? y : x;
        const int gy = turned ? gs.height - 1 - x : y;
        return (255 - gs.pixels[static_cast<std::size_t>(gy) * gs.width + gx]) / 255.0;
      });
      const double ours_in_theirs = agreement(a, b, 0.1);
      const double theirs_in_ours = agreement(b, a, 0.1);
      std::printf("  %-50s page %zu: %.3f %.3f\n", j.name, k + 1, ours_in_theirs, theirs_in_ours);
      EXPECT_GE(ours_in_theirs, 0.9) << "page " << k + 1 << ": the preview's ink where GhostPCL has none";
      EXPECT_GE(theirs_in_ours, 0.9) << "page " << k + 1 << ": GhostPCL's ink where the preview has none";
    }
  }
}


// The dots GhostPCL prints of a job on Letter at 300 per inch, and how many
// of the preview's differ from them.
struct DotCount {
  long inked = 0;
  long differing = 0;
};
DotCount dots_against_pcl6(const std::string& pcl6, const ScratchDir& dir, const std::string& data) {
  write_file(dir / "job.pcl", data);
  const std::string cmd = shell_quote(pcl6) + " -dNOPAUSE -dBATCH -dQUIET -sDEVICE=pnggray -r300 -sOutputFile=" +
                          shell_quote((dir / "gs.png").string()) + " " + shell_quote((dir / "job.pcl").string()) +
                          " >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  const DecodedPng gs = decode_png((dir / "gs.png").string());
  EXPECT_TRUE(gs.ok) << gs.error;
  const preview::Interpretation r = preview::interpret(as_bytes(data), preview::Language::pcl, Paper::letter);
  EXPECT_EQ(r.pages.size(), 1u);
  if (!gs.ok || r.pages.size() != 1) return {};
  const preview::Image ours = preview::render_paper(r.pages[0], 300);
  const bool turned = ours.width > ours.height && gs.width < gs.height;
  EXPECT_EQ(ours.width, turned ? gs.height : gs.width);
  EXPECT_EQ(ours.height, turned ? gs.width : gs.height);
  DotCount n;
  for (int y = 0; y < std::min(ours.height, turned ? gs.width : gs.height); ++y) {
    for (int x = 0; x < std::min(ours.width, turned ? gs.height : gs.width); ++x) {
      const int gx = turned ? y : x;
      const int gy = turned ? gs.height - 1 - x : y;
      const bool theirs = gs.pixels[static_cast<std::size_t>(gy) * gs.width + gx] < 128;
      n.inked += theirs;
      n.differing += theirs != (ours.at(x, y) >= 128);
    }
  }
  return n;
}

// The printer's shading and cross-hatch cells and a user-defined pattern,
// laid from the logical page's corner and turned with the print
// direction: on Letter, upright and in landscape, each area's dots are
// GhostPCL's, dot for dot.
TEST(PclJobs, GhostPclLaysThePatternsDotForDot) {
  const std::optional<std::string> pcl6 = find_pcl6();
  if (!pcl6) GTEST_SKIP() << "GhostPCL is not found: no pcl6 or gpcl6 on PATH and SURVEYX_PCL6 not set";
  ScratchDir dir;
  // A user-defined pattern of 8 by 8 at 300 per inch, no two of its turns
  // alike.
  const std::string ell = std::string{0, 0, 1, 0, 0, 8, 0, 8} + "\xFF\x80\x80\x80\x80\x80\x80\xC0";
  const std::string user = esc + "*c7G" + esc + "*c" + std::to_string(ell.size()) + "W" + ell;
  for (const std::string orientation : {"0", "1"}) {
    for (const int direction : {0, 90, 180, 270}) {
      SCOPED_TRACE("orientation " + orientation + ", direction " + std::to_string(direction));
      std::string data =
          esc + "E" + esc + "&l2a" + orientation + "O" + user + esc + "&a" + std::to_string(direction) + "P";
      int k = 0;
      for (const char* fill : {"1g3P", "2g3P", "3g3P", "4g3P", "5g3P", "6g3P", "2g2P", "10g2P", "20g2P", "35g2P",
                               "55g2P", "80g2P", "99g2P", "7g4P"}) {
        data += rect(150 + k % 5 * 400, 150 + k / 5 * 400, 300, 300, fill);
        ++k;
      }
      const DotCount n = dots_against_pcl6(*pcl6, dir, data + esc + "E");
      EXPECT_GT(n.inked, 100000);
      EXPECT_LE(n.differing, n.inked / 500) << n.differing << " dots differ of " << n.inked;
    }
  }
  // Raster graphics are the print model's source as a rule is: in the
  // current pattern, through the raster operation, over a black rule and
  // the paper.
  std::string raster = esc + "*t300R" + esc + "*r1A";
  for (int row = 0; row < 150; ++row) {
    raster += esc + "*b20W";
    for (int k = 0; k < 20; ++k) raster += (row / 10 + k) % 2 == 0 ? '\xFF' : '\x0F';
  }
  raster += esc + "*rB";
  const std::pair<const char*, std::string> setups[] = {
      {"a 30 % shade", esc + "*c30G" + esc + "*v2T"},
      {"cross-hatch 3", esc + "*c3G" + esc + "*v3T"},
      {"a user-defined pattern", user + esc + "*v4T"},
      {"white, opaque", esc + "*v1o1T"},
      {"ROP 51", esc + "*l51O"},
      {"an opaque 50 % shade", esc + "*v1O" + esc + "*c50G" + esc + "*v2T"},
  };
  for (const auto& [name, setup] : setups) {
    SCOPED_TRACE(std::string("raster in ") + name);
    const DotCount n = dots_against_pcl6(*pcl6, dir,
                                         esc + "E" + esc + "&l2A" + rect(300, 300, 1800, 300, "0P") + setup + esc +
                                             "*p330x330Y" + raster + esc + "*p330x900Y" + raster + esc + "E");
    EXPECT_GT(n.inked, 100000);
    EXPECT_LE(n.differing, n.inked / 500) << n.differing << " dots differ of " << n.inked;
  }
}

}  // namespace
