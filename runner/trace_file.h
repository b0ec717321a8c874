// The --trace file: written line by line as the run goes, and, at its end,
// the reason it could not be written, if any. A trace that cannot be
// opened or written does not stop the run: the run's other outputs are
// still made, and the run ends with status 1.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

namespace runner {

class TraceFile {
 public:
  // Creates or empties the file.
  explicit TraceFile(std::string path);
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // The stream the interpreter writes to; null when the file could not be
  // opened.
  std::ostream* stream() { return file_ != nullptr ? &stream_ : nullptr; }
  // Writes out what is buffered and closes the file; gives the message for
  // the first failure (of the opening, a write or the close), naming the
  // file and the system's reason.
  std::optional<std::string> close();

 private:
  // Hands every write to stdio and keeps the errno of the first failure:
  // a std::ofstream only says that a write failed, not why.
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(TraceFile& owner) : owner_(owner) {}

   protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int_type overflow(int_type c) override;

   private:
    TraceFile& owner_;
  };

  std::string path_;
  std::FILE* file_ = nullptr;
  int error_ = 0;
  Buffer buffer_{*this};
  std::ostream stream_{&buffer_};
};

}  // namespace runner
