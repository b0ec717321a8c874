// The text poppler's pdftotext finds in a PDF: lines in reading order
// (-layout) and the boxes of the words (-bbox), for checking where the
// preview put its text. Tests skip themselves when pdftotext is missing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/cli.h"

namespace testing_support {

inline bool have_pdftotext() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

struct PdfWord {
  int page = 0;  // from 0
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;  // points from the top left
  std::string text;  // UTF-8
};

// Runs pdftotext on `pdf` (bytes) in `dir`; nothing when it fails.
inline std::optional<std::string> pdftotext(const ScratchDir& dir, const std::vector<std::uint8_t>& pdf,
                                            const std::string& options) {
  const auto in = dir / "text.pdf";
  const auto out = dir / "text.out";
  write_file(in, std::string(pdf.begin(), pdf.end()));
  const std::string cmd = "pdftotext " + options + " " + shell_quote(in.string()) + " " + shell_quote(out.string()) +
                          " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return std::nullopt;
  return slurp(out);
}

inline std::string unescape_html(std::string s) {
  const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
                                                           {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1)) {
      s.replace(at, std::string(from).size(), to);
    }
  }
  return s;
}

inline std::vector<PdfWord> pdf_words(const std::string& bbox_html) {
  std::vector<PdfWord> words;
  int page = -1;
  static const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::size_t at = 0;
  while (true) {
    const std::size_t next_page = bbox_html.find("<page ", at);
    const std::size_t next_word = bbox_html.find("<word ", at);
    if (next_word == std::string::npos) break;
    if (next_page != std::string::npos && next_page < next_word) {
      ++page;
      at = next_page + 1;
      continue;
    }
    const std::size_t end = bbox_html.find("</word>", next_word);
    if (end == std::string::npos) break;
    std::smatch m;
    const std::string one = bbox_html.substr(next_word, end + 7 - next_word);
    if (std::regex_match(one, m, word)) {
      words.push_back(PdfWord{page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]),
                              unescape_html(m[5])});
    }
    at = end;
  }
  return words;
}

// Lines of pdftotext -layout output, trailing blanks and form feeds off,
// blank lines dropped.
inline std::vector<std::string> layout_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t to = text.find('\n', from);
    if (to == std::string::npos) to = text.size();
    std::string line = text.substr(from, to - from);
    line.erase(std::remove(line.begin(), line.end(), '\f'), line.end());
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    from = to + 1;
  }
  return lines;
}

}  // namespace testing_support
