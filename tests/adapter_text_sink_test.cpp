// The adapter's text sink: a host whose own screen stands for the text
// screen gets exactly the cells written, the scrolls and the clears of a
// text mode, and nothing from a graphics mode.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/adapter.h"
#include "gfx/gfx.h"

namespace {

// A host screen of its own size that applies what the sink is sent.
class MirrorScreen final : public gfx::TextSink {
 public:
  MirrorScreen(int rows, int columns, gfx::TextCell fill)
      : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns), fill) {}

  void put(int16_t row, int16_t column, gfx::TextCell cell) override {
    ++events;
    at(row, column) = cell;
  }
  void scroll_up(int16_t rows, int16_t columns) override {
    ++events;
    for (int r = 0; r + 1 < rows; ++r) {
      for (int c = 0; c < columns; ++c) at(r, c) = at(r + 1, c);
    }
    for (int c = 0; c < columns; ++c) at(rows - 1, c) = gfx::TextCell{' ', 0x07};
  }
  void clear() override {
    ++events;
    std::fill(cells_.begin(), cells_.end(), gfx::TextCell{' ', 0x07});
  }

  gfx::TextCell& at(int row, int column) { return cells_.at(static_cast<std::size_t>(row * columns_ + column)); }
  const std::vector<gfx::TextCell>& cells() const { return cells_; }
  int events = 0;

 private:
  int rows_, columns_;
  std::vector<gfx::TextCell> cells_;
};

class TextSink : public ::testing::Test {
 protected:
  TextSink() : previous_(gfx::bind_adapter(&adapter_)) { adapter_.set_text_sink(&mirror_); }
  ~TextSink() override { gfx::bind_adapter(previous_); }

  gfx::Adapter adapter_{gfx::AdapterKind::vga, gfx::Monitor::analog, 3};
  MirrorScreen mirror_{25, 80, gfx::TextCell{' ', 0x07}};
  gfx::Adapter* previous_;
};

TEST_F(TextSink, TextModeWritesScrollsAndWrapsReachTheHostScreenCellForCell) {
  gfx_set_text_colour(14);
  gfx_set_text_position(3, 79);
  gfx_out_text("wrap");
  gfx_set_text_colour(20);  // blinking colour 4
  gfx_set_text_position(25, 1);
  gfx_out_text("last\nbelow\r|");
  const auto cells = adapter_.text_cells();
  ASSERT_EQ(cells.size(), mirror_.cells().size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    ASSERT_EQ(cells[i], mirror_.cells()[i]) << "cell " << i / 80 << "," << i % 80;
  }
  // The scroll moved "wrap" from rows 2/3 to 1/2.
  EXPECT_EQ(mirror_.at(1, 78), (gfx::TextCell{'w', 14}));
  EXPECT_EQ(mirror_.at(24, 0), (gfx::TextCell{'|', 0x84}));
}

TEST_F(TextSink, OnlyWrittenCellsAreSentSoTheHostsOwnTextStays) {
  mirror_.at(0, 0) = gfx::TextCell{'A', 0x1F};
  gfx_set_text_position(6, 1);
  gfx_out_text("ab");
  EXPECT_EQ(mirror_.events, 2);
  EXPECT_EQ(mirror_.at(0, 0), (gfx::TextCell{'A', 0x1F}));
  EXPECT_EQ(mirror_.at(5, 1), (gfx::TextCell{'b', 0x07}));
}

TEST_F(TextSink, ClearAndTextModeSetBlankTheHostScreenGraphicsModesSendNothing) {
  mirror_.at(10, 10) = gfx::TextCell{'A', 0x1F};
  gfx_clear_screen();
  EXPECT_EQ(mirror_.at(10, 10), (gfx::TextCell{' ', 0x07}));

  mirror_.at(10, 10) = gfx::TextCell{'A', 0x1F};
  const int before = mirror_.events;
  ASSERT_NE(gfx_set_mode(18), 0);
  gfx_set_text_position(1, 1);
  gfx_out_text("graphics text\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\nscrolled");
  gfx_clear_screen();
  EXPECT_EQ(mirror_.events, before);
  EXPECT_EQ(mirror_.at(10, 10), (gfx::TextCell{'A', 0x1F}));

  ASSERT_NE(gfx_set_mode(3), 0);
  EXPECT_EQ(mirror_.at(10, 10), (gfx::TextCell{' ', 0x07}));
}

}  // namespace
