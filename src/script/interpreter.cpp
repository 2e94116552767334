// Statements, expressions and host built-ins of the call-script language.
#include "script/interpreter.hpp"

#include <cmath>
#include <sstream>

#include "host/extend.hpp"
#include "host/keys.hpp"
#include "host/screen_image.hpp"
#include "script/format.hpp"

namespace kelter::script {

using host::Value;
using K = host::Value::Kind;

namespace {

// A count or position argument of a built-in: a whole number in range.
int64_t whole(const Value& v, const char* fn, int64_t min, int64_t max) {
  if (v.kind != K::Numeric || !std::isfinite(v.num))
    throw ScriptError(std::string(fn) + ": expected a number");
  const double t = std::trunc(v.num);
  if (t < static_cast<double>(min) || t > static_cast<double>(max))
    throw ScriptError(std::string(fn) + ": number out of range");
  return static_cast<int64_t>(t);
}

// Longest text a built-in makes: the host language's own string limit.
constexpr int64_t kMaxText = 65535 * 16;

}  // namespace

Interpreter::Interpreter(library::Session& session, std::ostream& out, std::ostream& err)
    : session_(session), out_(out), err_(err), directives_(make_directive_table()) {}

int Interpreter::run(std::istream& in) {
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    if (!run_line(line, ++number)) return 2;
  }
  return 0;
}

bool Interpreter::run_line(const std::string& line, int number) {
  try {
    statement(line);
  } catch (const ScriptError& e) {
    out_.flush();
    err_ << "error: line " << number << ": " << e.what() << "\n";
    err_.flush();
    return false;
  }
  report_faults(number);
  out_.flush();
  return true;
}

void Interpreter::report_faults(int line) {
  auto& hf = session_.host.faults();
  for (const auto& f : hf) err_ << "warning: line " << line << ": " << f << "\n";
  session_.host.clear_faults();
  for (const auto& f : session_.machine.faults())
    err_ << "warning: line " << line << ": " << f << "\n";
}

void Interpreter::statement(const std::string& line) {
  limits_.spend(1, "lines");
  size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return;
  if (line.compare(first, 2, "//") == 0) return;
  if (line[first] == ':' && (first + 1 >= line.size() || line[first + 1] != '=')) {
    directive(line.substr(first + 1));
    return;
  }
  toks_ = tokenize(line);
  pos_ = 0;
  // name := expr, or name[i] := expr
  if (peek().kind == Tok::Ident && toks_[1].kind == Tok::Assign) {
    const std::string name = next().text;
    next();
    Value v = expr();
    expect(Tok::End, "end of statement");
    vars_[name] = v.copy();
    return;
  }
  if (peek().kind == Tok::Ident && toks_[1].kind == Tok::LBracket) {
    // Look ahead for an element assignment.
    size_t depth = 0, j = 1;
    for (; j < toks_.size(); ++j) {
      if (toks_[j].kind == Tok::LBracket) ++depth;
      if (toks_[j].kind == Tok::RBracket && --depth == 0) break;
    }
    if (j + 1 < toks_.size() && toks_[j + 1].kind == Tok::Assign) {
      const std::string name = next().text;
      auto it = vars_.find(name);
      if (it == vars_.end()) throw ScriptError("unknown variable " + name);
      next();
      Value idx = expr();
      expect(Tok::RBracket, "]");
      expect(Tok::Assign, ":=");
      Value v = expr();
      expect(Tok::End, "end of statement");
      if (it->second.kind != K::Array) throw ScriptError(name + " is not an array");
      const int64_t i = whole(idx, "index", 1, static_cast<int64_t>(it->second.array->size()));
      (*it->second.array)[static_cast<size_t>(i - 1)] = v.copy();
      return;
    }
  }
  Value v = expr();
  expect(Tok::End, "end of statement");
  out_ << format_value(v) << "\n";
}

bool Interpreter::accept(Tok k) {
  if (peek().kind != k) return false;
  ++pos_;
  return true;
}

void Interpreter::expect(Tok k, const char* what) {
  if (!accept(k)) throw ScriptError(std::string("expected ") + what);
}

Value Interpreter::expr() {
  Value a = term();
  for (;;) {
    if (accept(Tok::Plus)) {
      Value b = term();
      if (a.kind == K::Numeric && b.kind == K::Numeric) {
        a = Value::number(a.num + b.num);
      } else if (a.is_text() && b.is_text()) {
        a = Value::character(a.str() + b.str());
      } else {
        throw ScriptError("'+' needs two numbers or two texts");
      }
    } else if (accept(Tok::Minus)) {
      Value b = term();
      if (a.kind != K::Numeric || b.kind != K::Numeric) throw ScriptError("'-' needs two numbers");
      a = Value::number(a.num - b.num);
    } else {
      return a;
    }
  }
}

Value Interpreter::term() {
  if (accept(Tok::Minus)) {
    Value v = term();
    if (v.kind != K::Numeric) throw ScriptError("'-' needs a number");
    return Value::number(-v.num);
  }
  return postfix();
}

Value Interpreter::postfix() {
  Value v = primary();
  while (accept(Tok::LBracket)) {
    Value idx = expr();
    expect(Tok::RBracket, "]");
    if (v.kind != K::Array) throw ScriptError("subscript of a value that is not an array");
    const int64_t i = whole(idx, "index", 1, static_cast<int64_t>(v.array->size()));
    Value e = (*v.array)[static_cast<size_t>(i - 1)];
    v = e;
  }
  return v;
}

