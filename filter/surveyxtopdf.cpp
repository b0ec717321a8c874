// surveyxtopdf: the CUPS filter that prints the printer data of an 8-pin
// ESC/P dot-matrix or a PCL page printer on any queue, by turning it into
// PDF through the print preview.
//
// Called as every CUPS filter is: surveyxtopdf job user title copies
// options [file]. The data is the file, or standard input when none is
// given; the PDF goes to standard output; messages go to standard error as
// "ERROR:" and "INFO:" lines, which the scheduler shows as the job's state.
// Exit status 0 when the PDF was written, 1 when the job failed (the
// scheduler then stops the job and tells why). Copies are left to the
// filters after it, which make them from the PDF.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/write_all.h"
#include "filter/pdf.h"
#include "preview/fonts.h"

namespace {

bool read_all(int fd, std::vector<std::uint8_t>& data) {
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    data.insert(data.end(), buffer, buffer + n);
  }
}

// An unnamed temporary file, gone when closed.
struct Spool {
  std::FILE* file = std::tmpfile();
  Spool() = default;
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;
  ~Spool() {
    if (file != nullptr) std::fclose(file);
  }
};

// The file from its start to standard output; 0 or the error.
int copy_to_stdout(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_SET) != 0) return errno;
  std::vector<std::uint8_t> block(1 << 16);
  for (;;) {
    const std::size_t n = std::fread(block.data(), 1, block.size(), file);
    if (n > 0) {
      if (const int e = base::write_all(STDOUT_FILENO, std::span<const std::uint8_t>(block.data(), n))) return e;
    }
    if (n < block.size()) return std::ferror(file) ? EIO : 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::atexit(preview::release_font_caches);
  if (argc < 6 || argc > 7) {
    std::fprintf(stderr, "Usage: surveyxtopdf job-id user title copies options [file]\n");
    return 1;
  }
  std::vector<std::uint8_t> data;
  if (argc == 7) {
    const int fd = ::open(argv[6], O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !read_all(fd, data)) {
      std::fprintf(stderr, "ERROR: surveyxtopdf: cannot read %s: %s\n", argv[6], std::strerror(errno));
      if (fd >= 0) ::close(fd);
      return 1;
    }
    ::close(fd);
  } else if (!read_all(STDIN_FILENO, data)) {
    std::fprintf(stderr, "ERROR: surveyxtopdf: cannot read the job's data: %s\n", std::strerror(errno));
    return 1;
  }

  std::string unknown;
  const preview::Paper paper = cupsprint::paper_from_options(argv[5], unknown).value_or(preview::Paper::a4);
  if (!unknown.empty()) std::fprintf(stderr, "INFO: surveyxtopdf: paper size %s is not known; printing on A4\n", unknown.c_str());

  // The PDF is made in a file of its own, page by page, and goes on to
  // the next filter only once it is whole: a damaged job sends nothing.
  const Spool spool;
  if (spool.file == nullptr) {
    std::fprintf(stderr, "ERROR: surveyxtopdf: cannot make a temporary file: %s\n", std::strerror(errno));
    return 1;
  }
  const cupsprint::PdfResult result = cupsprint::printer_data_to_pdf(data, paper, spool.file);
  for (const std::string& notice : result.notices) std::fprintf(stderr, "INFO: surveyxtopdf: %s\n", notice.c_str());
  if (!result.written) {
    std::fprintf(stderr, "ERROR: surveyxtopdf: %s\n", result.error.c_str());
    return 1;
  }
  if (const int e = copy_to_stdout(spool.file)) {
    std::fprintf(stderr, "ERROR: surveyxtopdf: cannot write the PDF: %s\n", std::strerror(e));
    return 1;
  }
  std::fprintf(stderr, "INFO: surveyxtopdf: %zu page%s on %s\n", result.pages, result.pages == 1 ? "" : "s",
               paper == preview::Paper::a4 ? "A4" : "Letter");
  return 0;
}
