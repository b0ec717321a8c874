#include "dos/printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace dos {

PrinterPort::PrinterPort(std::filesystem::path path) : path_(std::move(path)) {}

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

WriteResult PrinterCapture::write(std::span<const uint8_t> bytes) {
  ++writes_;
  std::size_t take = bytes.size();
  if (write_limit_ != 0) take = std::min(take, write_limit_);
  if (capacity_) take = std::min(take, *capacity_ - std::min(*capacity_, bytes_.size()));
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
  if (take == 0 && !bytes.empty()) return {0, refusal_error_};
  return {take, 0};
}

}  // namespace dos
