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
  const preview::Interpretation result = preview::interpret(data, options.language, options.paper);
  for (const preview::DataError& notice : result.notices) {
    err << "surveyx preview: " << options.input << ": byte " << notice.offset << ": " << notice.message << '\n';
  }
  if (result.error) {
    err << "surveyx preview: " << options.input << ": byte " << result.error->offset << ": " << result.error->message
        << mismatch(options, data, result.error->offset) << '\n';
    return exit_run_error;
  }
  if (result.pages.empty()) {
    err << "surveyx preview: " << options.input << ": the data prints no page" << mismatch(options, data, data.size()) << '\n';
    return exit_run_error;
  }
  auto picture = [&](std::size_t i) {
    if (options.dots) return preview::render_dots(result.pages[i]);
    return options.dots_per_inch ? preview::render_paper(result.pages[i], *options.dots_per_inch)
                                 : preview::render_paper(result.pages[i]);
  };

  std::vector<fs::path> targets;
  if (pdf) {
    targets.push_back(output);
  } else {
    for (std::size_t i = 0; i < result.pages.size(); ++i) targets.push_back(page_file(output, i, result.pages.size()));
  }
  if (options.input != "-") {
    for (const fs::path& t : targets) {
      if (same_file(t, options.input)) {
        err << "surveyx preview: " << t.string() << ": would overwrite the printer data; give another -o\n";
        return exit_usage;
      }
    }
  }

  // Every output is written under a temporary name first and renamed into
  // place only when all of them have been written; those not renamed are
  // removed as `staged` ends.
  std::vector<base::StagedFile> staged;
  staged.reserve(targets.size());
  auto fail = [&](const fs::path& target, const std::string& message) {
    err << "surveyx preview: " << target.string() << ": " << message << '\n';
    return exit_run_error;
  };
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const auto bytes = pdf ? preview::encode_pdf(result.pages, options.dots ? preview::Look::grid : preview::Look::paper)
                           : preview::encode_png(picture(i));
    if (!bytes) return fail(targets[i], pdf ? "cannot build the PDF" : "cannot build the PNG");
    base::StagedFile& file = staged.emplace_back(targets[i]);
    if (!file.error().empty()) return fail(targets[i], "cannot write: " + file.error());
    if (auto problem = file.write(*bytes)) return fail(targets[i], "cannot write: " + *problem);
  }
  for (base::StagedFile& file : staged) {
    if (auto problem = file.commit()) return fail(file.target(), "cannot write: " + *problem);
  }
  for (const fs::path& t : targets) out << t.string() << '\n';
  return exit_ok;
}

}  // namespace runner
