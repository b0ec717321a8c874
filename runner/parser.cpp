#include <algorithm>
#include <cctype>
#include <charconv>
#include <unordered_map>

#include "base/ascii_case.h"
#include "entry/registry.h"
#include "runner/builtins.h"
#include "runner/script.h"

namespace runner {
namespace {

enum class Tok {
  ident,
  number,
  string,
  logical,
  lparen,
  rparen,
  comma,
  plus,
  minus,
  star,
  slash,
  question,
  question2,
  assign,
  end
};

struct Token {
  Tok kind;
  SourcePos pos;
  std::string text;  // identifier (upper-cased), string contents, or number text
  double number = 0;
  bool logical = false;
};

struct Failure {
  ParseError error;
};

// The host language's string limit.
constexpr std::size_t max_string_literal = 65535;

ExprPtr make_expr(ExprKind kind, SourcePos pos) {
  auto e = std::make_unique<Expr>();
  e->kind = kind;
  e->pos = pos;
  return e;
}

Stmt make_stmt(StmtKind kind, SourcePos pos) {
  Stmt s;
  s.kind = kind;
  s.pos = pos;
  return s;
}

[[noreturn]] void fail(SourcePos pos, std::string message) { throw Failure{{pos, std::move(message)}}; }

using base::upper;

bool ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether the tokens so far are SET PRINTER TO, after which a file name
// may stand unquoted.
bool names_file(const std::vector<Token>& toks) {
  return toks.size() == 3 && toks[0].kind == Tok::ident && toks[0].text == "SET" && toks[1].kind == Tok::ident &&
         toks[1].text == "PRINTER" && toks[2].kind == Tok::ident && toks[2].text == "TO";
}

SourcePos column_of(int line_no, std::size_t at) { return SourcePos{line_no, static_cast<int>(at) + 1}; }

// Each lex_ function reads one token starting at `i` (which the caller has
// chosen it for) and gives where the next one may start.

// SET PRINTER TO report.txt: a file name written as it is, up to the next
// blank, kept as a string.
std::size_t lex_file_name(std::string_view line, std::size_t i, SourcePos pos, std::vector<Token>& out) {
  std::size_t j = i;
  while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
  out.push_back({Tok::string, pos, std::string(line.substr(i, j - i))});
  return j;
}

std::size_t lex_string(std::string_view line, std::size_t i, SourcePos pos, std::vector<Token>& out) {
  const std::size_t close = line.find(line[i], i + 1);
  if (close == std::string_view::npos) fail(pos, "unterminated string");
  if (close - i - 1 > max_string_literal) {
    fail(pos, "string longer than " + std::to_string(max_string_literal) + " bytes");
  }
  out.push_back({Tok::string, pos, std::string(line.substr(i + 1, close - i - 1))});
  return close + 1;
}

bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

bool starts_number(std::string_view line, std::size_t i) {
  return digit(line[i]) || (line[i] == '.' && i + 1 < line.size() && digit(line[i + 1]));
}

std::size_t lex_number(std::string_view line, std::size_t i, SourcePos pos, std::vector<Token>& out) {
  std::size_t j = i;
  while (j < line.size() && digit(line[j])) ++j;
  if (j < line.size() && line[j] == '.') {
    ++j;
    while (j < line.size() && digit(line[j])) ++j;
  }
  if (j < line.size() && ident_char(line[j])) fail(column_of(pos.line, j), "malformed number");
  Token t{Tok::number, pos, std::string(line.substr(i, j - i))};
  const auto [ptr, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), t.number);
  if (ec != std::errc() || ptr != t.text.data() + t.text.size()) fail(pos, "malformed number");
  out.push_back(std::move(t));
  return j;
}

// .T. .F. (and .Y. .N., as the host language also reads them)
std::size_t lex_logical(std::string_view line, std::size_t i, SourcePos pos, std::vector<Token>& out) {
  if (i + 2 < line.size() && line[i + 2] == '.') {
    const char l = base::to_upper(line[i + 1]);
    if (l == 'T' || l == 'F' || l == 'Y' || l == 'N') {
      Token t{Tok::logical, pos, ""};
      t.logical = (l == 'T' || l == 'Y');
      out.push_back(std::move(t));
      return i + 3;
    }
  }
  fail(pos, "unexpected '.'");
}

std::size_t lex_word(std::string_view line, std::size_t i, SourcePos pos, std::vector<Token>& out) {
  std::size_t j = i;
  while (j < line.size() && ident_char(line[j])) ++j;
  out.push_back({Tok::ident, pos, upper(line.substr(i, j - i))});
  return j;
}

// Operators and punctuation: `??` and `:=` of two bytes, the rest of one.
std::size_t lex_symbol(std::string_view line, std::size_t i, SourcePos pos, std::vector<Token>& out) {
  const char c = line[i];
  const char after = i + 1 < line.size() ? line[i + 1] : '\0';
  if (c == '?' && after == '?') {
    out.push_back({Tok::question2, pos, "??"});
    return i + 2;
  }
  if (c == ':' && after == '=') {
    out.push_back({Tok::assign, pos, ":="});
    return i + 2;
  }
  Tok kind;
  switch (c) {
    case '(': kind = Tok::lparen; break;
    case ')': kind = Tok::rparen; break;
    case ',': kind = Tok::comma; break;
    case '+': kind = Tok::plus; break;
    case '-': kind = Tok::minus; break;
    case '*': kind = Tok::star; break;
    case '/': kind = Tok::slash; break;
    case '?': kind = Tok::question; break;
    default: {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte >= 0x7F) fail(pos, "unexpected byte 0x" + std::string(1, "0123456789ABCDEF"[byte >> 4]) + std::string(1, "0123456789ABCDEF"[byte & 15]) + " outside a string");
      fail(pos, std::string("unexpected '") + c + "'");
    }
  }
  out.push_back({kind, pos, std::string(1, c)});
  return i + 1;
}

