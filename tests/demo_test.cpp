#include <gtest/gtest.h>

#include <algorithm>

#include "support/cli.h"
#include "support/picture.h"

namespace {

using namespace testing_support;

bool holds(const std::string& bytes, std::string_view part) { return bytes.find(part) != std::string::npos; }

TEST(Demo, WritesTheChartTheTextScreenAndBothPrints) {
  ScratchDir dir;
  CliResult r = run_surveyx(dir, "demo -o out");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"chart.png", "screen.png", "printer.prn", "print-preview.png"}) {
    EXPECT_TRUE(holds(r.out, "out/" + std::string(name))) << "the listing names " << name << ":\n" << r.out;
  }

  const DecodedPng chart = decode_png((dir / "out/chart.png").string());
  ASSERT_TRUE(chart.ok) << chart.error;
  EXPECT_EQ(chart.width, 640);
  EXPECT_EQ(chart.height, 480);
  // The three series draw in colours 13, 15 and 12 on the VGA colour screen.
  for (uint8_t colour : {13, 15, 12, 9}) {
    EXPECT_NE(std::find(chart.pixels.begin(), chart.pixels.end(), colour), chart.pixels.end())
        << "colour " << int(colour) << " is on the chart";
  }

  const DecodedPng screen = decode_png((dir / "out/screen.png").string());
  ASSERT_TRUE(screen.ok) << screen.error;
  EXPECT_EQ(screen.width, 720) << "the VGA text screen: 80 cells of 9 pixels";
  EXPECT_EQ(screen.height, 400);

  const DecodedPng pages = decode_png((dir / "out/print-preview.png").string());
  ASSERT_TRUE(pages.ok) << pages.error;
  EXPECT_GT(pages.width, pages.height) << "the sheets of both prints side by side";

  const std::string printed = slurp(dir / "out/printer.prn");
  // The text report comes first: a printer reset, the heading emphasized
  // and double width, the table in code page 437's box-drawing characters,
  // a form feed at its end. The dot-matrix job starts right after it with
  // its first pass header, the page-printer job with a printer reset; each
  // ends with LF FF.
  const std::string heading("\x1b@\x1b" "E\x1bW\x01" "Customer satisfaction 2026\x1bW\x00\x1b" "F", 38);
  EXPECT_EQ(printed.rfind(heading, 0), 0u);
  const std::size_t report_end = printed.find('\f');
  ASSERT_NE(report_end, std::string::npos);
  const std::string report = printed.substr(0, report_end);
  EXPECT_TRUE(holds(report, "\r\n\xda\xc4\xc4")) << "the table's top left corner starts a line";
  EXPECT_TRUE(holds(report, "\r\n\xb3 Team     \xb3 4.12 (3.52)  \xb3"));
  EXPECT_TRUE(holds(report, "\xc4\xc4\xd9\r\n")) << "the bottom right corner ends a line";
  EXPECT_EQ(printed.compare(report_end + 1, 5, "\r\x1b\x33\x18\n"), 0);
  const std::size_t pcl = printed.find("\x1b" "E\x1b*t75R\x1b*r0A");
  ASSERT_NE(pcl, std::string::npos);
  EXPECT_EQ(printed.substr(pcl - 2, 2), "\n\f");
  EXPECT_EQ(printed.substr(printed.size() - 6), "\x1b*rB\n\f");
}

TEST(Demo, RunsTheSameWayFromItsExampleScriptAndAgainWithoutGrowing) {
  ScratchDir dir;
  ASSERT_EQ(run_surveyx(dir, "demo -o a").status, 0);
  const std::string first_print = slurp(dir / "a/printer.prn");
  ASSERT_EQ(run_surveyx(dir, "demo -o a").status, 0);
  EXPECT_EQ(slurp(dir / "a/printer.prn"), first_print) << "a second demo run replaces its own capture";

  std::filesystem::create_directory(dir / "b");
  const std::string script = shell_quote(std::string(SURVEYX_SOURCE_DIR) + "/examples/demo.prg");
  CliResult r = run_surveyx(dir, "run " + script + " -o b --printer b/printer.prn --keys ' '");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(slurp(dir / "b/printer.prn"), first_print);
  EXPECT_EQ(decode_png((dir / "b/chart.png").string()).pixels, decode_png((dir / "a/chart.png").string()).pixels);
  EXPECT_EQ(decode_png((dir / "b/screen.png").string()).pixels, decode_png((dir / "a/screen.png").string()).pixels);
}

// The README shows the demo's chart and its print as the demo writes them
// today: the same pixels, in the same colours.
TEST(Demo, TheReadmesPicturesAreTheOnesItWrites) {
  ScratchDir dir;
  ASSERT_EQ(run_surveyx(dir, "demo -o out").status, 0);
  const std::filesystem::path images = std::filesystem::path(SURVEYX_SOURCE_DIR) / "docs/images";
  struct Picture {
    const char* readme;
    const char* demo;
  };
  for (const Picture& p : {Picture{"demo-chart.png", "chart.png"}, Picture{"demo-print.png", "print-preview.png"}}) {
    const DecodedPng shown = decode_png((images / p.readme).string());
    const DecodedPng written = decode_png((dir / "out" / p.demo).string());
    ASSERT_TRUE(shown.ok) << p.readme << ": " << shown.error;
    ASSERT_TRUE(written.ok) << p.demo << ": " << written.error;
    EXPECT_EQ(shown.width, written.width) << p.readme;
    EXPECT_EQ(shown.height, written.height) << p.readme;
    EXPECT_TRUE(shown.pixels == written.pixels && shown.palette == written.palette)
        << "docs/images/" << p.readme << " is not what the demo writes as " << p.demo
        << ": copy surveyx-demo/" << p.demo << " over it";
  }
}

TEST(Demo, HerculesScreenAndBadOptions) {
  ScratchDir dir;
  CliResult r = run_surveyx(dir, "demo --adapter hercules -o herc");
  ASSERT_EQ(r.status, 0) << r.err;
  const DecodedPng chart = decode_png((dir / "herc/chart.png").string());
  EXPECT_EQ(chart.width, 720);
  EXPECT_EQ(chart.height, 348);

  EXPECT_EQ(run_surveyx(dir, "demo --printer x.prn").status, 2) << "the demo's printer is its own";
  EXPECT_EQ(run_surveyx(dir, "demo -o").status, 2);
  EXPECT_EQ(run_surveyx(dir, "demo --adapter tandy").status, 2);
}

}  // namespace
