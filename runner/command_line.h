// The command line of the commands (run, preview, demo), read one way:
// options are NAME VALUE or NAME=VALUE when they take a value, NAME alone
// when they do not; anything else not starting with '-', and "-" itself
// (standard input), is a positional argument.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

// Thrown for a bad command line; the message names the option.
struct UsageError {
  std::string message;
};

struct OptionSpec {
  std::string_view name;   // with the leading dashes
  std::string_view value;  // what the value is ("value", "directory"); empty: the option takes none
};

// One argument as read: an option with its value, or a positional argument
// (`option` false, its text in `name`).
struct Argument {
  bool option = false;
  std::string name;
  std::optional<std::string> value;
};

// Reads `args` against the options a command knows and hands each argument
// to `take` as it is read, so that errors come in the order of the
// arguments (`take` may throw UsageError itself). Throws
// UsageError for an option it does not know ("unknown option 'NAME'"), one
// without the value it needs ("option 'NAME' needs a value") and a value
// given to one that takes none ("option 'NAME' takes no value").
void read_arguments(const std::vector<std::string>& args, std::span<const OptionSpec> options,
                    const std::function<void(const Argument&)>& take);

}  // namespace runner
