// Why a print server cannot be reached, found by connecting to it.
#pragma once

#include <string>

namespace cupsprint {

// Why the server cannot be reached, as the errno of a plain connection to
// it: libcups gives its own status, and its connect leaves errno to later
// calls. A server name starting with '/' is a local domain socket.
int connect_error(const std::string& server, int port);

}  // namespace cupsprint
