// What the terminal library sends and reads, byte by byte: sixel pictures
// decoded again, text cells as characters and colours, the device
// attributes reply and the keys of a VT100/xterm keyboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/input.h"
#include "terminal/painter.h"
#include "terminal/sixel.h"
#include "terminal/text_screen.h"

namespace {

// A sixel decoder for what append_sixel writes (raster attributes, colour
// registers in RGB percent, runs, $ and -), giving the register drawn at
// each pixel; -1 where nothing was drawn.
struct DecodedSixel {
  int width = 0, height = 0;
  std::vector<int> pixels;
  std::vector<std::array<int, 3>> registers;
  std::string error;
};
DecodedSixel decode_sixel(const std::string& s) {
  DecodedSixel d;
  const std::string head = "\x1bP0;1;0q\"1;1;";
  if (s.rfind(head, 0) != 0 || !s.ends_with("\x1b\\")) return {0, 0, {}, {}, "not a picture"};
  std::size_t i = head.size();
  auto number = [&] {
    int n = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) n = n * 10 + (s[i++] - '0');
    return n;
  };
  d.width = number();
  ++i;
  d.height = number();
  d.pixels.assign(static_cast<std::size_t>(d.width) * d.height, -1);
  int x = 0, band = 0, colour = 0;
  while (i < s.size() - 2) {
    const char c = s[i];
    if (c == '#') {
      ++i;
      colour = number();
      if (s[i] == ';') {
        ++i;
        if (number() != 2) return {0, 0, {}, {}, "not RGB"};
        std::array<int, 3> rgb{};
        for (int& channel : rgb) {
          ++i;
          channel = number();
        }
        if (d.registers.size() <= static_cast<std::size_t>(colour)) d.registers.resize(colour + 1);
        d.registers[colour] = rgb;
      }
      continue;
    }
    if (c == '$') { x = 0; ++i; continue; }
    if (c == '-') { x = 0; band += 6; ++i; continue; }
    int run = 1;
    if (c == '!') {
      ++i;
      run = number();
    }
    const int bits = s[i++] - 63;
    if (bits < 0 || bits > 63) return {0, 0, {}, {}, "not a sixel at " + std::to_string(i)};
    for (int k = 0; k < run; ++k, ++x) {
      for (int r = 0; r < 6; ++r) {
        if ((bits >> r & 1) == 0) continue;
        if (x >= d.width || band + r >= d.height) return {0, 0, {}, {}, "a pixel outside the picture"};
        d.pixels[static_cast<std::size_t>(band + r) * d.width + x] = colour;
      }
    }
  }
  return d;
}

gfx::Image test_image(int width, int height, int colours) {
  gfx::Image image{width, height, {}, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Long runs, single pixels and every colour in most bands.
      image.pixels.push_back(static_cast<uint8_t>(x < width / 2 ? (y / 7) % colours : (x * 7 + y * 3) % colours));
    }
  }
  for (int c = 0; c < colours; ++c) image.palette.push_back(gfx::sixteen_colours[static_cast<std::size_t>(c % 16)]);
  return image;
}

TEST(SixelTest, DecodesToTheImagesPixelsAndColours) {
  for (const auto& [w, h, colours] : std::vector<std::tuple<int, int, int>>{{640, 480, 16}, {720, 348, 2}, {13, 7, 3}, {1, 1, 1}}) {
    const gfx::Image image = test_image(w, h, colours);
    std::string out;
    terminal::append_sixel(image, out);
    const DecodedSixel d = decode_sixel(out);
    ASSERT_TRUE(d.error.empty()) << d.error;
    EXPECT_EQ(d.width, w);
    EXPECT_EQ(d.height, h);
    ASSERT_EQ(d.registers.size(), static_cast<std::size_t>(colours));
    for (int c = 0; c < colours; ++c) {
      const gfx::Rgb want = image.palette[static_cast<std::size_t>(c)];
      EXPECT_EQ(d.registers[c][0], terminal::channel_percent(want.r));
      EXPECT_NEAR(terminal::percent_channel(d.registers[c][1]), want.g, 1);
    }
    std::vector<int> want(image.pixels.begin(), image.pixels.end());
    EXPECT_EQ(d.pixels, want) << w << "x" << h;
  }
}

TEST(SixelTest, MakesNothingOfAnEmptyImage) {
  std::string out;
  terminal::append_sixel(gfx::Image{}, out);
  EXPECT_EQ(out, "");
}

TEST(TextScreenTest, AttributesBecomeAnsiColours) {
  const std::vector<std::tuple<uint8_t, bool, std::string>> cases = {
      {0x07, false, "\x1b[0;37;40m"},  // light grey on black
      {0x1F, false, "\x1b[0;97;44m"},  // white on blue
      {0x4E, false, "\x1b[0;93;41m"},  // yellow on red
      {0x8C, false, "\x1b[0;91;40m"},  // blink shown steady: light red on black
      {0x63, false, "\x1b[0;36;43m"},  // cyan on brown
      {0x07, true, "\x1b[0m"},         {0x0F, true, "\x1b[0;1m"},  {0x01, true, "\x1b[0;4m"},
      {0x70, true, "\x1b[0;7m"},       {0x00, true, "\x1b[0;8m"},
  };
  for (const auto& [attribute, mono, sgr] : cases) {
    EXPECT_EQ(terminal::attribute_sgr(attribute, mono), sgr) << int(attribute) << (mono ? " mono" : "");
  }
}

