#include "harbour/package.h"

#include <cstdio>
#include <string>

#include "harbour/errors.h"
#include "harbour/print_file.h"
#include "hbapierr.h"
#include "hbvm.h"

namespace harbour {

namespace {
// The end of the program ends the printer's last job, as the end of a run
// does: what an EXIT procedure printed, or a routine the program left in the
// middle of a print.
void end_last_job(void* cargo) {
  if (auto error = static_cast<dos::FileTable*>(cargo)->end_printer_job()) {
    std::fprintf(stderr, "surveyx: the printer: %s\n", error->c_str());
  }
}
}  // namespace

Package::Package() {
  set_machine(machine::choose_machine(gfx::AdapterKind::vga));
  hb_vmAtExit(&end_last_job, &files_);
}

void Package::set_machine(const machine::MachineChoice& choice) {
  auto next = std::make_unique<gfx::Adapter>(choice.adapter, choice.monitor, choice.mode);
  if (auto error = machine::load_console_fonts(*next)) glyph_error_ = *error;
  next->set_text_sink(&screen_);
  adapter_ = std::move(next);
}

std::string Package::take_glyph_error() {
  if (glyph_error_reported_ || glyph_error_.empty()) return {};
  glyph_error_reported_ = true;
  return glyph_error_;
}

bool Package::set_printer(std::string_view target, std::string& problem) {
  problem.clear();
  const std::optional<std::string> ended = files_.end_printer_job();
  if (std::string error = printer_.set_target(target, job_settings(), print_settings().idle); !error.empty()) {
    problem = error;
    return false;
  }
  if (ended) problem = *ended;
  return true;
}

Package& package_instance() {
  static Package instance;
  return instance;
}

Package& package() {
  Package& instance = package_instance();
  const std::string glyph_error = instance.take_glyph_error();
  if (!glyph_error.empty()) raise_error(EG_OPEN, 4, machine::fonts_missing_message(glyph_error).c_str());
  return instance;
}

}  // namespace harbour
