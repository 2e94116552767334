// Statements, expressions and host built-ins of the call-script language.
#include "script/interpreter.hpp"

#include <cmath>
#include <cstdint>
#include <new>
#include <sstream>

#include "host/extend.hpp"
#include "host/keys.hpp"
#include "host/screen_image.hpp"
#include "platform/clock.hpp"
#include "script/escape.hpp"
#include "script/format.hpp"

namespace kelter::script {

using host::Value;
using K = host::Value::Kind;

namespace {

// A count or position argument of a built-in: a whole number in range.
int64_t whole(const Value& v, const char* fn, int64_t min, int64_t max) {
  if (v.kind != K::Numeric) throw ScriptError(std::string(fn) + ": expected a number");
  const double t = std::trunc(v.num);
  // Inf and NaN are out of every range (the comparisons alone let NaN pass).
  if (!std::isfinite(t) || t < static_cast<double>(min) || t > static_cast<double>(max))
    throw ScriptError(std::string(fn) + ": number out of range");
  return static_cast<int64_t>(t);
}

// Longest text an operation makes: 1 MiB.
constexpr int64_t kMaxText = static_cast<int64_t>(host::kMaxTextLength);

// Refuses a text of n bytes that an operation would make past the text
// limit, before anything is made.
void check_text_length(size_t n, std::string_view what) {
  if (n > host::kMaxTextLength)
    throw ScriptError(std::string(what) + ": text longer than the limit of 1048576 bytes");
}

// A text made by an operation, within the text limit.
Value make_text(std::string_view bytes, const char* what) {
  check_text_length(bytes.size(), what);
  return Value::character(bytes);
}

constexpr const char* kLineTooLong = "line longer than the limit of 1048576 bytes";

// Reads one line of at most kMaxLine bytes (without its newline) straight from
// the stream's buffer, so that input without a newline cannot grow without
// bound. End when nothing is left; TooLong once the line passes the limit.
enum class LineRead { Line, End, TooLong };
LineRead read_line(std::istream& in, std::string& line) {
  line.clear();
  const std::istream::sentry ok(in, true);
  if (!ok) return LineRead::End;
  std::streambuf* buf = in.rdbuf();
  for (;;) {
    const auto c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      return line.empty() ? LineRead::End : LineRead::Line;
    }
    if (c == '\n') return LineRead::Line;
    if (line.size() == Interpreter::kMaxLine) return LineRead::TooLong;
    line.push_back(static_cast<char>(c));
  }
}

// Counts one level of expression nesting for the statement being parsed.
struct DepthGuard {
  int& depth;
  explicit DepthGuard(int& d) : depth(d) {
    if (++depth > Interpreter::kMaxDepth) {
      --depth;
      throw ScriptError("expression nested too deeply (limit 256 levels)");
    }
  }
  ~DepthGuard() { --depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

}  // namespace

Interpreter::Interpreter(library::Session& session, std::ostream& out, std::ostream& err)
    : session_(session), out_(out), err_(err), directives_(make_directive_table()) {}

Interpreter::~Interpreter() {
  library::Session::Scope bind(session_);  // the session's arrays are the ones collected
  vars_.clear();
  toks_ = Tokens{};
  host::collect_cycles();
}

int Interpreter::run(std::istream& in) {
  std::string line;
  int number = 0;
  for (;;) {
    LineRead r = LineRead::End;
    try {
      r = read_line(in, line);
    } catch (const std::bad_alloc&) {
      out_.flush();
      err_ << "error: line " << number + 1 << ": out of memory\n";
      err_.flush();
      return 2;
    } catch (const std::exception&) {
      // A failed read of the file (the stream buffer throws on an I/O error):
      // the stream is marked bad so that the caller reports why it stopped.
      in.setstate(std::ios::badbit);
      return 0;
    }
    if (r == LineRead::End) return 0;
    if (r == LineRead::TooLong) {
      out_.flush();
      err_ << "error: line " << number + 1 << ": " << kLineTooLong << "\n";
      err_.flush();
      return 2;
    }
    if (!run_line(line, ++number)) return end_ ? exit_status(*end_) : 2;
  }
}

bool Interpreter::run_line(const std::string& line, int number) {
  // A UTF-8 byte-order mark, as some editors write it, may open a script: it
  // is no part of the first statement.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  bool failed = false;
  std::string error;
  end_.reset();
  try {
    if (number == 1 && line.starts_with(kByteOrderMark))
      statement(line.substr(kByteOrderMark.size()));
    else
      statement(line);
  } catch (const platform::ProgramEnd& e) {
    end_ = e;
  } catch (const ScriptError& e) {
    failed = true;
    error = e.what();
  } catch (const platform::NoKeyComing& e) {
    failed = true;
    error = e.what();
  } catch (const std::bad_alloc&) {
    failed = true;
    error = "out of memory";
  } catch (const std::exception& e) {
    // No fault of the library may end the program: it ends the script.
    failed = true;
    error = std::string("internal error: ") + e.what();
  }
  out_.flush();
  report_faults(number);
  if (failed) {
    // Messages repeat the script's own bytes: shown escaped, so that no
    // control sequence reaches the terminal.
    err_ << "error: line " << number << ": " << shown(error) << "\n";
    err_.flush();
    return false;
  }
  if (end_) {
    if (end_->ctrl_c) err_ << "line " << number << ": the program was ended by Ctrl-C\n";
    err_.flush();
    return false;
  }
  // Output that can no longer be written ends the run; the caller tells why.
  return static_cast<bool>(out_);
}

std::string Interpreter::shown(std::string_view message) const {
  return escape_messages_ ? escape_input(message) : std::string(message);
}

// Faults of the native code and the machine, reported once on the line that
// caused them and then forgotten. A fault repeated on one line (a runaway
// hook faults on every tick) is printed once with a count of its repeats.
void Interpreter::report_faults(int line) {
  auto report = [&](const platform::FaultLog& log) {
    for (size_t i = 0; i < log.messages().size(); ++i) {
      err_ << "warning: line " << line << ": " << shown(log.messages()[i]) << "\n";
      if (log.repeats(i) > 0)
        err_ << "warning: line " << line << ": ... " << log.repeats(i) << " more like this\n";
    }
    if (log.unlisted() > 0)
      err_ << "warning: line " << line << ": ... " << log.unlisted() << " more of other kinds\n";
  };
  if (session_.host.fault_log().empty() && session_.machine.fault_log().empty()) return;
  report(session_.host.fault_log());
  report(session_.machine.fault_log());
  session_.host.clear_faults();
  session_.machine.clear_faults();
  err_.flush();
}

void Interpreter::statement(const std::string& line) {
  if (line.size() > kMaxLine) throw ScriptError(kLineTooLong);
  // A statement works on this script's session, whichever else was current.
  library::Session::Scope bind(session_);
  try {
    execute(line);
  } catch (const std::bad_alloc&) {
    toks_ = Tokens{};
    throw ScriptError("out of memory");
  }
  // Statements are where no value is in use but through a shared pointer.
  host::collect_cycles_if_grown();
}

void Interpreter::execute(const std::string& line) {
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
  depth_ = 0;
  // name := expr, or name[i] := expr
  if (peek().kind == Tok::Ident && toks_.list[1].kind == Tok::Assign) {
    const std::string name = name_of(next());
    next();
    Value v = expr();
    expect(Tok::End, "end of statement");
    vars_[name] = v.copy();
    return;
  }
  if (peek().kind == Tok::Ident && toks_.list[1].kind == Tok::LBracket) {
    // Look ahead for an element assignment.
    size_t depth = 0, j = 1;
    const std::vector<Token>& list = toks_.list;
    for (; j < list.size(); ++j) {
      if (list[j].kind == Tok::LBracket) ++depth;
      if (list[j].kind == Tok::RBracket && --depth == 0) break;
    }
    if (j + 1 < list.size() && list[j + 1].kind == Tok::Assign) {
      const std::string name = name_of(next());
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
  const DepthGuard guard(depth_);
  Value a = term();
  for (;;) {
    if (accept(Tok::Plus)) {
      Value b = term();
      if (a.kind == K::Numeric && b.kind == K::Numeric) {
        a = Value::number(a.num + b.num);
      } else if (a.is_text() && b.is_text()) {
        check_text_length(a.text->length() + b.text->length(), "'+'");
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
    const DepthGuard guard(depth_);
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
      return make_text(toks_.text_of(t), "text literal");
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
      const std::string name = name_of(t);
      if (peek().kind == Tok::LParen) return call(name);
      auto it = vars_.find(name);
      if (it == vars_.end()) throw ScriptError("unknown variable " + name);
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
        const std::string var = name_of(v);
        auto it = vars_.find(var);
        if (it == vars_.end()) throw ScriptError("unknown variable " + var);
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

std::optional<Value> Interpreter::call_builtin(const std::string& name, std::vector<Value>& args) {
  bool found = false;
  Value v = builtin(name, args, found);
  if (!found) return std::nullopt;
  return v;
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
  // Counts of bytes above the text limit are refused by the limit's own
  // error before anything is made.
  auto length = [&](size_t i) {
    const int64_t n = whole(a[i], name.c_str(), 0, INT64_MAX / 2);
    check_text_length(static_cast<size_t>(n), name);
    return static_cast<size_t>(n);
  };
  if (name == "SPACE") {
    need(1, 1);
    return make_text(std::string(length(0), ' '), "SPACE");
  }
  if (name == "REPLICATE") {
    need(2, 2);
    const std::string s = text(0);
    const size_t n = length(1);
    check_text_length(s.size() * n, "REPLICATE");
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return make_text(out, "REPLICATE");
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
    return make_text(std::string_view(s).substr(static_cast<size_t>(start - 1), count), "SUBSTR");
  }
  if (name == "INKEY") {  // the next key of the BIOS keyboard buffer, 0 when none
    need(0, 0);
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
    const std::string s = text(0);
    check_text_length(s.size(), "MEMO");
    return Value::memo(s);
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
  it->second(ctx, args);
}

}  // namespace kelter::script
