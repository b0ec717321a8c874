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

SendResult failure(int error, std::string reason) { return SendResult{error, std::move(reason), 0, {}, {}}; }

struct DestFree {
  const Cups* cups;
  void operator()(cups_dest_t* dest) const { cups->free_dests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestFree>;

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
Dest find_queue(const Cups& cups, http_t* http, const Server& server, std::string_view name, SendResult& failed) {
  const std::string queue(name);
  Dest dest(cups.get_named_dest(http, queue.empty() ? nullptr : queue.c_str(), nullptr), DestFree{&cups});
  if (dest) return dest;
  if (cups.last_error() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
    failed = unreachable(server);
  } else if (queue.empty()) {
    failed = failure(ENOENT, "the print server " + server.name + " has no default destination");
  } else {
    failed = failure(ENOENT, "the print server " + server.name + " has no queue " + queue);
  }
  return dest;
}

// What a queue is given the data in. A raw queue (CUPS names its model
// "Local Raw Printer": no driver, no filter) passes the job to the printer
// untouched, so it gets it as raw data, which every server knows: one
// without surveyx's MIME files refuses the ESC/P type it has never heard
// of. Where a raw queue says it takes only other formats, the detected
// one goes if it is among them. A queue with a driver gets the detected
// format, which surveyx's filter turns into pages.
std::string format_for(const Cups& cups, http_t* http, cups_dest_t* dest, std::string_view detected) {
  const char* model = cups.get_option("printer-make-and-model", dest->num_options, dest->options);
  const bool raw = model != nullptr && std::string_view(model) == "Local Raw Printer";
  if (!raw) return std::string(detected);
  cups_dinfo_t* info = cups.copy_dest_info(http, dest);
  if (info == nullptr) return std::string(format_raw);
  std::string format(format_raw);
  if (ipp_attribute_t* supported = cups.find_dest_supported(http, dest, info, "document-format")) {
    const std::string wanted(detected);
    if (cups.contains_string(supported, std::string(format_raw).c_str()) == 0 &&
        cups.contains_string(supported, wanted.c_str()) != 0) {
      format = wanted;
    }
  }
  cups.free_dest_info(info);
  return format;
}

// The document of job `job`, in pieces, so that a big job does not go as
// one huge write. A job that fails here is cancelled, so that no half job
// prints.
SendResult send_document(const Cups& cups, http_t* http, const std::string& where, const std::string& queue, int job,
                         const std::string& title, const std::string& format, std::span<const std::uint8_t> data) {
  auto abandon = [&](int error, std::string why) {
    cups.cancel_job(http, queue.c_str(), job, 0);
    SendResult r = failure(error, where + why);
    r.queue = queue;
    r.format = format;
    return r;
  };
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
  return SendResult{0, {}, job, queue, format};
}

}  // namespace

std::string_view document_format(std::span<const std::uint8_t> data, std::string_view plain_format) {
  // Without an ESC there is no command of either language: the text
  // prints alike on both, as the application's printer would take it.
  if (std::find(data.begin(), data.end(), std::uint8_t{0x1B}) == data.end()) return plain_format;
  return preview::detect_language(data) == preview::Language::pcl ? format_pcl : format_escp;
}

namespace {
Server server_of(const Cups& cups) {
  Server server{cups.server(), cups.port(), ""};
  server.name = !server.host.empty() && server.host[0] == '/' ? server.host
                                                              : server.host + ":" + std::to_string(server.port);
  return server;
}
}  // namespace

bool default_destination_reachable(std::string& why) {
  std::string load_error;
  const Cups* lib = cups_library(load_error);
  if (lib == nullptr) {
    why = load_error;
    return false;
  }
  const Cups& cups = *lib;
  const Server server = server_of(cups);
  const Http http(
      cups.connect(server.host.c_str(), server.port, nullptr, AF_UNSPEC, cups.encryption(), 1, 5000, nullptr),
      HttpClose{&cups});
  if (!http) {
    why = "no CUPS server at " + server.name + " (" + std::strerror(connect_error(server.host, server.port)) + ")";
    return false;
  }
  const Dest dest(cups.get_named_dest(http.get(), nullptr, nullptr), DestFree{&cups});
  if (!dest) {
    why = "the CUPS server " + server.name + " has no default destination";
    return false;
  }
  return true;
}

SendResult send_job(std::string_view queue_name, std::string_view title, std::span<const std::uint8_t> data,
                    std::string_view plain_format) {
  std::string load_error;
  const Cups* lib = cups_library(load_error);
  if (lib == nullptr) return failure(ELIBACC, load_error);
  const Cups& cups = *lib;
  const Server server = server_of(cups);
  const Http http(
      cups.connect(server.host.c_str(), server.port, nullptr, AF_UNSPEC, cups.encryption(), 1, 30000, nullptr),
      HttpClose{&cups});
  if (!http) return unreachable(server);
  SendResult failed;
  const Dest dest = find_queue(cups, http.get(), server, queue_name, failed);
  if (!dest) return failed;
  const std::string queue = dest->name;
  const std::string format = format_for(cups, http.get(), dest.get(), document_format(data, plain_format));
  const std::string title_text(title);
  const int job = cups.create_job(http.get(), queue.c_str(), title_text.c_str(), 0, nullptr);
  const std::string where = "queue " + queue + " on " + server.name + ": ";
  if (job == 0) {
    const ipp_status_t status = cups.last_error();
    SendResult r = failure(errno_of(status), where + describe(cups, status));
    r.queue = queue;
    r.format = format;
    return r;
  }
  return send_document(cups, http.get(), where, queue, job, title_text, format, data);
}

}  // namespace cupsprint
