#include "base/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/write_all.h"

namespace base {

StagedFile::StagedFile(std::filesystem::path target) : target_(std::move(target)) {
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) {
      error_ = std::strerror(EISDIR);
      return;
    }
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) error_ = std::strerror(errno);
    in_place_ = fd_ >= 0;
    return;
  }
  const std::filesystem::path dir = target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".");
  std::string name = (dir / ("." + target_.filename().string() + ".XXXXXX")).string();
  fd_ = mkstemp(name.data());
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return;
  }
  temp_ = name;
  // mkstemp makes the file readable by its owner only; the result is an
  // ordinary file with the permissions the umask gives.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd_, 0666 & ~mask);
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::exchange(other.temp_, {})),
      error_(std::move(other.error_)),
      fd_(std::exchange(other.fd_, -1)),
      stream_(std::exchange(other.stream_, nullptr)),
      in_place_(other.in_place_),
      closed_(std::exchange(other.closed_, false)) {}

StagedFile::~StagedFile() { discard(); }

void StagedFile::discard() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
  stream_ = nullptr;
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

std::FILE* StagedFile::stream(std::string& reason) {
  if (stream_ == nullptr && fd_ >= 0) {
    stream_ = fdopen(fd_, "wb");
    if (stream_ == nullptr) {
      reason = std::strerror(errno);
      discard();
      return nullptr;
    }
  }
  if (stream_ == nullptr) reason = error_.empty() ? std::strerror(EBADF) : error_;
  return stream_;
}

std::optional<std::string> StagedFile::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return error_.empty() ? std::strerror(EBADF) : error_;
  if (stream_ != nullptr) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) return std::strerror(errno);
    return std::nullopt;
  }
  if (const int e = write_all(fd_, bytes)) return std::strerror(e);
  return std::nullopt;
}

std::optional<std::string> StagedFile::close() {
  if (closed_) return std::nullopt;
  if (fd_ < 0) return error_.empty() ? std::strerror(EBADF) : error_;
  // No fsync: the rename already replaces an older file whole or not at all
  // for every reader, and a disk flush (several milliseconds, more than
  // drawing and encoding a chart) for every file would only buy its survival
  // of a power cut in the next moments.
  int e = 0;
  if (stream_ != nullptr) {
    if (std::fflush(stream_) != 0) e = errno;
    if (std::fclose(stream_) != 0 && e == 0) e = errno;
  } else if (::close(fd_) != 0) {
    e = errno;
  }
  stream_ = nullptr;
  fd_ = -1;
  if (e != 0) {
    discard();
    return std::strerror(e);
  }
  closed_ = true;
  return std::nullopt;
}

std::optional<std::string> StagedFile::commit() {
  if (auto problem = close()) return problem;
  closed_ = false;
  if (in_place_) return std::nullopt;
  std::error_code ec;
  std::filesystem::rename(temp_, target_, ec);
  if (ec) {
    discard();
    return ec.message();
  }
  temp_.clear();
  return std::nullopt;
}

std::optional<std::string> replace_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
  StagedFile file(target);
  if (!file.error().empty()) return file.error();
  if (auto problem = file.write(bytes)) return problem;
  return file.commit();
}

}  // namespace base
