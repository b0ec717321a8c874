#include "runner/preview_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string_view>

#include "preview/encode.h"
#include "preview/interpret.h"
#include "preview/render.h"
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
};

struct Usage {
  std::string message;
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool ends_with(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && lower(s.substr(s.size() - tail.size())) == tail;
}

PreviewOptions parse(const std::vector<std::string>& args) {
  PreviewOptions o;
  bool have_input = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    if (name.rfind("--", 0) == 0) {
      if (const auto eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1);
        name.resize(eq);
      }
    }
    const bool takes_value = name == "-o" || name == "--output" || name == "--format" || name == "--paper";
    if (takes_value && !value) {
      if (i + 1 >= args.size()) throw Usage{"option '" + name + "' needs a value"};
      value = args[++i];
    }
    if (name == "-o" || name == "--output") {
      o.output = *value;
    } else if (name == "--format") {
      if (*value == "escp")
        o.language = preview::Language::escp;
      else if (*value == "pcl")
        o.language = preview::Language::pcl;
      else
        throw Usage{"--format must be escp or pcl, not '" + *value + "'"};
    } else if (name == "--paper") {
      if (*value == "a4")
        o.paper = preview::Paper::a4;
      else if (*value == "letter")
        o.paper = preview::Paper::letter;
      else
        throw Usage{"--paper must be a4 or letter, not '" + *value + "'"};
    } else if (name == "--dots") {
      if (value) throw Usage{"option '--dots' takes no value"};
      o.dots = true;
    } else if (name.size() > 1 && name[0] == '-') {
      throw Usage{"unknown option '" + name + "'"};
    } else if (have_input) {
      throw Usage{"more than one input given ('" + o.input + "' and '" + name + "')"};
    } else {
      o.input = name;
      have_input = true;
    }
  }
  if (!have_input) throw Usage{"no printer data given"};
  if (o.output && !ends_with(*o.output, ".png") && !ends_with(*o.output, ".pdf")) {
    throw Usage{"the output '" + *o.output + "' must end in .png or .pdf"};
  }
  if (!o.output && o.input == "-") throw Usage{"-o OUT is needed when the data comes from standard input"};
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
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot read";
    return false;
  }
  return true;
}

// A file written under a temporary name beside its target, renamed into
// place only when every output of the run has been written.
struct StagedFile {
  fs::path target;
  fs::path temp;
};

std::optional<std::string> stage(const fs::path& target, const std::vector<std::uint8_t>& bytes, StagedFile& staged) {
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string templ = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(templ.data());
  if (fd < 0) return std::string("cannot write: ") + std::strerror(errno);
  staged = StagedFile{target, templ};
  // mkstemp makes the file private; the result gets the usual permissions.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int e = errno;
      ::close(fd);
      return std::string("cannot write: ") + std::strerror(e);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return std::string("cannot write: ") + std::strerror(errno);
  return std::nullopt;
}

void discard(const std::vector<StagedFile>& files) {
  std::error_code ec;
  for (const StagedFile& f : files) fs::remove(f.temp, ec);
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
  } catch (const Usage& u) {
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
        << '\n';
    return exit_run_error;
  }
  if (result.pages.empty()) {
    err << "surveyx preview: " << options.input << ": the data prints no page\n";
    return exit_run_error;
  }
  auto picture = [&](std::size_t i) {
    return options.dots ? preview::render_dots(result.pages[i]) : preview::render_paper(result.pages[i]);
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

  std::vector<StagedFile> staged;
  auto fail = [&](const fs::path& target, const std::string& message) {
    discard(staged);
    err << "surveyx preview: " << target.string() << ": " << message << '\n';
    return exit_run_error;
  };
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const auto bytes = pdf ? preview::encode_pdf(result.pages, options.dots ? preview::Look::grid : preview::Look::paper)
                           : preview::encode_png(picture(i));
    if (!bytes) return fail(targets[i], pdf ? "cannot build the PDF" : "cannot build the PNG");
    StagedFile file;
    const auto problem = stage(targets[i], *bytes, file);
    if (!file.temp.empty()) staged.push_back(file);
    if (problem) return fail(targets[i], *problem);
  }
  for (std::size_t i = 0; i < staged.size(); ++i) {
    std::error_code ec;
    fs::rename(staged[i].temp, staged[i].target, ec);
    if (ec) {
      discard(std::vector<StagedFile>(staged.begin() + static_cast<std::ptrdiff_t>(i), staged.end()));
      err << "surveyx preview: " << staged[i].target.string() << ": cannot write: " << ec.message() << '\n';
      return exit_run_error;
    }
  }
  for (const fs::path& t : targets) out << t.string() << '\n';
  return exit_ok;
}

}  // namespace runner
