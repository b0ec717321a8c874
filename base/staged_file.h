// A file that replaces its target whole or not at all: written under a
// unique temporary name in the target's folder (".NAME.XXXXXX", so that the
// rename stays on one file system and two writers never share a temporary
// file) and renamed onto the target only when everything was written. A
// reader sees the old file or the new one, never a part; a failed write
// leaves the old file as it was and no temporary file behind.
//
// A target that is a device, a pipe or a socket cannot be replaced (as
// root a rename would put a plain file where /dev/full was): it is written
// as it is, and a write it refuses gives its reason. A directory is
// refused ("Is a directory").
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace base {

class StagedFile {
 public:
  // Makes the temporary file; when it cannot, error() says why and every
  // operation below fails with that reason.
  explicit StagedFile(std::filesystem::path target);
  // Removes the temporary file unless it was committed.
  ~StagedFile();
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&&) = delete;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Why the temporary file could not be made (the system's text for the
  // error); empty when it was made.
  const std::string& error() const { return error_; }
  const std::filesystem::path& target() const { return target_; }

  // The file as a stdio stream, for an encoder that writes one; owned here.
  // Null, with `reason` set, when it cannot be had.
  std::FILE* stream(std::string& reason);
  // Writes all of `bytes`, or gives the reason it could not.
  std::optional<std::string> write(std::span<const std::uint8_t> bytes);
  // Closes the file once everything is written, keeping the temporary file
  // for commit(): a run that stages a file a page need not hold a
  // descriptor for each. Gives the reason it could not (the temporary file
  // is then removed).
  std::optional<std::string> close();
  // Closes the file (unless close() did) and renames it onto the target,
  // or gives the reason it could not (the temporary file is then removed).
  std::optional<std::string> commit();

 private:
  void discard();

  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::string error_;
  int fd_ = -1;
  std::FILE* stream_ = nullptr;
  bool in_place_ = false;  // a device or pipe, written without a temporary file
  bool closed_ = false;    // written whole, waiting for commit()
};

// Replaces `target` with `bytes` as a StagedFile does; gives the reason
// when it could not.
std::optional<std::string> replace_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

}  // namespace base
