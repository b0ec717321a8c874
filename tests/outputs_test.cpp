// Every output the command line names that cannot be written ends the run
// with status 1 and a message that names it and the system's reason, once
// the run has written every output it could.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/cli.h"

namespace {

using namespace testing_support;

TEST(Outputs, OneThatCannotBeWrittenIsStatusOneWithItsReasonAndTheOthersAreWritten) {
  struct Case {
    std::string option, value, message;
  };
  const Case cases[] = {
      {"--printer", "nodir/p.prn", "surveyx: 0 bytes to the printer (nodir/p.prn); a write failed: No such file or directory"},
      {"--printer", "/dev/full", "surveyx: 0 bytes to the printer (/dev/full); a write failed: No space left on device"},
      {"--printer", "folder", "surveyx: 0 bytes to the printer (folder); a write failed: Is a directory"},
      {"--trace", "nodir/t.jsonl", "surveyx run: cannot write the trace file 'nodir/t.jsonl': No such file or directory"},
      {"--trace", "/dev/full", "surveyx run: cannot write the trace file '/dev/full': No space left on device"},
      {"--trace", "folder", "surveyx run: cannot write the trace file 'folder': Is a directory"},
      {"--png", "nodir/s.png", "surveyx run: cannot write 'nodir/s.png': No such file or directory"},
      {"--png", "/dev/full", "surveyx run: cannot write '/dev/full': No space left on device"},
      {"--png", "folder", "surveyx run: cannot write 'folder': Is a directory"},
      {"-o", "a-file", "surveyx run: cannot create the directory 'a-file': "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option + " " + c.value);
    ScratchDir dir;
    std::filesystem::create_directory(dir / "folder");
    write_file(dir / "a-file", "not a directory");
    // A chart print (its closing LF FF: the printer's refusal is its error
    // line, not a run error), routine calls for the trace, a screen for the
    // PNG, a snapshot into -o.
    write_file(dir / "s.prg", "CFUNCZ(0)\n? CFUNCZ(31, 1, 0, ' ')\nSX_SNAPSHOT('shot.png')\n");
    struct Output {
      std::string option, value, written;
    };
    const Output outputs[] = {{"--printer", "good.prn", "good.prn"},
                              {"--trace", "good.jsonl", "good.jsonl"},
                              {"--png", "good.png", "good.png"},
                              {"-o", "out", "out/shot.png"}};
    std::string args = "run s.prg";
    for (const Output& o : outputs) args += " " + o.option + " " + (o.option == c.option ? c.value : o.value);
    CliResult r = run_surveyx(dir, args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    for (const Output& o : outputs) {
      if (o.option == c.option) continue;
      // A snapshot into a folder that could not be made stops the script
      // there, as any run error does: the screen is not written then.
      if (c.option == "-o" && o.option == "--png") continue;
      const std::filesystem::path written = dir / o.written;
      EXPECT_TRUE(std::filesystem::exists(written) && std::filesystem::file_size(written) > 0) << o.written;
    }
    EXPECT_EQ(std::filesystem::file_size(dir / "a-file"), 15u);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
  }
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

}  // namespace
