#include "dos/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "dos/dos.h"

namespace dos {
namespace {

FileTable* current_files = nullptr;
// The error number while no table is bound.
int16_t unbound_errno = 0;

constexpr int16_t error_no_file = 2;      // ENOENT
constexpr int16_t error_bad_handle = 9;   // EBADF
constexpr int16_t error_denied = 13;      // EACCES
constexpr int16_t error_invalid = 22;     // EINVAL
constexpr int16_t error_too_many = 24;    // EMFILE
constexpr int16_t error_no_space = 28;    // ENOSPC

// The host's reason for a failed open in the terms DOS gives for function
// 3Dh: file or path not found, access denied, no handle left. DOS cannot
// open a directory as a file and says access denied, so a directory gives
// 13 here too. Other reasons keep their POSIX number.
int16_t open_error(int host_errno) {
  switch (host_errno) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return error_no_file;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return error_denied;
    case EMFILE:
    case ENFILE: return error_too_many;
    default: return static_cast<int16_t>(host_errno);
  }
}

}  // namespace

FileTable::FileTable(PrinterDevice* printer) : printer_(printer) { fds_.fill(-1); }

FileTable::~FileTable() {
  for (int fd : fds_) {
    if (fd >= 0) ::close(fd);
  }
}

PrinterDevice* FileTable::attach_printer(PrinterDevice* printer) {
  PrinterDevice* previous = printer_;
  printer_ = printer;
  return previous;
}

int16_t FileTable::fail(int16_t number) {
  errno_ = number;
  return number;
}

int FileTable::open_files() const {
  int n = 0;
  for (int fd : fds_) n += fd >= 0;
  return n;
}

void FileTable::close_opened_since(const OpenSet& before) {
  for (std::size_t h = first_file_handle; h < fds_.size(); ++h) {
    if (fds_[h] >= 0 && fds_[h] != before[h]) {
      ::close(fds_[h]);
      fds_[h] = -1;
    }
  }
}

int16_t FileTable::open(const char* path, int16_t access, int16_t& handle) {
  int flags;
  switch (access) {
    case dos_access_read: flags = O_RDONLY; break;
    case dos_access_write: flags = O_WRONLY; break;
    case dos_access_read_write: flags = O_RDWR; break;
    default: return fail(error_invalid);
  }
  if (path == nullptr) return fail(error_no_file);
  int16_t free_handle = -1;
  for (int16_t h = first_file_handle; h < handle_count; ++h) {
    if (fds_[static_cast<std::size_t>(h)] < 0) {
      free_handle = h;
      break;
    }
  }
  if (free_handle < 0) return fail(error_too_many);
  // No O_CREAT: function 3Dh opens what exists and nothing else.
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(open_error(errno));
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(error_denied);
  }
  fds_[static_cast<std::size_t>(free_handle)] = fd;
  handle = free_handle;
  return 0;
}

int16_t FileTable::seek_end(int16_t handle) {
  // A character device has no file pointer; DOS accepts the move and
  // leaves it at 0.
  if (handle == dos_printer_handle && printer_ != nullptr) return 0;
  if (handle < first_file_handle || handle >= handle_count) return fail(error_bad_handle);
  const int fd = fds_[static_cast<std::size_t>(handle)];
  if (fd < 0) return fail(error_bad_handle);
  if (::lseek(fd, 0, SEEK_END) < 0) return fail(static_cast<int16_t>(errno));
  return 0;
}

int16_t FileTable::write(int16_t handle, std::span<const uint8_t> bytes, uint16_t& written) {
  written = 0;
  // DOS truncates the file at the pointer on a write of 0 bytes; nothing
  // here asks for that, so such a write does nothing.
  if (bytes.empty()) return 0;
  if (handle == dos_printer_handle) {
    if (printer_ == nullptr) return fail(error_bad_handle);
    const WriteResult r = printer_->write(bytes);
    if (r.written == 0) return fail(r.error != 0 ? static_cast<int16_t>(r.error) : error_no_space);
    written = static_cast<uint16_t>(r.written);
    printed_ = true;
    return 0;
  }
  if (handle < first_file_handle || handle >= handle_count) return fail(error_bad_handle);
  const int fd = fds_[static_cast<std::size_t>(handle)];
  if (fd < 0) return fail(error_bad_handle);
  ssize_t n;
  do {
    n = ::write(fd, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) return fail(static_cast<int16_t>(errno));
  // The run-time library reads a write that took nothing as a full disk.
  if (n == 0) return fail(error_no_space);
  written = static_cast<uint16_t>(n);
  return 0;
}

int16_t FileTable::close(int16_t handle) {
  if (handle < first_file_handle || handle >= handle_count) return fail(error_bad_handle);
  int& fd = fds_[static_cast<std::size_t>(handle)];
  if (fd < 0) return fail(error_bad_handle);
  // The handle is free afterwards whatever close says: Linux releases the
  // descriptor even when it reports an error.
  const int rc = ::close(fd);
  fd = -1;
  if (rc != 0) return fail(static_cast<int16_t>(errno));
  return 0;
}

std::optional<std::string> FileTable::end_printer_job() {
  if (!printed_ || printer_ == nullptr) return std::nullopt;
  printed_ = false;
  return printer_->end_job();
}

FileTable* bind_files(FileTable* files) {
  FileTable* previous = current_files;
  current_files = files;
  return previous;
}

}  // namespace dos

int16_t dos_open(const char* path, int16_t access, int16_t* handle) {
  int16_t h = -1;
  if (dos::current_files == nullptr) return dos::unbound_errno = dos::error_no_file;
  const int16_t error = dos::current_files->open(path, access, h);
  if (error == 0 && handle != nullptr) *handle = h;
  return error;
}

int16_t dos_seek_end(int16_t handle) {
  if (dos::current_files == nullptr) return dos::unbound_errno = dos::error_bad_handle;
  return dos::current_files->seek_end(handle);
}

int16_t dos_write(int16_t handle, const void* bytes, uint16_t count, uint16_t* written) {
  uint16_t n = 0;
  int16_t error;
  if (dos::current_files == nullptr) {
    error = dos::unbound_errno = dos::error_bad_handle;
  } else {
    error = dos::current_files->write(handle, std::span(static_cast<const uint8_t*>(bytes), bytes ? count : 0u), n);
  }
  if (written != nullptr) *written = n;
  return error;
}

int16_t dos_close(int16_t handle) {
  if (dos::current_files == nullptr) return dos::unbound_errno = dos::error_bad_handle;
  return dos::current_files->close(handle);
}

int16_t dos_errno() {
  return dos::current_files != nullptr ? dos::current_files->error_number() : dos::unbound_errno;
}

void dos_set_errno(int16_t number) {
  if (dos::current_files != nullptr) dos::current_files->set_error_number(number);
  else dos::unbound_errno = number;
}
