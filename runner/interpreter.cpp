#include "runner/interpreter.h"

#include <algorithm>
#include <cmath>

#include "entry/registry.h"
#include "runner/builtins.h"
#include "runner/format.h"

namespace runner {
namespace {

using host::Value;

// The most keys the buffer may hold waiting: a string's worth.
constexpr std::size_t max_waiting_keys = 65535;

const char* kind_name(const Value& v) {
  switch (type_letter(v)) {
    case 'N': return "numeric";
    case 'C': return "character";
    case 'L': return "logical";
    default: return "NIL";
  }
}

class Interpreter {
 public:
  Interpreter(const Script& script, Machine& machine, RunOutput output)
      : machine_(machine), out_(output), vars_(script.variables.size()) {}

  void block(const std::vector<Stmt>& stmts) {
    for (const Stmt& s : stmts) statement(s);
  }

 private:
  void statement(const Stmt& s) {
    line_ = s.pos.line;
    count_step();
    try {
      switch (s.kind) {
        case StmtKind::call: eval(*s.exprs[0]); break;
        case StmtKind::print:
        case StmtKind::print_same_line: print(s); break;
        case StmtKind::eject:
          printer().eject();  // a page ends, the job goes on
          break;
        case StmtKind::set_printer: printer().set_printer_on(s.flag); break;
        case StmtKind::set_console: printer().set_console_on(s.flag); break;
        case StmtKind::set_printer_to: {
          // What went to the printer so far is a job of the device it went to.
          machine_.end_printer_job();
          if (s.exprs.empty()) {
            printer().reset_printer();
            break;
          }
          const Value v = eval(*s.exprs[0]);
          const std::string* name = std::get_if<std::string>(&v);
          if (name == nullptr) throw ScriptError(std::string("SET PRINTER TO needs a file name, got ") + kind_name(v));
          printer().set_printer_to(*name, s.flag);
          break;
        }
        case StmtKind::keyboard: {
          const Value v = eval(*s.exprs[0]);
          const std::string* keys = std::get_if<std::string>(&v);
          if (keys == nullptr) throw ScriptError(std::string("KEYBOARD needs a string, got ") + kind_name(v));
          // Keys nobody reads would pile up without end in a loop.
          if (keys->size() > max_waiting_keys - std::min(max_waiting_keys, machine_.keyboard().size())) {
            throw ScriptError("KEYBOARD: the key buffer would hold more than " + std::to_string(max_waiting_keys) +
                              " keys");
          }
          machine_.keyboard().type(*keys);
          break;
        }
        case StmtKind::assign: vars_[s.slot] = eval(*s.exprs[0]); break;
        case StmtKind::for_loop: loop(s); break;
      }
      machine_.tick();
    } catch (const ScriptError& e) {
      throw RunError(line_, e.what());
    } catch (const host::HostError& e) {
      throw RunError(line_, e.what());
    } catch (const dos::NoKeyPossible& e) {
      throw NoKeyError(line_, e.what());
    } catch (const dos::ConsoleClosed& e) {
      throw ConsoleClosedError(line_, e.what());
    }
  }

  ScriptPrinter& printer() { return machine_.script_printer(); }

  // `?` and `??`. On the printer `?` starts its line with CR LF, as the DOS
  // run time sent it. On standard output a `?` line is written whole, with
  // its LF, as soon as it is printed, so that a reader sees each line as it
  // comes; `??` adds to a line only `??` began, which ends at the next `?`
  // or with the run.
  void print(const Stmt& s) {
    std::string text;
    for (std::size_t i = 0; i < s.exprs.size(); ++i) {
      if (i > 0) text += ' ';
      text += format_value(eval(*s.exprs[i]));
    }
    const bool new_line = s.kind == StmtKind::print;
    if (printer().console_on()) {
      if (new_line) {
        if (console_line_open_) out_.out << '\n';
        out_.out << text << '\n';
        console_line_open_ = false;
      } else if (!text.empty()) {
        out_.out << text;
        console_line_open_ = true;
      }
      out_.out.flush();
    }
    if (printer().printer_on()) {
      if (new_line) {
        printer().new_line(text);
      } else {
        printer().same_line(text);
      }
    }
  }

 public:
  // The end of the run, whichever way it ends: the open console line is
  // ended, the printer settings go back to those of a program's start.
  void finish() {
    if (console_line_open_) {
      out_.out << '\n';
      out_.out.flush();
      console_line_open_ = false;
    }
    machine_.end_printer_job();
    printer().end_run();
  }

 private:
  void count_step() {
    if (out_.max_steps != 0 && ++steps_ > out_.max_steps) {
      throw StepLimitError(line_, "the run passed its limit of " + std::to_string(out_.max_steps) + " steps");
    }
  }

  double number(const Value& v, const char* what) {
    if (const double* n = std::get_if<double>(&v)) return *n;
    throw ScriptError(std::string(what) + " must be numeric, got " + kind_name(v));
  }

