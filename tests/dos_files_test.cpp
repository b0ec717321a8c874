// The DOS file services and the printer behind handle 4.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "dos/files.h"
#include "dos/printer_capture.h"
#include "dos/printer_port.h"
#include "support/cli.h"

namespace {

using namespace testing_support;

// A file table bound for the test, with a printer in memory.
class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = dos::bind_files(&files_); }
  void TearDown() override { dos::bind_files(previous_); }

  int16_t write(int16_t handle, const std::string& text, uint16_t* written) {
    return dos_write(handle, text.data(), static_cast<uint16_t>(text.size()), written);
  }

  ScratchDir dir_;
  dos::PrinterCapture printer_;
  dos::FileTable files_{&printer_};
  dos::FileTable* previous_ = nullptr;
};

TEST_F(DosFiles, OpenTakesOnlyWhatExistsAndAWriteAfterTheEndAppends) {
  const auto path = dir_ / "chart.prn";
  int16_t handle = -1;
  EXPECT_EQ(dos_open(path.c_str(), dos_access_read_write, &handle), 2);
  EXPECT_EQ(handle, -1);
  EXPECT_FALSE(std::filesystem::exists(path)) << "an open never creates";
  EXPECT_EQ(dos_errno(), 2);

  write_file(path, "old");
  ASSERT_EQ(dos_open(path.c_str(), dos_access_read_write, &handle), 0);
  EXPECT_EQ(handle, 5) << "the first handle after the five standard ones";
  EXPECT_EQ(dos_seek_end(handle), 0);
  uint16_t written = 0;
  EXPECT_EQ(write(handle, " new", &written), 0);
  EXPECT_EQ(written, 4);
  EXPECT_EQ(dos_close(handle), 0);
  EXPECT_EQ(slurp(path), "old new");
  EXPECT_EQ(dos_errno(), 2) << "calls that succeed leave the error number";

  // Without the move to the end, a write starts at the beginning, as DOS does.
  ASSERT_EQ(dos_open(path.c_str(), dos_access_read_write, &handle), 0);
  EXPECT_EQ(write(handle, "OLD", &written), 0);
  EXPECT_EQ(dos_close(handle), 0);
  EXPECT_EQ(slurp(path), "OLD new");
  EXPECT_EQ(files_.open_files(), 0);
}

TEST_F(DosFiles, FailedOpensGiveTheRunTimeLibrarysNumbers) {
  write_file(dir_ / "file", "x");
  std::filesystem::create_directory(dir_ / "folder");
  struct Case {
    std::string path;
    int16_t access;
    int16_t error;
  };
  const Case cases[] = {
      {(dir_ / "missing").string(), dos_access_read_write, 2},
      {(dir_ / "missing" / "x").string(), dos_access_read_write, 2},
      {(dir_ / "file" / "x").string(), dos_access_read_write, 2},  // a file where a folder should be
      {"", dos_access_read_write, 2},
      {(dir_ / "folder").string(), dos_access_read_write, 13},
      {(dir_ / "folder").string(), dos_access_read, 13},  // DOS opens no folder, not even to read
      {(dir_ / "file").string(), 3, 22},                  // no such access code
  };
  for (const Case& c : cases) {
    int16_t handle = -1;
    EXPECT_EQ(dos_open(c.path.c_str(), c.access, &handle), c.error) << c.path;
    EXPECT_EQ(dos_errno(), c.error) << c.path;
    EXPECT_EQ(handle, -1);
  }
  EXPECT_EQ(files_.open_files(), 0);
}

TEST_F(DosFiles, TwentyHandlesFiveOfThemStandardSoTheSixteenthFileGives24) {
  write_file(dir_ / "f", "");
  std::vector<int16_t> handles;
  int16_t handle = 0;
  for (int i = 0; i < 15; ++i) {
    ASSERT_EQ(dos_open((dir_ / "f").c_str(), dos_access_read, &handle), 0);
    handles.push_back(handle);
  }
  EXPECT_EQ(handles.front(), 5);
  EXPECT_EQ(handles.back(), 19);
  EXPECT_EQ(dos_open((dir_ / "f").c_str(), dos_access_read, &handle), 24);
  EXPECT_EQ(dos_errno(), 24);
  EXPECT_EQ(dos_close(11), 0);
  EXPECT_EQ(dos_open((dir_ / "f").c_str(), dos_access_read, &handle), 0);
  EXPECT_EQ(handle, 11) << "the lowest free handle";
  for (int16_t h : handles) EXPECT_EQ(dos_close(h), 0);
  EXPECT_EQ(files_.open_files(), 0);
}

TEST_F(DosFiles, BadHandlesGive9AndTheStandardOnesCannotBeClosed) {
  uint16_t written = 7;
  for (int16_t h : {-1, 0, 1, 2, 3, 5, 19, 20, 32767}) {
    SCOPED_TRACE(h);
    EXPECT_EQ(write(h, "x", &written), 9);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(dos_seek_end(h), 9);
    EXPECT_EQ(dos_close(h), 9);
  }
  EXPECT_EQ(dos_close(dos_printer_handle), 9);
  EXPECT_EQ(write(dos_printer_handle, "still open", &written), 0);
  EXPECT_EQ(dos_seek_end(dos_printer_handle), 0) << "a device accepts the move";

  write_file(dir_ / "f", "");
  int16_t handle = 0;
  ASSERT_EQ(dos_open((dir_ / "f").c_str(), dos_access_read, &handle), 0);
  EXPECT_EQ(write(handle, "x", &written), 9) << "a file opened to read takes no writes";
  EXPECT_EQ(dos_close(handle), 0);
  EXPECT_EQ(dos_close(handle), 9) << "closed twice";
}

