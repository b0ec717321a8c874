#include "runner/command_line.h"

namespace runner {

void read_arguments(const std::vector<std::string>& args, std::span<const OptionSpec> options,
                    const std::function<void(const Argument&)>& take) {
  auto find = [&](std::string_view name) -> const OptionSpec* {
    for (const OptionSpec& o : options) {
      if (o.name == name) return &o;
    }
    return nullptr;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() <= 1 || arg[0] != '-') {
      take(Argument{false, arg, std::nullopt});
      continue;
    }
    Argument a{true, arg, std::nullopt};
    // NAME=VALUE: any long option, and a short one the command knows.
    if (const auto eq = arg.find('='); eq != std::string::npos && (arg.rfind("--", 0) == 0 || find(arg.substr(0, eq)))) {
      a.name = arg.substr(0, eq);
      a.value = arg.substr(eq + 1);
    }
    const OptionSpec* known = find(a.name);
    if (known == nullptr) throw UsageError{"unknown option '" + a.name + "'"};
    if (!known->value.empty() && !a.value) {
      if (i + 1 >= args.size()) throw UsageError{"option '" + a.name + "' needs a " + std::string(known->value)};
      a.value = args[++i];
    }
    if (known->value.empty() && a.value) throw UsageError{"option '" + a.name + "' takes no value"};
    take(a);
  }
}

}  // namespace runner
