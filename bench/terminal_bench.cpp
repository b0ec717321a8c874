// A chart frame for a sixel terminal: the demo chart on the VGA screen
// (640x480, 16 colours) as the terminal library sends it, encoded and
// written to /dev/null and to a pipe whose other end a thread empties, as
// a terminal's does; and, where Debian's libsixel is at hand, the same
// picture encoded by it (sixel_encode of the palette image, no dithering
// to do) and written the same way, which the library's own encoder was
// chosen over.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "bench/support.h"
#include "gfx/render.h"
#include "terminal/sixel.h"

#ifdef SURVEYX_HAVE_LIBSIXEL
#include <sixel.h>
#endif

namespace {

gfx::Image chart_picture() {
  bench::BenchMachine m(gfx::AdapterKind::vga);
  m.run(bench::demo_chart());
  return gfx::render_screen(m.display());
}

void write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n <= 0) std::abort();
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// The reading end of a pipe, emptied by a thread of its own.
class DrainedPipe {
 public:
  DrainedPipe() {
    if (::pipe(fds_) != 0) std::abort();
    reader_ = std::thread([fd = fds_[0]] {
      char buf[65536];
      while (::read(fd, buf, sizeof buf) > 0) {
      }
    });
  }
  ~DrainedPipe() {
    ::close(fds_[1]);
    reader_.join();
    ::close(fds_[0]);
  }
  int fd() const { return fds_[1]; }

 private:
  int fds_[2];
  std::thread reader_;
};

template <typename Sink>
void own_encoder(benchmark::State& state, Sink& sink) {
  const gfx::Image picture = chart_picture();
  std::string out;
  for (auto _ : state) {
    out.clear();
    terminal::append_sixel(picture, out);
    write_all(sink.fd(), out.data(), out.size());
  }
  state.counters["sixel_bytes"] = static_cast<double>(out.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

struct DevNull {
  int f = ::open("/dev/null", O_WRONLY);
  ~DevNull() { ::close(f); }
  int fd() const { return f; }
};

void own_dev_null(benchmark::State& state) {
  DevNull sink;
  own_encoder(state, sink);
}
void own_pipe(benchmark::State& state) {
  DrainedPipe sink;
  own_encoder(state, sink);
}

BENCHMARK(own_dev_null)->Name("sixel/vga_chart/devnull")->Unit(benchmark::kMicrosecond);
BENCHMARK(own_pipe)->Name("sixel/vga_chart/pipe")->Unit(benchmark::kMicrosecond);

#ifdef SURVEYX_HAVE_LIBSIXEL
struct LibsixelSink {
  int fd;
  std::size_t bytes = 0;
};
int libsixel_write(char* data, int size, void* priv) {
  auto* sink = static_cast<LibsixelSink*>(priv);
  write_all(sink->fd, data, static_cast<std::size_t>(size));
  sink->bytes += static_cast<std::size_t>(size);
  return size;
}

template <typename Fd>
void libsixel(benchmark::State& state, Fd& fd) {
  gfx::Image picture = chart_picture();
  LibsixelSink sink{fd.fd()};
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  if (SIXEL_FAILED(sixel_output_new(&output, libsixel_write, &sink, nullptr)) ||
      SIXEL_FAILED(sixel_dither_new(&dither, static_cast<int>(picture.palette.size()), nullptr))) {
    state.SkipWithError("libsixel would not start");
    return;
  }
  std::vector<unsigned char> palette;
  for (const gfx::Rgb& c : picture.palette) palette.insert(palette.end(), {c.r, c.g, c.b});
  sixel_dither_set_palette(dither, palette.data());
  sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
  for (auto _ : state) {
    sink.bytes = 0;
    if (SIXEL_FAILED(sixel_encode(picture.pixels.data(), picture.width, picture.height, 8, dither, output))) {
      state.SkipWithError("sixel_encode failed");
      break;
    }
  }
  state.counters["sixel_bytes"] = static_cast<double>(sink.bytes);
  sixel_dither_unref(dither);
  sixel_output_unref(output);
}

void libsixel_dev_null(benchmark::State& state) {
  DevNull sink;
  libsixel(state, sink);
}
void libsixel_pipe(benchmark::State& state) {
  DrainedPipe sink;
  libsixel(state, sink);
}
BENCHMARK(libsixel_dev_null)->Name("sixel_libsixel/vga_chart/devnull")->Unit(benchmark::kMicrosecond);
BENCHMARK(libsixel_pipe)->Name("sixel_libsixel/vga_chart/pipe")->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
