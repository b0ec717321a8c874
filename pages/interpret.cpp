// A whole print: the jobs of one printer file, read one after another.
#include "pages/interpret.h"

#include "pages/reader.h"

namespace preview {
namespace {

Sheet sheet_of(Language language, Paper paper) {
  return language == Language::pcl ? page_printer_sheet(paper) : dot_matrix_sheet(paper);
}

std::unique_ptr<Reader> reader_of(Language language, std::span<const std::uint8_t> data, std::size_t from,
                                  PageFeeder& paper_path) {
  return language == Language::pcl ? pcl_reader(data, from, paper_path) : escp_reader(data, from, paper_path);
}

// Reads the data in the language given, or else job by job: the language
// of the data is judged at its start and again after every form feed. A
// job in the same language goes on with the printer's settings (line
// spacing, raster resolution), as the same printer would; a job in the
// other language starts that printer from power-on, on a sheet of its own.
Reading read_print(std::span<const std::uint8_t> data, std::optional<Language> given, Paper paper,
                   const PageSink& sink) {
  JobLanguage judge(data);
  Language language = given ? *given : judge.at(0).value_or(Language::escp);
  PageFeeder paper_path(sheet_of(language, paper), sink);
  std::unique_ptr<Reader> reader = reader_of(language, data, 0, paper_path);
  Reading result;
  while (reader->read(!given)) {
    const std::optional<Language> next = judge.at(reader->pos());
    if (!next || *next == language) continue;
    language = *next;
    paper_path.load(sheet_of(language, paper));
    result.notices.insert(result.notices.end(), reader->notices().begin(), reader->notices().end());
    reader = reader_of(language, data, reader->pos(), paper_path);
  }
  result.notices.insert(result.notices.end(), reader->notices().begin(), reader->notices().end());
  result.error = reader->error();
  // What was printed before the damage is kept, the open page with it.
  paper_path.finish();
  result.pages = paper_path.pages();
  return result;
}

Interpretation collect(std::span<const std::uint8_t> data, std::optional<Language> given, Paper paper) {
  Interpretation result;
  Reading read = read_print(data, given, paper, [&](Page&& page) { result.pages.push_back(std::move(page)); });
  result.error = std::move(read.error);
  result.notices = std::move(read.notices);
  return result;
}

}  // namespace

Interpretation interpret_escp(std::span<const std::uint8_t> data, Paper paper) {
  return collect(data, Language::escp, paper);
}

Interpretation interpret_pcl(std::span<const std::uint8_t> data, Paper paper) {
  return collect(data, Language::pcl, paper);
}

Interpretation interpret(std::span<const std::uint8_t> data, std::optional<Language> language, Paper paper) {
  return collect(data, language, paper);
}

Reading read_pages(std::span<const std::uint8_t> data, std::optional<Language> language, Paper paper,
                   const PageSink& sink) {
  return read_print(data, language, paper, sink);
}

}  // namespace preview
