// What the reading of a stream of printer data gives besides its pages:
// the language it was read in, the damage that stopped it, and where
// each page goes as it ends.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "pages/page.h"

namespace preview {

enum class Language { escp, pcl };

struct DataError {
  std::size_t offset = 0;  // of the first byte of the faulty command
  std::string message;
};

// Takes each page as the printer puts it out: when a form feed, a reset
// or the end of the paper ends it, or at the end of the data. Called in
// the order printed, once a page; the page is the callee's.
using PageSink = std::function<void(Page&& page)>;

}  // namespace preview