  void loop(const Stmt& s) {
    const double from = number(eval(*s.exprs[0]), "FOR start");
    const double to = number(eval(*s.exprs[1]), "FOR limit");
    const double step = s.exprs.size() > 2 ? number(eval(*s.exprs[2]), "FOR STEP") : 1.0;
    if (step == 0 || !std::isfinite(step)) throw ScriptError("FOR STEP must be a non-zero number");
    if (!std::isfinite(from)) throw ScriptError("FOR start must be a finite number");
    if (std::isnan(to)) throw ScriptError("FOR limit must be a number");
    vars_[s.slot] = from;
    for (;;) {
      const double i = number(vars_[s.slot], "FOR variable");
      if (step > 0 ? i > to : i < to) break;
      block(s.body);
      line_ = s.pos.line;
      machine_.tick();
      count_step();
      const double next = number(vars_[s.slot], "FOR variable") + step;
      // Far from 0 a small step no longer changes a double (1e16 + 1 is
      // 1e16): a round that leaves the variable where it was would repeat
      // for ever.
      if (std::isnan(next)) throw ScriptError("FOR variable is not a number");
      if (next == i) {
        throw ScriptError("FOR STEP " + format_number(step) + " no longer changes the loop variable at " +
                          format_number(next));
      }
      vars_[s.slot] = next;
    }
  }

  Value eval(const Expr& e) {
    switch (e.kind) {
      case ExprKind::number: return e.number;
      case ExprKind::string: return e.text;
      case ExprKind::logical: return e.logical;
      case ExprKind::nil: return host::Nil{};
      case ExprKind::variable: return vars_[e.slot];
      case ExprKind::negate: return -number(eval(*e.lhs), "the operand of unary -");
      case ExprKind::binary: return binary(e);
      case ExprKind::call: return call(e);
    }
    return host::Nil{};
  }

  Value binary(const Expr& e) {
    Value a = eval(*e.lhs);
    Value b = eval(*e.rhs);
    if (e.op == '+') {
      const std::string* sa = std::get_if<std::string>(&a);
      const std::string* sb = std::get_if<std::string>(&b);
      if (sa && sb) {
        if (sa->size() + sb->size() > max_string_length) throw ScriptError("string overflow (longer than 65535 bytes)");
        return *sa + *sb;
      }
    }
    const double* x = std::get_if<double>(&a);
    const double* y = std::get_if<double>(&b);
    if (!x || !y) {
      throw ScriptError(std::string("argument error: ") + kind_name(a) + " " + e.op + " " + kind_name(b));
    }
    switch (e.op) {
      case '+': return *x + *y;
      case '-': return *x - *y;
      case '*': return *x * *y;
      default:
        if (*y == 0) throw ScriptError("zero divisor");
        return *x / *y;
    }
  }

  Value call(const Expr& e) {
    std::vector<Value> args;
    args.reserve(e.args.size());
    for (const ExprPtr& a : e.args) args.push_back(a ? eval(*a) : Value{host::Nil{}});
    if (e.callee == CalleeKind::builtin) {
      const Builtin& b = builtins()[e.slot];
      if (static_cast<int>(args.size()) < b.min_args) args.resize(static_cast<std::size_t>(b.min_args));
      return b.fn(machine_, args);
    }
    const entry::Routine& r = entry::routines()[e.slot];
    std::string trace_line;
    if (out_.trace) {
      trace_line = "{\"line\":" + std::to_string(line_) + ",\"routine\":\"" + std::string(r.name) + "\",\"params\":[";
      for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) trace_line += ',';
        trace_line += trace_value(args[i]);
      }
      trace_line += "],\"result\":";
    }
    std::optional<Value> result;
    try {
      result = machine_.call(r.fn, std::move(args));
    } catch (const host::HostError& err) {
      if (out_.trace) write_trace(trace_line + "null,\"error\":\"" + json_escape(err.what()) + "\"}");
      throw;
    }
    if (out_.trace) write_trace(trace_line + (result ? trace_value(*result) : "null") + "}");
    return result ? std::move(*result) : Value{host::Nil{}};
  }

  void write_trace(const std::string& line) {
    *out_.trace << line << '\n';
    out_.trace->flush();
  }

  static std::string json_escape(std::string_view s) {
    std::string out;
    for (char c : s) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        out += ' ';
      } else {
        out += c;
      }
    }
    return out;
  }

  Machine& machine_;
  RunOutput out_;
  std::vector<Value> vars_;
  int line_ = 0;
  std::uint64_t steps_ = 0;
  bool console_line_open_ = false;
};

}  // namespace

void run_script(const Script& script, Machine& machine, RunOutput output) {
  Interpreter interp(script, machine, output);
  try {
    interp.block(script.statements);
  } catch (...) {
    interp.finish();
    throw;
  }
  interp.finish();
}

}  // namespace runner
