// The terminal library on a pseudo-terminal of the test's own, the test
// playing the terminal at its other end: the device attributes request
// answered or not, each frame sent once, pictures no more often than the
// frame interval and sent at flush(), the notice in place of a picture,
// keys read back as INKEY() codes, the terminal's mode given back.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "terminal/terminal.h"

namespace {

using namespace std::chrono_literals;

class Pty {
 public:
  Pty() { ok_ = openpty(&master_, &slave_, nullptr, nullptr, nullptr) == 0; }
  ~Pty() {
    if (ok_) {
      close(master_);
      close(slave_);
    }
  }
  bool ok() const { return ok_; }
  int master() const { return master_; }
  int slave() const { return slave_; }
  // What the program sent, read until nothing more comes for `quiet`.
  std::string sent(std::chrono::milliseconds quiet = 100ms) const {
    std::string got;
    pollfd p{master_, POLLIN, 0};
    while (::poll(&p, 1, static_cast<int>(quiet.count())) > 0) {
      char buf[65536];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }
  void type(const std::string& bytes) const { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

 private:
  int master_ = -1, slave_ = -1;
  bool ok_ = false;
};

// Answers the request for device attributes, as a terminal does, with
// `reply` (none: stays silent); gives what came before it.
std::thread answer(const Pty& pty, std::string reply, std::string& before) {
  return std::thread([&pty, reply, &before] {
    std::string got;
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (got.find("\x1b[c") == std::string::npos && std::chrono::steady_clock::now() < until) {
      got += pty.sent(20ms);
    }
    before = got;
    if (!reply.empty()) pty.type(reply);
  });
}

class Screen final : public terminal::ScreenSource {
 public:
  uint64_t generation() const override { return generation_; }
  terminal::Frame frame() override {
    ++frames_;
    return frame_;
  }
  void show_text(const std::string& text) {
    frame_ = {};
    frame_.text = {static_cast<int>(text.size()), 1, {}, false};
    for (char c : text) frame_.text.cells.push_back({static_cast<uint8_t>(c), 0x07});
    ++generation_;
  }
  void show_picture(uint8_t colour) {
    frame_ = {};
    frame_.picture = gfx::Image{8, 6, std::vector<uint8_t>(48, colour), {{0, 0, 0}, {255, 255, 255}}};
    ++generation_;
  }
  int frames_ = 0;

 private:
  uint64_t generation_ = 0;
  terminal::Frame frame_;
};

TEST(TerminalPtyTest, SendsEachFrameOncePicturesAtMostEveryIntervalAndGivesTheModeBack) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  termios before_mode{};
  ASSERT_EQ(tcgetattr(pty.slave(), &before_mode), 0);
  std::string request;
  std::thread terminal_side = answer(pty, "\x1b[?63;1;2;4;6;9;15;22c", request);
  // A frame interval of a second: the checks of what waits for it read the
  // terminal for 150 ms and more, which a busy machine can stretch.
  terminal::Terminal::Opened opened = terminal::Terminal::open({pty.slave(), pty.slave(), 2000ms, 1000ms});
  terminal_side.join();
  ASSERT_TRUE(opened.terminal) << opened.error;
  terminal::Terminal& t = *opened.terminal;
  EXPECT_NE(request.find("\x1b[c"), std::string::npos);
  ASSERT_TRUE(t.attributes());
  EXPECT_EQ(t.attributes()->terminal_class, 63);
  EXPECT_TRUE(t.sixel());

  Screen screen;
  t.set_source(&screen);
  screen.show_text("Hello");
  t.update();
  EXPECT_EQ(pty.sent(), "\x1b[0m\x1b[H\x1b[2J\x1b[1;1H\x1b[0;37;40mHello");
  t.update();  // no change: nothing sent, no frame asked for
  EXPECT_EQ(pty.sent(), "");
  EXPECT_EQ(screen.frames_, 1);

  screen.show_picture(1);
  t.update();
  const std::string picture = pty.sent();
  EXPECT_EQ(picture.rfind("\x1b[0m\x1b[H\x1b[2J\x1bP", 0), 0u) << picture;
  EXPECT_TRUE(picture.ends_with("\x1b\\"));
  EXPECT_EQ(t.sent().kind, terminal::Sent::Kind::picture);

  // A change within the interval waits for it, then goes with a key poll.
  screen.show_picture(0);
  t.update();
  EXPECT_EQ(pty.sent(50ms), "");
  std::vector<int> keys;
  const auto start = std::chrono::steady_clock::now();
  t.poll_keys(keys, 3000);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
  EXPECT_TRUE(keys.empty());
  EXPECT_NE(pty.sent().find("\x1bP"), std::string::npos);
  EXPECT_EQ(t.sent().frame.picture->pixels[0], 0);

  // flush() does not wait.
  screen.show_picture(1);
  t.flush();
  EXPECT_NE(pty.sent().find("\x1bP"), std::string::npos);

  pty.type("x\x1b[A\x1b[15~");
  t.poll_keys(keys, 1000);
  EXPECT_EQ(keys, (std::vector<int>{120, 5, -4}));

  opened.terminal.reset();
  const std::string end = pty.sent();
  EXPECT_NE(end.find("\x1b[?25h"), std::string::npos) << "cursor shown again";
  termios after_mode{};
  ASSERT_EQ(tcgetattr(pty.slave(), &after_mode), 0);
  EXPECT_EQ(after_mode.c_lflag, before_mode.c_lflag);
  EXPECT_EQ(after_mode.c_iflag, before_mode.c_iflag);
}

// No answer, or one without sixels: the notice once in place of the
// picture, whatever the picture does after it.
TEST(TerminalPtyTest, WithoutSixelsAPictureIsTheNoticeOnce) {
  for (const std::string reply : {"\x1b[?1;2c", ""}) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    std::string request;
    std::thread terminal_side = answer(pty, reply, request);
    terminal::Terminal::Opened opened = terminal::Terminal::open({pty.slave(), pty.slave(), 300ms, 10ms});
    terminal_side.join();
    ASSERT_TRUE(opened.terminal) << opened.error;
    EXPECT_EQ(opened.terminal->attributes().has_value(), !reply.empty());
    EXPECT_FALSE(opened.terminal->sixel());
    Screen screen;
    opened.terminal->set_source(&screen);
    screen.show_picture(1);
    opened.terminal->flush();
    const std::string notice = pty.sent();
    EXPECT_NE(notice.find(terminal::no_sixel_notice), std::string::npos) << notice;
    EXPECT_EQ(notice.find("\x1bP"), std::string::npos);
    screen.show_picture(0);
    opened.terminal->flush();
    EXPECT_EQ(pty.sent(), "");
    EXPECT_EQ(opened.terminal->sent().kind, terminal::Sent::Kind::notice);
  }
}

TEST(TerminalPtyTest, RefusesWhatIsNotATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const terminal::Terminal::Opened opened = terminal::Terminal::open({fds[0], fds[1]});
  EXPECT_FALSE(opened.terminal);
  EXPECT_EQ(opened.error, "standard input and output are not a terminal");
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