TEST(TextScreenTest, DrawsAWholeScreenThenOnlyTheCellsThatChanged) {
  terminal::TextScreen screen{3, 2, std::vector<gfx::TextCell>(6, gfx::TextCell{' ', 0x07}), false};
  screen.cells[1] = {0xC9, 0x1F};  // a box corner, as UTF-8
  std::string whole;
  terminal::append_text_screen(screen, nullptr, whole);
  EXPECT_EQ(whole, "\x1b[1;1H\x1b[0;37;40m \x1b[0;97;44m\xe2\x95\x94\x1b[0;37;40m \x1b[2;1H   ");
  terminal::TextScreen next = screen;
  next.cells[5] = {'x', 0x07};
  std::string changed;
  terminal::append_text_screen(next, &screen, changed);
  EXPECT_EQ(changed, "\x1b[2;3H\x1b[0;37;40mx");
}

// A host whose own terminal layer drew over the screen (its text) has the
// next frame sent whole; a picture changed within the interval is due at
// its end.
TEST(PainterTest, SendsAFrameWholeAfterInvalidateAndTellsWhenAHeldPictureIsDue) {
  struct Source final : terminal::ScreenSource {
    uint64_t generation_ = 1;
    terminal::Frame frame_;
    uint64_t generation() const override { return generation_; }
    terminal::Frame frame() override { return frame_; }
  } source;
  source.frame_.text = {2, 1, {{'o', 0x07}, {'k', 0x07}}, false};
  std::string sent;
  terminal::Painter painter([&sent](std::string_view b) { sent.append(b); }, true, std::chrono::milliseconds(500));
  painter.set_source(&source);
  EXPECT_TRUE(painter.due());
  painter.update();
  const std::string whole = "[0m[H[2J[1;1H[0;37;40mok";
  EXPECT_EQ(sent, whole);
  EXPECT_FALSE(painter.due());
  sent.clear();
  painter.update();
  EXPECT_EQ(sent, "");
  painter.invalidate();
  painter.update();
  EXPECT_EQ(sent, whole);

  source.frame_.picture = gfx::Image{1, 1, {0}, {{0, 0, 0}}};
  ++source.generation_;
  painter.update();
  EXPECT_EQ(painter.sent().kind, terminal::Sent::Kind::picture);
  ++source.generation_;
  sent.clear();
  const auto before = terminal::Painter::Clock::now();
  painter.update();
  EXPECT_EQ(sent, "");
  ASSERT_TRUE(painter.due());
  EXPECT_GT(*painter.due(), before + std::chrono::milliseconds(400));
  painter.flush();
  EXPECT_NE(sent.find("\x1bP"), std::string::npos);
  EXPECT_FALSE(painter.due());
}

TEST(InputTest, FindsTheDeviceAttributesReplyAmongKeys) {
  struct Case {
    std::string bytes;
    terminal::ReplyScan::Found found;
    bool sixel;
    std::size_t begin, end;
  };
  using F = terminal::ReplyScan::Found;
  const std::vector<Case> cases = {
      {"\x1b[?63;1;2;4;6;9;15;22c", F::whole, true, 0, 22},   // xterm -ti vt340
      {"\x1b[?1;2c", F::whole, false, 0, 7},                  // xterm -ti vt100
      {"ab\x1b[?62;4cz", F::whole, true, 2, 10},              // keys around it
      {"\x1b[?64;14", F::partial, false, 0, 8},
      {"\x1b[A\x1b[?1;0c", F::whole, false, 3, 10},           // an arrow key first
      {"\x1b[?;c", F::whole, false, 0, 5},
      {"x", F::none, false, 0, 0},
  };
  for (const Case& c : cases) {
    const terminal::ReplyScan scan = terminal::find_device_attributes(c.bytes);
    EXPECT_EQ(scan.found, c.found) << c.bytes;
    if (scan.found == F::none) continue;
    EXPECT_EQ(scan.begin, c.begin) << c.bytes;
    EXPECT_EQ(scan.end, c.end) << c.bytes;
    if (scan.found == F::whole) {
      EXPECT_EQ(scan.attributes.sixel(), c.sixel) << c.bytes;
    }
  }
}

TEST(InputTest, KeysBecomeInkeyCodesAcrossReads) {
  const std::vector<std::pair<std::string, std::vector<int>>> cases = {
      {"aZ\r\t", {97, 90, 13, 9}},
      {"\x7f\x08", {8, 8}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA", {5, 24, 4, 19, 5}},
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {1, 6, 1, 6, 18, 3, 22, 7}},
      {"\x1bOP\x1bOQ\x1b[15~\x1b[21~\x1b[23~", {28, -1, -4, -9}},  // F11 has no code
      {"\x1b[1;5A", {5}},                                          // Ctrl held
      {"\x1b[?63;4c" "a\x1b[>1;2c", {97}},                          // late replies are no keys
      {"\xc3\xa9\xe2\x95\x94\xe2\x82\xac", {0x82, 0xC9}},          // é, a box corner; no euro in 437
      {"\xff" "a", {97}},
      {"\xc0\x80" "a", {97}},  // an overlong NUL is malformed
  };
  for (const auto& [bytes, codes] : cases) {
    // Whole, and split at every byte.
    for (std::size_t split = 0; split <= bytes.size(); ++split) {
      terminal::KeyDecoder decoder;
      std::vector<int> got;
      decoder.feed(std::string_view(bytes).substr(0, split), got);
      decoder.feed(std::string_view(bytes).substr(split), got);
      EXPECT_EQ(got, codes) << "split at " << split;
      EXPECT_FALSE(decoder.holding());
    }
  }
  terminal::KeyDecoder decoder;
  std::vector<int> got;
  decoder.feed("\x1b", got);
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(decoder.holding());
  decoder.flush(got);
  EXPECT_EQ(got, std::vector<int>{27});
}

}  // namespace
