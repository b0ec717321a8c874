// The interpreters of the printer languages as the reading of a whole
// print drives them: each reads one job after another from the same data
// (so that offsets are the file's) onto a paper path the jobs share, and
// can stop after a form feed for the language of the next job to be
// judged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pages/feeder.h"
#include "pages/stream.h"

namespace preview {

class Reader {
 public:
  Reader(std::span<const std::uint8_t> data, std::size_t from, PageFeeder& paper_path)
      : data_(data), pos_(from), feeder_(paper_path) {}
  virtual ~Reader() = default;
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Reads on to the end of the data or the first data error; with
  // `to_form_feed`, stops right after a form feed met as a command (not a
  // 0x0C among parameters, bit-image or raster data). True when it
  // stopped there.
  bool read(bool to_form_feed) {
    while (pos_ < data_.size() && !error_) {
      form_fed_ = false;
      feeder_.reading_at(pos_);
      step();
      if (form_fed_ && to_form_feed && !error_) return true;
    }
    return false;
  }

  // The offset of the next byte to read.
  std::size_t pos() const { return pos_; }
  const std::optional<DataError>& error() const { return error_; }
  // What the printer read but the preview does not draw (another
  // language in the job), each said once a job.
  const std::vector<DataError>& notices() const { return notices_; }

 protected:
  // Reads one command, or one byte of text, at pos_.
  virtual void step() = 0;

  void fail(std::size_t at, std::string message) {
    if (!error_) error_ = DataError{at, std::move(message)};
  }
  void note(std::size_t at, std::string message) { notices_.push_back(DataError{at, std::move(message)}); }
  std::size_t left() const { return data_.size() - pos_; }

  // Ends the page, at a form feed or when the paper runs out.
  void eject() { feeder_.eject(); }
  // A form feed read as a command: a job may end here.
  void form_feed_command() { form_fed_ = true; }

  // A command the data ends inside, at `at`, named `what` ("ESC K",
  // "ESC *b W raster row"): "WHAT cut short: MISSING, N in the data",
  // MISSING being what the command was still to bring (announced() or
  // expected()); N counts the bytes left, named as bytes when
  // `left_in_bytes`. Every such message of both languages is made here.
  void fail_cut_short(std::size_t at, std::string_view what, std::string_view missing, bool left_in_bytes = false);
  // The same where no count says what is missing: "WHAT cut short: WHY",
  // or, without a reason, "WHAT cut short at the end of the data".
  void fail_cut_short_because(std::size_t at, std::string_view what, std::string_view why = {});
  // "N UNITs announced" and "N UNIT(s) expected".
  static std::string announced(std::size_t count, std::string_view unit);
  static std::string expected(std::size_t count, std::string_view unit);

  std::span<const std::uint8_t> data_;
  std::size_t pos_;
  PageFeeder& feeder_;
  std::optional<DataError> error_;
  std::vector<DataError> notices_;

 private:
  bool form_fed_ = false;
};

// A printer of that language reading from `from` on, in its power-on
// state. The paper path must hold that printer's sheets.
std::unique_ptr<Reader> escp_reader(std::span<const std::uint8_t> data, std::size_t from, PageFeeder& paper_path);
std::unique_ptr<Reader> pcl_reader(std::span<const std::uint8_t> data, std::size_t from, PageFeeder& paper_path);

// Judges the language of each job of one print from its first telling
// command. It remembers how far it looked, so that a print with many form
// feeds is scanned once.
class JobLanguage {
 public:
  explicit JobLanguage(std::span<const std::uint8_t> data) : data_(data) {}

  // The language of the job that starts at `from`; nothing when the rest
  // of the data holds no telling command. A reset, ESC E, at the start
  // says PCL only when no other telling command follows: ESC/P uses the
  // same two bytes for emphasis, and a page of an ESC/P print may well
  // begin with a bold heading.
  std::optional<Language> at(std::size_t from);

 private:
  // The language of the first telling command at or after `from`.
  std::optional<Language> first_telling(std::size_t from);

  std::span<const std::uint8_t> data_;
  // The last scan: from where, and where it found its telling command
  // (the end of the data when none).
  std::size_t scanned_from_ = 0;
  std::size_t told_at_ = 0;
  std::optional<Language> told_;
  bool scanned_ = false;
};

}  // namespace preview
