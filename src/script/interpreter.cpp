// The call-script runner: lines into the language's runtime, directives,
// printed values, and errors and faults reported by line.
#include "script/interpreter.hpp"

#include <algorithm>
#include <new>
#include <sstream>

#include "script/escape.hpp"
#include "script/format.hpp"

namespace kelter::script {

using host::Value;

namespace {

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

}  // namespace

Interpreter::Interpreter(library::Session& session, std::ostream& out, std::ostream& err)
    : session_(session),
      out_(out),
      err_(err),
      runtime_(session),
      directives_(make_directive_table()) {
  language::ScriptHooks hooks;
  hooks.print = [this](const Value& v) { out_ << format_value(v) << "\n"; };
  hooks.directive = [this](std::string_view text) { directive(text); };
  runtime_.set_script_hooks(std::move(hooks));
}

Interpreter::~Interpreter() {
  library::Session::Scope bind(session_);  // the session's arrays are the ones collected
  runtime_.reset();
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
    if (r == LineRead::End) break;
    if (r == LineRead::TooLong) {
      out_.flush();
      err_ << "error: line " << number + 1 << ": " << kLineTooLong << "\n";
      err_.flush();
      return 2;
    }
    if (!run_line(line, ++number)) return end_ ? exit_status(*end_) : 2;
  }
  // A statement the script leaves open (an IF without ENDIF) is an error
  // at the line it began in.
  if (runtime_.pending()) {
    const uint32_t since = runtime_.pending_since();
    runtime_.drop_pending();
    out_.flush();
    err_ << "error: line " << since << ": the statement that begins here has no end\n";
    err_.flush();
    return 2;
  }
  return 0;
}

bool Interpreter::run_line(const std::string& line, int number) {
  // A UTF-8 byte-order mark, as some editors write it, may open a script: it
  // is no part of the first statement.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  bool failed = false;
  std::string error;
  int error_line = number;
  end_.reset();
  try {
    if (line.size() > kMaxLine) throw ScriptError(kLineTooLong);
    // A statement works on this script's session, whichever else was current.
    library::Session::Scope bind(session_);
    std::string_view text = line;
    if (number == 1 && text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    if (echo_) echo(text);
    runtime_.feed(text, static_cast<uint32_t>(number));
    // Statements are where no value is in use but through a shared pointer.
    host::collect_cycles_if_grown();
  } catch (const platform::ProgramEnd& e) {
    end_ = e;
  } catch (const language::RuntimeError& e) {
    failed = true;
    error = e.what();
    if (e.line != 0) error_line = static_cast<int>(e.line);
  } catch (const ScriptError& e) {
    failed = true;
    error = e.what();
  } catch (const platform::NoKeyComing& e) {
    failed = true;
    error = e.what();
  } catch (const language::Interrupted& e) {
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
  if (failed || end_) runtime_.drop_pending();
  out_.flush();
  report_warnings(number);
  report_faults(number);
  if (failed) {
    // Messages repeat the script's own bytes: shown escaped, so that no
    // control sequence reaches the terminal.
    err_ << "error: line " << error_line << ": " << shown(error) << "\n";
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

void Interpreter::echo(std::string_view text) {
  // A line of blanks is no statement and is left out; the CR of a CR LF
  // line end is no part of the line as written.
  if (text.find_first_not_of(" \t\r\f") == std::string_view::npos) return;
  if (text.ends_with('\r')) text.remove_suffix(1);
  out_ << (runtime_.pending() ? ". " : "> ") << shown(text) << "\n";
}

std::string Interpreter::shown(std::string_view message) const {
  return escape_messages_ ? escape_input(message) : std::string(message);
}

void Interpreter::report_warnings(int line) {
  for (const std::string& w : warnings_)
    err_ << "warning: line " << line << ": " << shown(w) << "\n";
  warnings_.clear();
}

// The library's warnings about calls, then the faults of the native code
// and the machine, reported once on the line that caused them and then
// forgotten. A fault repeated on one line (a runaway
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
  if (session_.host.fault_log().empty() && session_.machine.fault_log().empty() &&
      session_.host.warning_log().empty())
    return;
  report(session_.host.warning_log());
  report(session_.host.fault_log());
  report(session_.machine.fault_log());
  session_.host.clear_warnings();
  session_.host.clear_faults();
  session_.machine.clear_faults();
  err_.flush();
}

std::optional<Value> Interpreter::call_builtin(const std::string& name, std::vector<Value>& args) {
  const std::vector<std::string> names = runtime_.builtin_names();
  if (!std::binary_search(names.begin(), names.end(), name)) return std::nullopt;
  library::Session::Scope bind(session_);
  return runtime_.call(name, std::move(args));
}

void Interpreter::directive(std::string_view line) {
  std::istringstream words{std::string(line)};
  std::string name;
  words >> name;
  DirectiveArgs args;
  for (std::string w; words >> w;) {
    if (w.rfind("//", 0) == 0) break;
    args.push_back(w);
  }
  auto it = directives_.find(name);
  if (it == directives_.end()) throw ScriptError("unknown directive :" + name);
  DirectiveContext ctx{session_, out_, runtime_.limits(), &runtime_, base_dir_, &warnings_};
  it->second(ctx, args);
}

}  // namespace kelter::script
