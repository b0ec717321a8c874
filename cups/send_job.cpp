// One job sent to a queue: connect to the server, find the queue, create
// the job, send its document.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "cups/ipp_errors.h"
#include "cups/library.h"
#include "cups/queue.h"
#include "cups/server_probe.h"
#include "pages/interpret.h"

namespace cupsprint {
namespace {

struct HttpClose {
  const Cups* cups;
  void operator()(http_t* http) const { cups->close(http); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

SendResult failure(int error, std::string reason) { return SendResult{error, std::move(reason), 0}; }

// The server libcups is pointed at, as the messages name it: a local
// domain socket by its path, else host:port.
struct Server {
  std::string host;
  int port = 0;
  std::string name;
};

SendResult unreachable(const Server& server) {
  const int e = connect_error(server.host, server.port);
  return failure(e, "cannot reach the print server " + server.name + ": " + std::strerror(e));
}

// The queue the job goes to: the one named, which the server must have,
// or the server's default destination. Nothing, with the failure in
// `failed`, when there is none.
std::optional<std::string> find_queue(const Cups& cups, http_t* http, const Server& server, std::string_view name,
                                      SendResult& failed) {
  std::string queue(name);
  if (queue.empty()) {
    cups_dest_t* dest = cups.get_named_dest(http, nullptr, nullptr);
    if (dest == nullptr) {
      failed = failure(ENOENT, "the print server " + server.name + " has no default destination");
      return std::nullopt;
    }
    queue = dest->name;
    cups.free_dests(1, dest);
    return queue;
  }
  if (cups_dest_t* dest = cups.get_named_dest(http, queue.c_str(), nullptr)) {
    cups.free_dests(1, dest);
    return queue;
  }
  failed = cups.last_error() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE
               ? unreachable(server)
               : failure(ENOENT, "the print server " + server.name + " has no queue " + queue);
  return std::nullopt;
}

// The document of job `job`, in pieces, so that a big job does not go as
// one huge write. A job that fails here is cancelled, so that no half job
// prints.
SendResult send_document(const Cups& cups, http_t* http, const std::string& where, const std::string& queue, int job,
                         const std::string& title, std::span<const std::uint8_t> data) {
  auto abandon = [&](int error, std::string why) {
    cups.cancel_job(http, queue.c_str(), job, 0);
    return failure(error, where + why);
  };
  const std::string format(document_format(data));
  if (cups.start_document(http, queue.c_str(), job, title.c_str(), format.c_str(), 1) != HTTP_STATUS_CONTINUE) {
    const ipp_status_t status = cups.last_error();
    return abandon(errno_of(status), describe(cups, status));
  }
  constexpr std::size_t piece = 64 * 1024;
  for (std::size_t at = 0; at < data.size(); at += piece) {
    const std::size_t n = std::min(piece, data.size() - at);
    if (cups.write_request_data(http, reinterpret_cast<const char*>(data.data() + at), n) != HTTP_STATUS_CONTINUE) {
      const int e = errno != 0 ? errno : EIO;
      cups.finish_document(http, queue.c_str());
      return abandon(e, std::string("the connection broke while the job was sent: ") + std::strerror(e));
    }
  }
  const ipp_status_t finished = cups.finish_document(http, queue.c_str());
  if (finished > IPP_STATUS_OK_EVENTS_COMPLETE) return abandon(errno_of(finished), describe(cups, finished));
  return SendResult{0, {}, job};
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
  Server server{cups.server(), cups.port(), ""};
  server.name = !server.host.empty() && server.host[0] == '/' ? server.host
                                                              : server.host + ":" + std::to_string(server.port);
  const Http http(cups.connect(server.host.c_str(), server.port, nullptr, AF_UNSPEC, cups.encryption(), 1, 30000, nullptr),
                  HttpClose{&cups});
  if (!http) return unreachable(server);
  SendResult failed;
  const std::optional<std::string> queue = find_queue(cups, http.get(), server, queue_name, failed);
  if (!queue) return failed;
  const std::string title_text(title);
  const int job = cups.create_job(http.get(), queue->c_str(), title_text.c_str(), 0, nullptr);
  const std::string where = "queue " + *queue + " on " + server.name + ": ";
  if (job == 0) {
    const ipp_status_t status = cups.last_error();
    return failure(errno_of(status), where + describe(cups, status));
  }
  return send_document(cups, http.get(), where, *queue, job, title_text, data);
}

}  // namespace cupsprint
