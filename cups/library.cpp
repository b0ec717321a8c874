#include "cups/library.h"

#include <dlfcn.h>

namespace cupsprint {
namespace {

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
  resolve(library, "cupsGetOption", c.get_option, missing);
  resolve(library, "cupsCopyDestInfo", c.copy_dest_info, missing);
  resolve(library, "cupsFreeDestInfo", c.free_dest_info, missing);
  resolve(library, "cupsFindDestSupported", c.find_dest_supported, missing);
  resolve(library, "ippContainsString", c.contains_string, missing);
  if (!missing.empty()) loaded.error = "this libcups lacks " + missing;
  return loaded;
}

}  // namespace

const Cups* cups_library(std::string& error) {
  static const LoadedCups loaded = load_cups();
  error = loaded.error;
  return loaded.error.empty() ? &loaded.cups : nullptr;
}

}  // namespace cupsprint
