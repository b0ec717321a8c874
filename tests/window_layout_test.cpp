// The window's geometry, title and text keys, without a display.
#ifdef SURVEYX_HAVE_WINDOW

#include <gtest/gtest.h>

#include <optional>

#include "window/keys.h"
#include "window/layout.h"

namespace {

using window::Rect;
using window::Size;

TEST(WindowLayout, PictureIsFourToThreeAtTheLargestWholeMultipleOfTheScreenWidth) {
  struct Case {
    int screen_width;
    Size area, picture;
  };
  const Case cases[] = {
      {640, {1600, 1200}, {1280, 960}},
      {720, {1600, 1200}, {1440, 1080}},
      // Full HD less a panel: the height decides.
      {640, {1920, 1050}, {1280, 960}},
      {720, {1920, 1050}, {720, 540}},
      {640, {3840, 2160}, {2560, 1920}},
      // Exactly one multiple.
      {640, {640, 480}, {640, 480}},
      {640, {1279, 959}, {640, 480}},
      // Smaller than one multiple: the largest 4:3 picture that fits.
      {640, {600, 480}, {600, 450}},
      {720, {1000, 300}, {400, 300}},
      {640, {0, 480}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen_width) + " in " + std::to_string(c.area.width) + "x" +
                 std::to_string(c.area.height));
    EXPECT_EQ(window::picture_size(c.screen_width, c.area), c.picture);
  }
}

TEST(WindowLayout, PictureIsCentredWithBlackAroundIt) {
  EXPECT_EQ(window::picture_rect(640, {1280, 960}), (Rect{0, 0, 1280, 960}));
  EXPECT_EQ(window::picture_rect(640, {1440, 1080}), (Rect{80, 60, 1280, 960}));
  EXPECT_EQ(window::picture_rect(720, {1500, 1200}), (Rect{30, 60, 1440, 1080}));
}

TEST(WindowLayout, TitleNamesAdapterModeAndColours) {
  struct Case {
    gfx::AdapterKind kind;
    gfx::Monitor monitor;
    int16_t start_mode, mode;
    const char* title;
  };
  using gfx::AdapterKind, gfx::Monitor;
  const Case cases[] = {
      {AdapterKind::vga, Monitor::analog, 3, 18, "surveyx — VGA mode 18, 640x480, 16 colours"},
      {AdapterKind::vga, Monitor::analog, 3, 17, "surveyx — VGA mode 17, 640x480, 2 colours"},
      {AdapterKind::ega, Monitor::enhanced, 3, 16, "surveyx — EGA mode 16, 640x350, 16 colours"},
      {AdapterKind::ega, Monitor::mono, 7, 15, "surveyx — EGA mode 15, 640x350, monochrome"},
      {AdapterKind::cga, Monitor::colour, 3, 6, "surveyx — CGA mode 6, 640x200, 2 colours"},
      {AdapterKind::hercules, Monitor::mono, 7, 8, "surveyx — Hercules mode 8, 720x348, monochrome"},
      {AdapterKind::mcga, Monitor::analog, 3, 1, "surveyx — MCGA mode 1, 40x25 text, 16 colours"},
      {AdapterKind::vga, Monitor::analog, 3, 3, "surveyx — VGA mode 3, 80x25 text, 16 colours"},
      {AdapterKind::mda, Monitor::mono, 7, 7, "surveyx — MDA mode 7, 80x25 text, monochrome"},
  };
  for (const Case& c : cases) {
    gfx::Adapter adapter(c.kind, c.monitor, c.start_mode);
    ASSERT_NE(adapter.set_mode(c.mode), 0) << c.title;
    EXPECT_EQ(window::window_title(adapter), c.title);
  }
}

// Typed text becomes code page 437 bytes; what the code page lacks, control
// characters (they come as key presses) and broken UTF-8 give nothing.
TEST(WindowKeys, TextBecomesCodePage437Bytes) {
  struct Case {
    const char* utf8;
    std::deque<int> keys;
  };
  const Case cases[] = {
      {"aZ 9~", {'a', 'Z', ' ', '9', '~'}},
      {"äöüßé£½", {0x84, 0x94, 0x81, 0xE1, 0x82, 0x9C, 0xAB}},
      {"░█│╔π°", {0xB0, 0xDB, 0xB3, 0xC9, 0xE3, 0xF8}},
      {"\u2302", {0x7F}},
      {"€x\U0001F600y", {'x', 'y'}},
      {"\r\t\x1b\x7f", {}},
      // A lone continuation byte, a sequence cut short, a byte that starts
      // no sequence: each skipped, the rest kept.
      {"a\x80" "b\xC3", {'a', 'b'}},
      {"\xE2\x96" "c", {'c'}},
      {"\xF8" "d", {'d'}},
  };
  for (const Case& c : cases) {
    std::deque<int> keys = {1};
    window::append_text_keys(c.utf8, keys);
    std::deque<int> expected = c.keys;
    expected.push_front(1);
    EXPECT_EQ(keys, expected) << c.utf8;
  }
}

// The runner's INKEY() codes of the keys of the window's own key type.
TEST(WindowKeys, RunnerCodesOfKeys) {
  using window::Key;
  using window::KeyName;
  struct Case {
    Key key;
    std::optional<int> code;
  };
  const Case cases[] = {
      {{KeyName::character, 'x'}, 'x'},
      {{KeyName::character, 0x84}, 0x84},
      {{KeyName::character, 'a', false, false, true}, 'a'},
      {{KeyName::character, 'a', false, true, false}, std::nullopt},
      {{KeyName::enter}, 13},
      {{KeyName::escape}, 27},
      {{KeyName::tab, 0, true}, 9},
      {{KeyName::up}, 5},
      {{KeyName::page_down}, 3},
      {{KeyName::f1}, 28},
      {{KeyName::f1, 0, true}, 28},
      {{KeyName::f10}, -9},
      {{KeyName::f11}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window::inkey_code(c.key), c.code) << static_cast<int>(c.key.name) << " " << int(c.key.character);
  }
}

}  // namespace

#endif
