// Writing a whole buffer to a file descriptor: a write may take only part
// of it (a pipe, a full disk, a signal), so it is repeated until all is
// written.
#pragma once

#include <cstdint>
#include <span>

namespace base {

// Writes every byte of `bytes` to `fd`, retrying after EINTR. 0 when all
// were written, else the errno of the failure (ENOSPC when the descriptor
// takes no more bytes and gives no error).
int write_all(int fd, std::span<const std::uint8_t> bytes);

}  // namespace base