TEST_F(DosFiles, ThePrinterHandleWritesToItsDeviceWhichMayTakePartOrNone) {
  uint16_t written = 0;
  EXPECT_EQ(write(dos_printer_handle, "abcdef", &written), 0);
  EXPECT_EQ(written, 6);
  printer_.set_write_limit(4);
  EXPECT_EQ(write(dos_printer_handle, "ghijkl", &written), 0);
  EXPECT_EQ(written, 4);
  printer_.set_capacity(12);
  EXPECT_EQ(write(dos_printer_handle, "mnop", &written), 0);
  EXPECT_EQ(written, 2);
  // Taking nothing is a failed write; without a reason of the device's own
  // the run-time library calls it a full disk.
  EXPECT_EQ(write(dos_printer_handle, "q", &written), 28);
  EXPECT_EQ(written, 0);
  printer_.set_refusal_error(5);
  EXPECT_EQ(write(dos_printer_handle, "q", &written), 5);
  EXPECT_EQ(dos_errno(), 5);
  const std::string got(printer_.bytes().begin(), printer_.bytes().end());
  EXPECT_EQ(got, "abcdefghijmn");
  EXPECT_EQ(write(dos_printer_handle, "", &written), 0) << "nothing to write is no failure";

  dos::PrinterDevice* was = files_.attach_printer(nullptr);
  EXPECT_EQ(was, &printer_);
  EXPECT_EQ(write(dos_printer_handle, "x", &written), 9);
  files_.attach_printer(was);
}

TEST_F(DosFiles, APipeHasNoEndToMoveTo) {
  const auto fifo = dir_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int16_t handle = 0;
  ASSERT_EQ(dos_open(fifo.c_str(), dos_access_read_write, &handle), 0);
  EXPECT_EQ(dos_seek_end(handle), 29);  // ESPIPE
  EXPECT_EQ(dos_close(handle), 0);
}

TEST(DosUnbound, WithoutATableThereAreNoFiles) {
  dos::FileTable* previous = dos::bind_files(nullptr);
  int16_t handle = -1;
  uint16_t written = 3;
  EXPECT_EQ(dos_open("/", dos_access_read, &handle), 2);
  EXPECT_EQ(dos_write(dos_printer_handle, "x", 1, &written), 9);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(dos_errno(), 9);
  dos::bind_files(previous);
}

// --- the printer on the host ------------------------------------------------------

std::string write_all(dos::PrinterPort& port, const std::string& text, int* error = nullptr) {
  const dos::WriteResult r = port.write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  if (error) *error = r.error;
  return text.substr(0, r.written);
}

TEST(PrinterPort, AFileIsCreatedAtTheFirstWriteAndAppendedToAcrossRuns) {
  ScratchDir dir;
  const auto path = dir / "printer.prn";
  {
    dos::PrinterPort port(path);
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing before the first write";
    EXPECT_EQ(write_all(port, "one "), "one ");
    EXPECT_EQ(write_all(port, "two "), "two ");
    EXPECT_EQ(port.bytes_taken(), 8u);
    EXPECT_EQ(port.last_error(), 0);
  }
  {
    dos::PrinterPort port(path);
    EXPECT_EQ(write_all(port, "three"), "three");
  }
  EXPECT_EQ(slurp(path), "one two three");
}

TEST(PrinterPort, APathThatCannotBeOpenedFailsEachWriteUntilItCan) {
  ScratchDir dir;
  dos::PrinterPort port(dir / "later" / "printer.prn");
  int error = 0;
  EXPECT_EQ(write_all(port, "lost", &error), "");
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(port.last_error(), ENOENT);
  std::filesystem::create_directory(dir / "later");
  EXPECT_EQ(write_all(port, "kept", &error), "kept");
  EXPECT_EQ(slurp(dir / "later" / "printer.prn"), "kept");
  EXPECT_EQ(port.bytes_taken(), 4u);

  dos::PrinterPort folder(dir.path());
  EXPECT_EQ(write_all(folder, "x", &error), "");
  EXPECT_EQ(error, EISDIR);
}

TEST(PrinterPort, ADeviceIsWrittenAsItIsAndAFullOneTakesNothing) {
  dos::PrinterPort null_device("/dev/null");
  EXPECT_EQ(write_all(null_device, "gone"), "gone");
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null")) << "still the device";

  dos::PrinterPort full("/dev/full");
  int error = 0;
  EXPECT_EQ(write_all(full, "x", &error), "");
  EXPECT_EQ(error, ENOSPC);
  // Through the table, as the print sees it.
  dos::FileTable files(&full);
  dos::FileTable* previous = dos::bind_files(&files);
  uint16_t written = 1;
  EXPECT_EQ(dos_write(dos_printer_handle, "x", 1, &written), 28);
  EXPECT_EQ(written, 0);
  dos::bind_files(previous);
}

}  // namespace