// Splits one line into tokens, dropping a trailing `//` or `&&` comment.
std::vector<Token> tokenize(std::string_view line, int line_no) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if ((c == '/' || c == '&') && i + 1 < line.size() && line[i + 1] == c) break;
    const SourcePos pos = column_of(line_no, i);
    if (names_file(out) && c != '"' && c != '\'' && c != '(') {
      i = lex_file_name(line, i, pos, out);
    } else if (c == '"' || c == '\'') {
      i = lex_string(line, i, pos, out);
    } else if (starts_number(line, i)) {
      i = lex_number(line, i, pos, out);
    } else if (c == '.') {
      i = lex_logical(line, i, pos, out);
    } else if (ident_start(c)) {
      i = lex_word(line, i, pos, out);
    } else {
      i = lex_symbol(line, i, pos, out);
    }
  }
  out.push_back({Tok::end, column_of(line_no, line.size()), ""});
  return out;
}

std::string describe(const Token& t) {
  switch (t.kind) {
    case Tok::end: return "end of line";
    case Tok::ident: return "'" + t.text + "'";
    case Tok::number: return "number " + t.text;
    case Tok::string: return "a string";
    case Tok::logical: return t.logical ? "'.T.'" : "'.F.'";
    default: return "'" + t.text + "'";
  }
}

class Parser;

// A statement of the script language: how its line begins (the first token
// and the one after it), and the member function that parses it.
struct StatementRow {
  bool (*begins)(const Token& first, const Token& second);
  void (Parser::*parse)(SourcePos pos);
};

bool is_word(const Token& t, std::string_view word) { return t.kind == Tok::ident && t.text == word; }

class Parser {
 public:
  explicit Parser(Script& script) : script_(script) {}

  // Parses the statement on one line, appending it to the innermost block.
  // The first row of the statement table whose beginning the line has
  // parses it.
  void line(std::vector<Token> tokens) {
    toks_ = std::move(tokens);
    at_ = 0;
    const Token& first = peek();
    if (first.kind == Tok::end) return;
    for (const StatementRow& row : statements) {
      if (row.begins(first, peek(1))) {
        (this->*row.parse)(first.pos);
        return;
      }
    }
    if (first.kind != Tok::ident) fail(first.pos, "a statement cannot start with " + describe(first));
    fail(first.pos, "expected a call, an assignment, '?', '?" "?', KEYBOARD, EJECT, SET, FOR or NEXT, found " +
                        describe(first));
  }

  // ? and ??: the values, separated by commas, perhaps none.
  void print_statement(SourcePos pos) {
    const Token question = next();
    Stmt s = make_stmt(question.kind == Tok::question ? StmtKind::print : StmtKind::print_same_line, pos);
    if (peek().kind != Tok::end) {
      s.exprs.push_back(expression(0));
      while (accept(Tok::comma)) s.exprs.push_back(expression(0));
    }
    finish(std::move(s));
  }