Value Interpreter::primary() {
  const Token& t = next();
  switch (t.kind) {
    case Tok::Number:
      return Value::number(t.number);
    case Tok::String:
      return Value::character(t.text);
    case Tok::True:
      return Value::logical(true);
    case Tok::False:
      return Value::logical(false);
    case Tok::Nil:
      return Value::undef();
    case Tok::LParen: {
      Value v = expr();
      expect(Tok::RParen, ")");
      return v;
    }
    case Tok::LBrace: {
      host::ArrayStore items;
      if (!accept(Tok::RBrace)) {
        do items.push_back(expr().copy());
        while (accept(Tok::Comma));
        expect(Tok::RBrace, "}");
      }
      return Value::make_array(std::move(items));
    }
    case Tok::Ident: {
      if (peek().kind == Tok::LParen) return call(t.text);
      auto it = vars_.find(t.text);
      if (it == vars_.end()) throw ScriptError("unknown variable " + t.text);
      return it->second;
    }
    case Tok::End:
      throw ScriptError("unexpected end of statement");
    default:
      throw ScriptError("unexpected token");
  }
}

Value Interpreter::call(const std::string& name) {
  expect(Tok::LParen, "(");
  std::vector<Value> args;
  std::vector<bool> byref;
  if (!accept(Tok::RParen)) {
    for (;;) {
      if (peek().kind == Tok::Comma || peek().kind == Tok::RParen) {
        args.push_back(Value::undef());  // an empty argument is NIL, as in the host language
        byref.push_back(false);
      } else if (accept(Tok::At)) {
        const Token& v = next();
        if (v.kind != Tok::Ident) throw ScriptError("'@' needs a variable");
        auto it = vars_.find(v.text);
        if (it == vars_.end()) throw ScriptError("unknown variable " + v.text);
        args.push_back(it->second);
        byref.push_back(true);
      } else {
        args.push_back(expr());
        byref.push_back(false);
      }
      if (accept(Tok::RParen)) break;
      expect(Tok::Comma, "',' or ')'");
    }
  }
  limits_.spend(1, "calls");
  bool found = false;
  Value v = builtin(name, args, found);
  if (found) return v;
  auto r = session_.call(name, std::move(args), std::move(byref));
  if (!r) throw ScriptError("unknown function " + name);
  return *r;
}

Value Interpreter::builtin(const std::string& name, std::vector<Value>& a, bool& found) {
  found = true;
  auto need = [&](size_t min, size_t max) {
    if (a.size() < min || a.size() > max) throw ScriptError(name + ": wrong number of arguments");
  };
  auto text = [&](size_t i) -> std::string {
    if (!a[i].is_text()) throw ScriptError(name + ": expected a text");
    return a[i].str();
  };
  if (name == "CHR") {
    need(1, 1);
    return Value::character(std::string(1, static_cast<char>(whole(a[0], "CHR", 0, 255))));
  }
  if (name == "ASC") {
    need(1, 1);
    const std::string s = text(0);
    return Value::number(s.empty() ? 0 : static_cast<uint8_t>(s[0]));
  }
  if (name == "LEN") {
    need(1, 1);
    if (a[0].kind == K::Array) return Value::number(static_cast<double>(a[0].array->size()));
    return Value::number(static_cast<double>(text(0).size()));
  }
  if (name == "SPACE") {
    need(1, 1);
    return Value::character(
        std::string(static_cast<size_t>(whole(a[0], "SPACE", 0, kMaxText)), ' '));
  }
  if (name == "REPLICATE") {
    need(2, 2);
    const std::string s = text(0);
    const int64_t n = whole(a[1], "REPLICATE", 0, kMaxText);
    if (s.size() * static_cast<size_t>(n) > static_cast<size_t>(kMaxText))
      throw ScriptError("REPLICATE: result too long");
    std::string out;
    for (int64_t i = 0; i < n; ++i) out += s;
    return Value::character(out);
  }
  if (name == "SUBSTR") {
    need(2, 3);
    const std::string s = text(0);
    int64_t start = whole(a[1], "SUBSTR", -kMaxText, kMaxText);
    if (start < 0) start = static_cast<int64_t>(s.size()) + start + 1;  // from the end
    if (start < 1) start = 1;
    if (static_cast<size_t>(start) > s.size()) return Value::character("");
    size_t count = s.size();
    if (a.size() == 3) count = static_cast<size_t>(whole(a[2], "SUBSTR", 0, kMaxText));
    return Value::character(s.substr(static_cast<size_t>(start - 1), count));
  }
  if (name == "INKEY") {  // the next key of the BIOS keyboard buffer, 0 when none
    need(0, 0);
    session_.make_current();
    return Value::number(host::host_inkey(session_.machine));
  }
  if (name == "SAVESCREEN") {  // the cells of a rectangle, as IMBOX takes them
    need(4, 4);
    int v[4];
    for (size_t i = 0; i < 4; ++i) v[i] = static_cast<int>(whole(a[i], "SAVESCREEN", -1000, 1000));
    return Value::character(host::host_save_screen(session_.machine, v[0], v[1], v[2], v[3]));
  }
  if (name == "MEMO") {
    need(1, 1);
    return Value::memo(text(0));
  }
  found = false;
  return Value::undef();
}

void Interpreter::directive(const std::string& line) {
  std::istringstream words(line);
  std::string name;
  words >> name;
  DirectiveArgs args;
  for (std::string w; words >> w;) {
    if (w.rfind("//", 0) == 0) break;
    args.push_back(w);
  }
  auto it = directives_.find(name);
  if (it == directives_.end()) throw ScriptError("unknown directive :" + name);
  DirectiveContext ctx{session_, out_, vars_, limits_};
  session_.make_current();
  it->second(ctx, args);
}

}  // namespace kelter::script
