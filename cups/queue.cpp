#include "cups/queue.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "base/write_all.h"
#include "pages/interpret.h"

namespace cupsprint {
namespace {

// libcups, opened when the first job is sent rather than linked in: with
// what it brings (GnuTLS, Kerberos, Avahi, some twenty libraries) it would
// be loaded and relocated at the start of every `surveyx run`, some 6 ms,
// though few runs print to a queue. The header still gives the types.
struct Cups {
  decltype(&::cupsServer) server;
  decltype(&::ippPort) port;
  decltype(&::cupsEncryption) encryption;
  decltype(&::httpConnect2) connect;
  decltype(&::httpClose) close;
  decltype(&::cupsGetNamedDest) get_named_dest;
  decltype(&::cupsFreeDests) free_dests;
  decltype(&::cupsLastError) last_error;
  decltype(&::cupsLastErrorString) last_error_string;
  decltype(&::ippErrorString) error_string;
  decltype(&::cupsCreateJob) create_job;
  decltype(&::cupsCancelJob2) cancel_job;
  decltype(&::cupsStartDocument) start_document;
  decltype(&::cupsWriteRequestData) write_request_data;
  decltype(&::cupsFinishDocument) finish_document;
};

template <typename Function>
bool resolve(void* library, const char* name, Function*& function, std::string& missing) {
  function = reinterpret_cast<Function*>(dlsym(library, name));
  if (function == nullptr) missing += std::string(missing.empty() ? "" : ", ") + name;
  return function != nullptr;
}

struct LoadedCups {
  Cups cups{};
  std::string error;  // empty when loaded
};

LoadedCups load_cups() {
  LoadedCups loaded;
  // Kept open to the end of the process.
  void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    loaded.error = std::string("cannot load libcups (Debian package libcups2): ") + (why != nullptr ? why : "");
    return loaded;
  }
  Cups& c = loaded.cups;
  std::string missing;
  resolve(library, "cupsServer", c.server, missing);
  resolve(library, "ippPort", c.port, missing);
  resolve(library, "cupsEncryption", c.encryption, missing);
  resolve(library, "httpConnect2", c.connect, missing);
  resolve(library, "httpClose", c.close, missing);
  resolve(library, "cupsGetNamedDest", c.get_named_dest, missing);
  resolve(library, "cupsFreeDests", c.free_dests, missing);
  resolve(library, "cupsLastError", c.last_error, missing);
  resolve(library, "cupsLastErrorString", c.last_error_string, missing);
  resolve(library, "ippErrorString", c.error_string, missing);
  resolve(library, "cupsCreateJob", c.create_job, missing);
  resolve(library, "cupsCancelJob2", c.cancel_job, missing);
  resolve(library, "cupsStartDocument", c.start_document, missing);
  resolve(library, "cupsWriteRequestData", c.write_request_data, missing);
  resolve(library, "cupsFinishDocument", c.finish_document, missing);
  if (!missing.empty()) loaded.error = "this libcups lacks " + missing;
  return loaded;
}

// libcups, or null with the reason in `error`.
const Cups* cups_library(std::string& error) {
  static const LoadedCups loaded = load_cups();
  error = loaded.error;
  return loaded.error.empty() ? &loaded.cups : nullptr;
}

// The errno number that stands for an IPP status: what the chart print
// shows as its error line.
int errno_of(ipp_status_t status) {
  switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND: return ENOENT;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED: return EACCES;
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED: return EOPNOTSUPP;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE: return ECONNREFUSED;
    default: return EIO;
  }
}

std::string describe(const Cups& cups, ipp_status_t status) {
  const char* text = cups.last_error_string();
  std::string why = text != nullptr && *text != '\0' ? text : cups.error_string(status);
  switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND: return "the server has no such queue (" + why + ")";
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: return "the queue does not accept jobs (" + why + ")";
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
      return "the server does not know this printer data (" + why +
             "): install surveyx's CUPS filter there, or print the file raw (lp -o raw)";
    default: return "the server refused the job (" + why + ")";
  }
}

struct HttpClose {
  const Cups* cups;
  void operator()(http_t* http) const { cups->close(http); }
};

SendResult failure(int error, std::string reason) { return SendResult{error, std::move(reason), 0}; }

// Why the server cannot be reached, as the errno of a plain connection to
// it: libcups gives its own status, and its connect leaves errno to later
// calls. A server name starting with '/' is a local domain socket.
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

}  // namespace

std::string_view document_format(std::span<const std::uint8_t> data) {
  return preview::detect_language(data) == preview::Language::pcl ? format_pcl : format_escp;
}

