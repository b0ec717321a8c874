#include "runner/preview_command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <span>
#include <ostream>
#include <string_view>

#include "base/ascii_case.h"
#include "base/staged_file.h"
#include "pages/interpret.h"
#include "preview/encode.h"
#include "preview/pdf_stream.h"
#include "preview/render.h"
#include "runner/command_line.h"
#include "runner/options.h"

namespace runner {
namespace {

namespace fs = std::filesystem;

struct PreviewOptions {
  std::string input;                  // "-" for standard input
  std::optional<std::string> output;  // -o
  std::optional<preview::Language> language;
  preview::Paper paper = preview::Paper::a4;
  bool dots = false;
  std::optional<int> dots_per_inch;  // --dpi, for the paper rendering
};

// The resolutions --dpi takes: below 10 a pin's dot is smaller than a
// pixel; at 1200 an A4 sheet is already 140 million pixels.
constexpr int min_dots_per_inch = 10;
constexpr int max_dots_per_inch = 1200;

bool ends_with(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && base::lower(s.substr(s.size() - tail.size())) == tail;
}

PreviewOptions parse(const std::vector<std::string>& args) {
  PreviewOptions o;
  bool have_input = false;
  static constexpr OptionSpec specs[] = {
      {"-o", "value"}, {"--output", "value"}, {"--format", "value"}, {"--paper", "value"}, {"--dpi", "value"},
      {"--dots", ""}};
  read_arguments(args, specs, [&](const Argument& arg) {
    const std::string& name = arg.name;
    const std::optional<std::string>& value = arg.value;
    if (!arg.option) {
      if (have_input) throw UsageError{"more than one input given ('" + o.input + "' and '" + name + "')"};
      o.input = name;
      have_input = true;
    } else if (name == "-o" || name == "--output") {
      o.output = *value;
    } else if (name == "--format") {
      if (*value == "escp")
        o.language = preview::Language::escp;
      else if (*value == "pcl")
        o.language = preview::Language::pcl;
      else
        throw UsageError{"--format must be escp or pcl, not '" + *value + "'"};
    } else if (name == "--paper") {
      if (*value == "a4")
        o.paper = preview::Paper::a4;
      else if (*value == "letter")
        o.paper = preview::Paper::letter;
      else
        throw UsageError{"--paper must be a4 or letter, not '" + *value + "'"};
    } else if (name == "--dpi") {
      const std::string& v = *value;
      int dpi = 0;
      const bool digits = !v.empty() && v.size() <= 5 &&
                          std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (digits) dpi = std::stoi(v);
      if (!digits || dpi < min_dots_per_inch || dpi > max_dots_per_inch) {
        throw UsageError{"--dpi must be a whole number from " + std::to_string(min_dots_per_inch) + " to " +
                         std::to_string(max_dots_per_inch) + ", not '" + v + "'"};
      }
      o.dots_per_inch = dpi;
    } else if (name == "--dots") {
      o.dots = true;
    }
  });
  if (!have_input) throw UsageError{"no printer data given"};
  if (o.dots && o.dots_per_inch) {
    throw UsageError{"--dpi is for the paper rendering; --dots has the printer's own grid"};
  }
  if (o.output && !ends_with(*o.output, ".png") && !ends_with(*o.output, ".pdf")) {
    throw UsageError{"the output '" + *o.output + "' must end in .png or .pdf"};
  }
  if (!o.output && o.input == "-") throw UsageError{"-o OUT is needed when the data comes from standard input"};
  return o;
}

bool read_input(const std::string& path, std::vector<std::uint8_t>& data, std::string& error) {
  if (path == "-") {
    data.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  // In blocks rather than a character at a time: a chart page is a
  // quarter of a megabyte.
  char block[65536];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    data.insert(data.end(), block, block + in.gcount());
  }
  if (in.bad()) {
    error = std::string("cannot read: ") + std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  return true;
}

const char* language_name(preview::Language language) {
  return language == preview::Language::pcl ? "PCL" : "ESC/P";
}

// Data read in a language it is not written in fails in ways that say
// nothing of the cause (a PCL reading of an ESC/P bit image takes every
// 0Ch in it for a form feed): a failure under a --format the data, or its
// job from the faulty command on, does not read as names the mismatch.
std::string mismatch(const PreviewOptions& options, std::span<const std::uint8_t> data, std::size_t offset) {
  if (!options.language) return "";
  preview::Language found = preview::detect_language(data);
  if (found == *options.language && offset < data.size()) found = preview::detect_language(data.subspan(offset));
  if (found == *options.language) return "";
  return std::string(" (--format ") + (*options.language == preview::Language::pcl ? "pcl" : "escp") +
         ", but the data reads as " + language_name(found) + ")";
}

fs::path default_output(const std::string& input) {
  fs::path p(input);
  p.replace_extension(".png");
  return p;
}

// NAME.png for a single page, NAME-1.png, NAME-2.png, ... for more.
fs::path page_file(const fs::path& output, std::size_t page, std::size_t count) {
  if (count == 1) return output;
  fs::path p = output;
  const std::string ext = p.extension().string();
  p.replace_filename(p.stem().string() + "-" + std::to_string(page + 1) + ext);
  return p;
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

}  // namespace

int preview_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  PreviewOptions options;
  try {
    options = parse(args);
  } catch (const UsageError& u) {
    err << "surveyx preview: " << u.message << "\nTry 'surveyx --help'.\n";
    return exit_usage;
  }
  const fs::path output = options.output ? fs::path(*options.output) : default_output(options.input);
  const bool pdf = ends_with(output.string(), ".pdf");

  std::vector<std::uint8_t> data;
  std::string error;
  if (!read_input(options.input, data, error)) {
    err << "surveyx preview: " << options.input << ": " << error << '\n';
    return exit_run_error;
  }
  // The pages are painted and written as the reading puts them out, none
  // kept, so that a report of any length takes the memory of one page.
  // Every file is written under a temporary name and renamed into place
  // only once the whole data has been read and every file written; those
  // not renamed are removed as `staged` ends.
  const bool input_is_file = options.input != "-";
  std::vector<base::StagedFile> staged;
  std::optional<std::string> failed;  // the first output that could not be written, with why
  std::optional<fs::path> overwrites;  // an output that is the input itself
  const auto stage = [&](const fs::path& target, std::span<const std::uint8_t> bytes) {
    if (input_is_file && same_file(target, options.input)) {
      overwrites = target;
      return;
    }
    base::StagedFile& file = staged.emplace_back(target);
    if (!file.error().empty()) {
      failed = target.string() + ": cannot write: " + file.error();
    } else if (auto problem = file.write(bytes)) {
      failed = target.string() + ": cannot write: " + *problem;
    } else if (auto closing = file.close()) {
      failed = target.string() + ": cannot write: " + *closing;
    }
  };
  const auto ok = [&] { return !failed && !overwrites; };

  preview::Reading result;
  std::optional<base::StagedFile> pdf_file;
  if (pdf) {
    if (input_is_file && same_file(output, options.input)) overwrites = output;
    if (ok()) {
      pdf_file.emplace(output);
      if (!pdf_file->error().empty()) failed = output.string() + ": cannot write: " + pdf_file->error();
    }
    std::string reason;
    std::FILE* stream = ok() ? pdf_file->stream(reason) : nullptr;
    if (ok() && stream == nullptr) failed = output.string() + ": cannot write: " + reason;
    preview::PdfStream document(
        [&](std::span<const std::uint8_t> bytes) {
          if (stream == nullptr) return false;
          if (std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size()) return true;
          if (!failed) failed = output.string() + ": cannot write: " + std::strerror(errno);
          return false;
        },
        options.dots ? preview::Look::grid : preview::Look::paper);
    result = preview::read_pages(data, options.language, options.paper, [&](preview::Page&& page) {
      if (ok() && !document.add(std::move(page)) && !failed) failed = output.string() + ": cannot build the PDF";
    });
    if (ok() && result.pages > 0 && !result.error && !document.finish() && !failed) {
      failed = output.string() + ": cannot build the PDF";
    }
  } else {
    // The name of the first page is known only when the second comes or
    // the data ends (NAME.png alone, NAME-1.png among several): its PNG
    // waits in memory until then.
    std::vector<std::uint8_t> first;
    result = preview::read_pages(data, options.language, options.paper, [&](preview::Page&& page) {
      if (!ok()) return;
      const preview::Image image = options.dots ? preview::render_dots(page)
                                   : options.dots_per_inch ? preview::render_paper(page, *options.dots_per_inch)
                                                           : preview::render_paper(page);
      auto png = preview::encode_png(image);
      const std::size_t number = staged.size() + (first.empty() ? 0 : 1);
      if (!png) {
        failed = page_file(output, number, 2).string() + ": cannot build the PNG";
        return;
      }
      if (number == 0) {
        first = std::move(*png);
        return;
      }
      if (number == 1) stage(page_file(output, 0, 2), first);
      first.clear();
      first.shrink_to_fit();
      if (ok()) stage(page_file(output, number, 2), *png);
    });
    if (ok() && result.pages == 1 && !result.error) stage(output, first);
  }

  for (const preview::DataError& notice : result.notices) {
    err << "surveyx preview: " << options.input << ": byte " << notice.offset << ": " << notice.message << '\n';
  }
  if (overwrites) {
    err << "surveyx preview: " << overwrites->string() << ": would overwrite the printer data; give another -o\n";
    return exit_usage;
  }
  if (result.error) {
    err << "surveyx preview: " << options.input << ": byte " << result.error->offset << ": " << result.error->message
        << mismatch(options, data, result.error->offset) << '\n';
    return exit_run_error;
  }
  if (result.pages == 0) {
    err << "surveyx preview: " << options.input << ": the data prints no page" << mismatch(options, data, data.size()) << '\n';
    return exit_run_error;
  }
  if (failed) {
    err << "surveyx preview: " << *failed << '\n';
    return exit_run_error;
  }
  if (pdf_file) staged.push_back(std::move(*pdf_file));
  for (base::StagedFile& file : staged) {
    if (auto problem = file.commit()) {
      err << "surveyx preview: " << file.target().string() << ": cannot write: " << *problem << '\n';
      return exit_run_error;
    }
  }
  for (const base::StagedFile& file : staged) out << file.target().string() << '\n';
  return exit_ok;
}

}  // namespace runner
