#include "dos/printer_port.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace dos {

PrinterPort::PrinterPort(std::filesystem::path path) : path_(std::move(path)) {}

PrinterPort::PrinterPort(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}

PrinterPort::~PrinterPort() {
  if (fd_ >= 0) ::close(fd_);
}

int PrinterPort::open_device() {
  struct stat st {};
  int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
  // A device (a printer port, a pipe to a spooler) takes the stream as it
  // comes and must not be created; anything else is a capture file that
  // grows with every job, as the paper would.
  if (::stat(path_.c_str(), &st) != 0 || S_ISREG(st.st_mode)) flags |= O_CREAT | O_APPEND;
  int fd;
  do {
    fd = ::open(path_.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? -errno : fd;
}

WriteResult PrinterPort::write(std::span<const uint8_t> bytes) {
  if (fd_ < 0) {
    const int fd = open_device();
    if (fd < 0) {
      last_error_ = -fd;
      return {0, last_error_};
    }
    fd_ = fd;
  }
  ssize_t n;
  do {
    n = ::write(fd_, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    last_error_ = errno;
    return {0, last_error_};
  }
  bytes_taken_ += static_cast<std::uint64_t>(n);
  return {static_cast<std::size_t>(n), 0};
}

}  // namespace dos
