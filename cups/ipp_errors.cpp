#include "cups/ipp_errors.h"

#include <cerrno>

namespace cupsprint {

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

}  // namespace cupsprint
