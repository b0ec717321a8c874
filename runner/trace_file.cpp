#include "runner/trace_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace runner {

TraceFile::TraceFile(std::string path) : path_(std::move(path)) {
  file_ = std::fopen(path_.c_str(), "wb");
  if (file_ == nullptr) error_ = errno;
}

TraceFile::~TraceFile() { close(); }

std::streamsize TraceFile::Buffer::xsputn(const char* s, std::streamsize n) {
  if (owner_.file_ == nullptr || owner_.error_ != 0) return 0;
  const auto size = static_cast<std::size_t>(n);
  if (std::fwrite(s, 1, size, owner_.file_) != size) {
    owner_.error_ = errno != 0 ? errno : EIO;
    return 0;
  }
  return n;
}

TraceFile::Buffer::int_type TraceFile::Buffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::optional<std::string> TraceFile::close() {
  if (file_ != nullptr) {
    if (std::fflush(file_) != 0 && error_ == 0) error_ = errno;
    if (std::fclose(file_) != 0 && error_ == 0) error_ = errno;
    file_ = nullptr;
  }
  if (error_ == 0) return std::nullopt;
  return "cannot write the trace file '" + path_ + "': " + std::strerror(error_);
}

}  // namespace runner
