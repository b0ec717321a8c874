#include "cups/server_probe.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cupsprint {

int connect_error(const std::string& server, int port) {
  int last = ECONNREFUSED;
  if (!server.empty() && server[0] == '/') {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (server.size() >= sizeof addr.sun_path) {
      ::close(fd);
      return ENAMETOOLONG;
    }
    std::memcpy(addr.sun_path, server.c_str(), server.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) last = errno;
    ::close(fd);
    return last;
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (::getaddrinfo(server.c_str(), service.c_str(), &hints, &found) != 0) return EHOSTUNREACH;
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      last = errno;
      continue;
    }
    const bool ok = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    if (!ok) last = errno;
    ::close(fd);
    if (ok) {
      last = ECONNREFUSED;  // reachable now; libcups failed on its own
      break;
    }
  }
  ::freeaddrinfo(found);
  return last;
}

}  // namespace cupsprint
