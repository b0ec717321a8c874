// The script language of `surveyx run`: a small subset of the host
// language, one statement a line, parsed whole before anything runs.
//
//   NAME(arg, , arg)          call a routine or built-in; empty args are absent
//   ? expr, expr              a new line, then values separated by a blank
//   ?? expr, expr             the values on the current line
//   EJECT                     a form feed to the printer
//   SET PRINTER ON|OFF        whether ? and ?? also go to the printer
//   SET CONSOLE ON|OFF        whether they still go to standard output
//   SET PRINTER TO [name [ADDITIVE]]  the printer to a file, or back
//   KEYBOARD expr             type the characters of a string into the key buffer
//   name := expr              assign a variable
//   FOR name := a TO b [STEP s] ... NEXT [name]
//
// Comments: a line starting with `*`, and `//` or `&&` to the end of a line.
// Keywords and names are case-insensitive.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

struct SourcePos {
  int line = 0;
  int column = 0;
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

enum class ExprKind { number, string, logical, nil, variable, call, negate, binary };
enum class CalleeKind { routine, builtin };

struct Expr {
  ExprKind kind = ExprKind::nil;
  SourcePos pos;
  double number = 0;
  std::string text;   // string literal, or the callee's name as written
  bool logical = false;
  char op = 0;        // '+', '-', '*', '/' of a binary expression
  std::size_t slot = 0;  // variable slot, or the callee's index in its table
  CalleeKind callee = CalleeKind::routine;
  std::vector<ExprPtr> args;  // a call's arguments; null for one left out
  ExprPtr lhs, rhs;           // binary operands; lhs alone for negate
  int height = 1;             // levels of the tree below and with this node
};

enum class StmtKind {
  call,
  print,            // ?
  print_same_line,  // ??
  keyboard,
  assign,
  for_loop,
  eject,
  set_printer,     // flag: ON
  set_console,     // flag: ON
  set_printer_to,  // exprs: [name] or none; flag: ADDITIVE
};

struct Stmt {
  StmtKind kind = StmtKind::call;
  SourcePos pos;
  std::vector<ExprPtr> exprs;  // call: [call]; print, print_same_line: values; keyboard, assign: [value]; for: [from, to, step?]
  std::size_t slot = 0;        // assigned or loop variable
  bool flag = false;           // the ON of a SET, the ADDITIVE of SET PRINTER TO
  std::vector<Stmt> body;      // loop body
};

struct Script {
  std::string name;                 // as given on the command line, for messages
  std::vector<Stmt> statements;
  std::vector<std::string> variables;  // slot -> name as first written
};

struct ParseError {
  SourcePos pos;
  std::string message;
};

// Limits that keep a hostile script from exhausting the parser, and the
// interpreter, which walks an expression by recursion.
inline constexpr std::size_t max_script_bytes = 8u << 20;
// A statement is one line; room for a string of the longest length and
// the call around it.
inline constexpr std::size_t max_line_bytes = 256u << 10;
// Parentheses, signs and calls inside one another.
inline constexpr int max_nesting = 64;
// Levels of one expression's tree: also a long chain such as 1 + 1 + ...,
// which nests one level for each operator.
inline constexpr int max_expression_height = 1000;

// Parses a whole script. Names of routines are resolved against the host
// registry and the built-ins; a variable must be assigned before it is used.
// On failure gives the first error with its line and column.
struct ParseResult {
  std::optional<Script> script;
  std::optional<ParseError> error;
};
ParseResult parse_script(std::string_view source, std::string name);

}  // namespace runner