  void keyboard_statement(SourcePos pos) {
    next();
    Stmt s = make_stmt(StmtKind::keyboard, pos);
    s.exprs.push_back(expression(0));
    finish(std::move(s));
  }

  void eject_statement(SourcePos pos) {
    next();
    finish(make_stmt(StmtKind::eject, pos));
  }

  // FOR var := start TO end [STEP step]: opens a block that NEXT closes.
  void for_statement(SourcePos pos) {
    next();
    const Token var = next();
    expect(Tok::assign, "':=' after the loop variable");
    Stmt s = make_stmt(StmtKind::for_loop, pos);
    s.exprs.push_back(expression(0));
    expect_word("TO");
    s.exprs.push_back(expression(0));
    if (peek().kind == Tok::ident && peek().text == "STEP") {
      next();
      s.exprs.push_back(expression(0));
    }
    s.slot = define(var.text);
    expect_end();
    if (static_cast<int>(open_.size()) >= max_nesting) fail(pos, "FOR loops nested too deeply");
    open_.push_back(std::move(s));
  }

  // NEXT [var]: closes the innermost FOR.
  void next_statement(SourcePos pos) {
    next();
    if (open_.empty()) fail(pos, "NEXT without FOR");
    if (peek().kind == Tok::ident) {
      const Token var = next();
      if (script_.variables[open_.back().slot] != var.text)
        fail(var.pos, "NEXT " + var.text + " does not close FOR " + script_.variables[open_.back().slot]);
    }
    expect_end();
    Stmt loop = std::move(open_.back());
    open_.pop_back();
    block().push_back(std::move(loop));
  }

  void assign_statement(SourcePos pos) {
    const Token var = next();
    next();
    Stmt s = make_stmt(StmtKind::assign, pos);
    s.exprs.push_back(expression(0));
    s.slot = define(var.text);  // defined after its value, so `x := x` is an error
    finish(std::move(s));
  }

  void call_statement(SourcePos pos) {
    Stmt s = make_stmt(StmtKind::call, pos);
    s.exprs.push_back(expression(0));
    finish(std::move(s));
  }

  // SET PRINTER ON|OFF, SET CONSOLE ON|OFF, SET PRINTER TO [name [ADDITIVE]];
  // the name a word as written, a string, or an expression in parentheses.
  void set_statement(SourcePos) {
    const Token set = next();
    const Token what = next();
    if (what.text != "PRINTER" && what.text != "CONSOLE") {
      fail(what.pos, "SET " + what.text + " is not a setting here (SET PRINTER, SET CONSOLE)");
    }
    if (what.text == "PRINTER" && peek().kind == Tok::ident && peek().text == "TO") {
      next();
      Stmt s = make_stmt(StmtKind::set_printer_to, set.pos);
      if (peek().kind != Tok::end) {
        s.exprs.push_back(peek().kind == Tok::lparen ? expression(0) : value_of(Tok::string, "a file name"));
        if (peek().kind == Tok::ident && peek().text == "ADDITIVE") {
          next();
          s.flag = true;
        }
      }
      finish(std::move(s));
      return;
    }
    const Token setting = next();
    if (setting.kind != Tok::ident || (setting.text != "ON" && setting.text != "OFF")) {
      fail(setting.pos, "expected ON or OFF after SET " + what.text + (what.text == "PRINTER" ? " (or TO)" : "") +
                            ", found " + describe(setting));
    }
    Stmt s = make_stmt(what.text == "PRINTER" ? StmtKind::set_printer : StmtKind::set_console, set.pos);
    s.flag = setting.text == "ON";
    finish(std::move(s));
  }

  // The next token as a literal value of that kind.
  ExprPtr value_of(Tok kind, const char* what) {
    if (peek().kind != kind) fail(peek().pos, std::string("expected ") + what + ", found " + describe(peek()));
    const Token t = next();
    auto e = make_expr(ExprKind::string, t.pos);
    e->text = t.text;
    return e;
  }

  void end_of_script(int last_line) {
    if (!open_.empty()) {
      fail(open_.back().pos, "FOR without NEXT (the script ends at line " + std::to_string(last_line) + ")");
    }
  }

