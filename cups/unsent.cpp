// A job the queue did not take, kept in a file of its own.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/write_all.h"
#include "cups/queue.h"

namespace cupsprint {

std::optional<std::filesystem::path> save_unsent(std::span<const std::uint8_t> data, const std::filesystem::path& dir,
                                                 std::string& error) {
  for (int n = 1; n <= 99999; ++n) {
    const std::string name = "surveyx-unsent-" + std::to_string(n) + ".prn";
    const std::filesystem::path path = dir == "." ? std::filesystem::path(name) : dir / name;
    int fd;
    do {
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      error = "cannot write " + path.string() + ": " + std::strerror(errno);
      return std::nullopt;
    }
    if (const int e = base::write_all(fd, data)) {
      error = "cannot write " + path.string() + ": " + std::strerror(e);
      ::close(fd);
      return std::nullopt;
    }
    if (::close(fd) != 0) {
      error = "cannot write " + path.string() + ": " + std::strerror(errno);
      return std::nullopt;
    }
    return path;
  }
  error = "every name surveyx-unsent-1.prn to surveyx-unsent-99999.prn in " + dir.string() + " is taken";
  return std::nullopt;
}

}  // namespace cupsprint
