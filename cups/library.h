// libcups as the queue client uses it: loaded when the first job is sent,
// its functions looked up by name.
#pragma once

#include <cups/cups.h>

#include <string>

namespace cupsprint {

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
  decltype(&::cupsGetOption) get_option;
  decltype(&::cupsCopyDestInfo) copy_dest_info;
  decltype(&::cupsFreeDestInfo) free_dest_info;
  decltype(&::cupsFindDestSupported) find_dest_supported;
  decltype(&::ippContainsString) contains_string;
};

// libcups, loaded on the first call and kept to the end of the process;
// null, with the reason in `error`, when it cannot be loaded or lacks a
// function.
const Cups* cups_library(std::string& error);

}  // namespace cupsprint