 private:
  const Token& peek(std::size_t ahead = 0) const {
    const std::size_t i = std::min(at_ + ahead, toks_.size() - 1);
    return toks_[i];
  }
  Token next() {
    Token t = toks_[at_];
    if (at_ + 1 < toks_.size()) ++at_;
    return t;
  }
  bool accept(Tok kind) {
    if (peek().kind != kind) return false;
    next();
    return true;
  }
  void expect(Tok kind, const std::string& what) {
    if (!accept(kind)) fail(peek().pos, "expected " + what + ", found " + describe(peek()));
  }
  void expect_word(const char* word) {
    if (peek().kind == Tok::ident && peek().text == word) {
      next();
      return;
    }
    fail(peek().pos, std::string("expected ") + word + ", found " + describe(peek()));
  }
  void expect_end() {
    if (peek().kind != Tok::end) fail(peek().pos, "unexpected " + describe(peek()) + " after the statement");
  }
  void finish(Stmt s) {
    expect_end();
    block().push_back(std::move(s));
  }
  std::vector<Stmt>& block() { return open_.empty() ? script_.statements : open_.back().body; }

  std::size_t define(const std::string& name) {
    auto it = slots_.find(name);
    if (it != slots_.end()) return it->second;
    const std::size_t slot = script_.variables.size();
    script_.variables.push_back(name);
    slots_.emplace(name, slot);
    return slot;
  }

  // Precedence climbing: level 0 is + and -, level 1 is * and /.
  ExprPtr expression(int depth) {
    if (depth > max_nesting) fail(peek().pos, "expression nested too deeply");
    ExprPtr lhs = term(depth);
    while (peek().kind == Tok::plus || peek().kind == Tok::minus) {
      const Token op = next();
      lhs = binary(op, std::move(lhs), term(depth));
    }
    return lhs;
  }
  ExprPtr term(int depth) {
    ExprPtr lhs = unary(depth);
    while (peek().kind == Tok::star || peek().kind == Tok::slash) {
      const Token op = next();
      lhs = binary(op, std::move(lhs), unary(depth));
    }
    return lhs;
  }
  static ExprPtr binary(const Token& op, ExprPtr lhs, ExprPtr rhs) {
    auto e = make_expr(ExprKind::binary, op.pos);
    e->op = op.text[0];
    e->height = 1 + std::max(lhs->height, rhs->height);
    check_height(*e);
    e->lhs = std::move(lhs);
    e->rhs = std::move(rhs);
    return e;
  }
  static void check_height(const Expr& e) {
    if (e.height > max_expression_height) {
      fail(e.pos, "expression nested too deeply (more than " + std::to_string(max_expression_height) + " levels)");
    }
  }
  ExprPtr unary(int depth) {
    if (peek().kind == Tok::minus || peek().kind == Tok::plus) {
      const Token op = next();
      if (depth > max_nesting) fail(op.pos, "expression nested too deeply");
      ExprPtr operand = unary(depth + 1);
      if (op.kind == Tok::plus) return operand;
      auto e = make_expr(ExprKind::negate, op.pos);
      e->height = 1 + operand->height;
      check_height(*e);
      e->lhs = std::move(operand);
      return e;
    }
    return primary(depth);
  }
  ExprPtr primary(int depth) {
    const Token t = next();
    switch (t.kind) {
      case Tok::number: {
        auto e = make_expr(ExprKind::number, t.pos);
        e->number = t.number;
        return e;
      }
      case Tok::string: {
        auto e = make_expr(ExprKind::string, t.pos);
        e->text = t.text;
        return e;
      }
      case Tok::logical: {
        auto e = make_expr(ExprKind::logical, t.pos);
        e->logical = t.logical;
        return e;
      }
      case Tok::lparen: {
        ExprPtr inner = expression(depth + 1);
        expect(Tok::rparen, "')'");
        return inner;
      }
      case Tok::ident: {
        if (peek().kind == Tok::lparen) return call(t, depth);
        if (t.text == "NIL") return make_expr(ExprKind::nil, t.pos);
        auto it = slots_.find(t.text);
        if (it == slots_.end()) fail(t.pos, "variable " + t.text + " is used before it is assigned");
        auto e = make_expr(ExprKind::variable, t.pos);
        e->slot = it->second;
        e->text = t.text;
        return e;
      }
      default:
        fail(t.pos, "expected a value, found " + describe(t));
    }
  }
  ExprPtr call(const Token& name, int depth) {
    auto e = make_expr(ExprKind::call, name.pos);
    e->text = name.text;
    next();  // (
    if (peek().kind != Tok::rparen) {
      for (;;) {
        if (peek().kind == Tok::comma || peek().kind == Tok::rparen) {
          e->args.push_back(nullptr);  // left out: absent
        } else {
          e->args.push_back(expression(depth + 1));
        }
        if (!accept(Tok::comma)) break;
        if (peek().kind == Tok::rparen) e->args.push_back(nullptr);
      }
    }
    expect(Tok::rparen, "')' or ',' in the argument list");
    // Trailing absent arguments are the same as none.
    while (!e->args.empty() && e->args.back() == nullptr) e->args.pop_back();
    for (const ExprPtr& a : e->args) {
      if (a) e->height = std::max(e->height, 1 + a->height);
    }
    check_height(*e);

    if (const entry::Routine* r = entry::find_routine(name.text)) {
      e->callee = CalleeKind::routine;
      e->slot = static_cast<std::size_t>(r - entry::routines().data());
      e->text = std::string(r->name);
      return e;
    }
    const int b = find_builtin(name.text);
    if (b < 0) fail(name.pos, "unknown function " + name.text);
    const Builtin& builtin = builtins()[static_cast<std::size_t>(b)];
    const int n = static_cast<int>(e->args.size());
    if (n > builtin.max_args) {
      fail(name.pos, std::string(builtin.name) + " takes at most " + std::to_string(builtin.max_args) +
                         " argument(s), " + std::to_string(n) + " given");
    }
    e->callee = CalleeKind::builtin;
    e->slot = static_cast<std::size_t>(b);
    e->text = std::string(builtin.name);
    return e;
  }