SendResult send_job(std::string_view queue_name, std::string_view title, std::span<const std::uint8_t> data) {
  std::string load_error;
  const Cups* lib = cups_library(load_error);
  if (lib == nullptr) return failure(ELIBACC, load_error);
  const Cups& cups = *lib;
  const std::string host = cups.server();
  const int port = cups.port();
  const std::string server = !host.empty() && host[0] == '/' ? host : host + ":" + std::to_string(port);
  std::unique_ptr<http_t, HttpClose> http(
      cups.connect(host.c_str(), port, nullptr, AF_UNSPEC, cups.encryption(), 1, 30000, nullptr), HttpClose{&cups});
  if (!http) {
    const int e = connect_error(host, port);
    return failure(e, "cannot reach the print server " + server + ": " + std::strerror(e));
  }
  std::string queue(queue_name);
  if (queue.empty()) {
    cups_dest_t* dest = cups.get_named_dest(http.get(), nullptr, nullptr);
    if (dest == nullptr) return failure(ENOENT, "the print server " + server + " has no default destination");
    queue = dest->name;
    cups.free_dests(1, dest);
  } else if (cups_dest_t* dest = cups.get_named_dest(http.get(), queue.c_str(), nullptr)) {
    cups.free_dests(1, dest);
  } else {
    if (cups.last_error() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
      const int e = connect_error(host, port);
      return failure(e, "cannot reach the print server " + server + ": " + std::strerror(e));
    }
    return failure(ENOENT, "the print server " + server + " has no queue " + queue);
  }
  const std::string title_text(title);
  const int job = cups.create_job(http.get(), queue.c_str(), title_text.c_str(), 0, nullptr);
  if (job == 0) {
    const ipp_status_t status = cups.last_error();
    return failure(errno_of(status), "queue " + queue + " on " + server + ": " + describe(cups, status));
  }
  const std::string format(document_format(data));
  auto abandon = [&](int error, std::string why) {
    cups.cancel_job(http.get(), queue.c_str(), job, 0);
    return failure(error, "queue " + queue + " on " + server + ": " + why);
  };
  if (cups.start_document(http.get(), queue.c_str(), job, title_text.c_str(), format.c_str(), 1) !=
      HTTP_STATUS_CONTINUE) {
    const ipp_status_t status = cups.last_error();
    return abandon(errno_of(status), describe(cups, status));
  }
  // In pieces, so that a big job does not go as one huge write.
  constexpr std::size_t piece = 64 * 1024;
  for (std::size_t at = 0; at < data.size(); at += piece) {
    const std::size_t n = std::min(piece, data.size() - at);
    if (cups.write_request_data(http.get(), reinterpret_cast<const char*>(data.data() + at), n) != HTTP_STATUS_CONTINUE) {
      const int e = errno != 0 ? errno : EIO;
      cups.finish_document(http.get(), queue.c_str());
      return abandon(e, std::string("the connection broke while the job was sent: ") + std::strerror(e));
    }
  }
  const ipp_status_t finished = cups.finish_document(http.get(), queue.c_str());
  if (finished > IPP_STATUS_OK_EVENTS_COMPLETE) return abandon(errno_of(finished), describe(cups, finished));
  return SendResult{0, {}, job};
}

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

QueuePrinter::QueuePrinter(std::string queue, std::string title, std::filesystem::path unsent_dir)
    : queue_(std::move(queue)), title_(std::move(title)), unsent_dir_(std::move(unsent_dir)) {}

std::size_t QueuePrinter::write(std::span<const std::uint8_t> bytes) {
  job_.insert(job_.end(), bytes.begin(), bytes.end());
  return bytes.size();
}

std::optional<std::string> QueuePrinter::end_job() {
  if (job_.empty()) return std::nullopt;
  std::vector<std::uint8_t> job;
  job.swap(job_);
  const SendResult sent = send_job(queue_, title_, job);
  if (sent.error == 0) {
    ++jobs_sent_;
    bytes_taken_ += job.size();
    last_error_ = 0;
    return std::nullopt;
  }
  last_error_ = sent.error;
  std::string message = sent.reason + " (error " + std::to_string(sent.error) + "); ";
  std::string save_error;
  // The format goes into the advice: CUPS's own typing knows a chart
  // print by its first bytes, but not a script's text job, which it would
  // send raw or as plain text.
  if (auto path = save_unsent(job, unsent_dir_, save_error)) {
    unsent_.push_back(*path);
    message += "the job (" + std::to_string(job.size()) + " bytes) is kept in " + path->string() +
               "; print it later with: lp" + (queue_.empty() ? "" : " -d " + queue_) + " -o document-format=" +
               std::string(document_format(job)) + " " + path->string();
  } else {
    message += "the job could not be kept either: " + save_error;
  }
  return message;
}

}  // namespace cupsprint