  Script& script_;
  std::vector<Token> toks_;
  std::size_t at_ = 0;
  std::vector<Stmt> open_;  // FOR statements whose NEXT has not come yet
  std::unordered_map<std::string, std::size_t> slots_;

  static const StatementRow statements[8];
};

// In the order they are tried: a keyword that is followed by ':=' or '('
// is a variable or a function.
const StatementRow Parser::statements[8] = {
    {[](const Token& a, const Token&) { return a.kind == Tok::question || a.kind == Tok::question2; },
     &Parser::print_statement},
    {[](const Token& a, const Token& b) {
       return is_word(a, "KEYBOARD") && b.kind != Tok::assign && b.kind != Tok::lparen;
     },
     &Parser::keyboard_statement},
    {[](const Token& a, const Token& b) { return is_word(a, "EJECT") && b.kind == Tok::end; }, &Parser::eject_statement},
    {[](const Token& a, const Token& b) { return is_word(a, "SET") && b.kind == Tok::ident; }, &Parser::set_statement},
    {[](const Token& a, const Token& b) { return is_word(a, "FOR") && b.kind == Tok::ident; }, &Parser::for_statement},
    {[](const Token& a, const Token&) { return is_word(a, "NEXT"); }, &Parser::next_statement},
    {[](const Token& a, const Token& b) { return a.kind == Tok::ident && b.kind == Tok::assign; },
     &Parser::assign_statement},
    {[](const Token& a, const Token& b) { return a.kind == Tok::ident && b.kind == Tok::lparen; },
     &Parser::call_statement},
};

}  // namespace

ParseResult parse_script(std::string_view source, std::string name) {
  ParseResult result;
  Script script;
  script.name = std::move(name);
  if (source.size() > max_script_bytes) {
    result.error = ParseError{{1, 1}, "script is larger than " + std::to_string(max_script_bytes >> 20) + " MiB"};
    return result;
  }
  try {
    Parser parser(script);
    int line_no = 0;
    std::size_t start = 0;
    while (start < source.size()) {
      std::size_t end = source.find('\n', start);
      if (end == std::string_view::npos) end = source.size();
      std::string_view line = source.substr(start, end - start);
      ++line_no;
      start = end + 1;
      if (line.size() > max_line_bytes) {
        fail({line_no, static_cast<int>(max_line_bytes) + 1},
             "line longer than " + std::to_string(max_line_bytes) + " bytes");
      }
      const std::size_t nul = line.find('\0');
      if (nul != std::string_view::npos) {
        fail({line_no, static_cast<int>(nul) + 1}, "zero byte in the script: not a text file");
      }
      const std::size_t first = line.find_first_not_of(" \t\r");
      if (first == std::string_view::npos || line[first] == '*') continue;
      parser.line(tokenize(line, line_no));
    }
    parser.end_of_script(line_no);
  } catch (const Failure& f) {
    result.error = f.error;
    return result;
  }
  result.script = std::move(script);
  return result;
}

}  // namespace runner
