// `kelter app`, `check` and `compile`: program files read, compiled into a
// session's runtime, and run on the console, checked or listed.
#include "frontend/app_front.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "language/parser.hpp"
#include "language/runtime.hpp"
#include "platform/clock.hpp"
#include "platform/dos.hpp"
#include "script/escape.hpp"
#include "script/script_io.hpp"

namespace kelter::frontend {

namespace {

bool read_file(const std::string& path, std::string& text, const char* command) {
  std::string why;
  if (script::read_program_file(path, text, why)) return true;
  std::cerr << "kelter " << command << ": cannot read " << script::escape_input(path)
            << (why.empty() ? "" : ": " + why) << "\n";
  return false;
}

language::CompileOptions compile_options(const ProgramFiles& p) {
  language::CompileOptions o;
  o.source.cp437 = p.cp437;
  o.full_evaluation = p.full_evaluation;
  return o;
}

void print_diagnostics(std::ostream& out, const language::Diagnostics& ds) {
  for (const language::Diagnostic& d : ds)
    out << script::escape_input(language::format_diagnostic(d)) << "\n";
}

// The sources loaded into the runtime; false (with every error told) when
// one does not compile. first is the first source's first procedure.
bool load_all(language::Runtime& rt, const std::vector<ProgramSource>& sources,
              const language::CompileOptions& options, std::string& first) {
  bool ok = true;
  for (const ProgramSource& src : sources) {
    language::Diagnostics diags;
    if (!rt.load(src.name, src.text, options, diags)) ok = false;
    print_diagnostics(std::cerr, diags);
    if (ok && &src == &sources.front()) {  // the first file's first procedure runs
      const std::vector<std::string> procs = rt.file_procedures(src.name);
      if (!procs.empty()) first = procs.front();
    }
  }
  return ok;
}

}  // namespace

int run_on_console(const std::vector<ProgramSource>& sources,
                   const language::CompileOptions& options, const ConsoleRun& run) {
  const std::string who = "kelter " + run.command + ": ";
  library::Session session;
  library::Session::Scope bind(session);
  language::Runtime runtime(session);
  std::string first;
  if (!load_all(runtime, sources, options, first)) return 1;
  if (first.empty()) {
    std::cerr << who << script::escape_input(sources.front().name)
              << " holds no procedure to run\n";
    return 1;
  }
  set_clock_to_local_time(session.machine);
  if (run.mono) session.machine.set_video_mode(7);
  if (run.prepare && !run.prepare(session, runtime.limits())) return 1;
  if (!script::mount_drive_options(session, runtime.limits(), run.drives, std::cerr)) return 2;
  ConsoleOptions co;
  co.colours = run.colours;
  co.bright_background = run.bright_background;
  co.status_name = std::string("kelter ").append(run.command);
  co.status_keys.assign("Ctrl-C quits");
  Console console(session, co);
  if (!console.open()) {
    std::cerr << who << console.error() << "\n";
    return 1;
  }
  int status = 0;
  std::string error;
  try {
    runtime.call(first);
  } catch (const platform::ProgramEnd& e) {
    status = e.ctrl_c ? 130 : e.code;
  } catch (const platform::NoKeyComing&) {
    status = console.hung_up() ? 1 : 0;  // the terminal went away
  } catch (const language::RuntimeError& e) {
    status = 1;
    error = e.what();
  } catch (const std::bad_alloc&) {
    status = 1;
    error = "out of memory";
  } catch (const std::exception& e) {
    status = 1;
    error = std::string("internal error: ") + e.what();
  }
  console.draw();
  console.close();
  if (!error.empty()) std::cerr << who << "error: " << script::escape_input(error) << "\n";
  return status;
}

int run_app(const AppFrontOptions& o) {
  // Every file is read first, so that each that cannot be is told.
  std::vector<ProgramSource> sources;
  bool read_all = true;
  for (const std::string& f : o.programs.files) {
    ProgramSource src{f, {}};
    if (read_file(f, src.text, "app"))
      sources.push_back(std::move(src));
    else
      read_all = false;
  }
  if (!read_all) {
    // The files that could be read are still compiled for their errors.
    std::string first;
    library::Session session;
    library::Session::Scope bind(session);
    language::Runtime runtime(session);
    if (!sources.empty()) load_all(runtime, sources, compile_options(o.programs), first);
    return 1;
  }
  ConsoleRun run;
  run.command = "app";
  run.drives = o.drives;
  run.mono = o.mono;
  run.colours = o.colours;
  run.bright_background = o.bright_background;
  return run_on_console(sources, compile_options(o.programs), run);
}

int run_check(const ProgramFiles& p) {
  library::Session session;
  library::Session::Scope bind(session);
  language::Runtime runtime(session);
  bool failed = false;
  std::set<std::string> defined;
  std::vector<std::pair<std::string, std::vector<std::string>>> calls;
  for (const std::string& f : p.files) {
    std::string source;
    if (!read_file(f, source, "check")) {
      failed = true;
      continue;
    }
    language::Diagnostics diags;
    std::vector<std::string> undefined;
    if (!runtime.check(f, source, compile_options(p), diags, &undefined)) failed = true;
    print_diagnostics(std::cout, diags);
    const language::ParseResult parsed =
        language::parse_program(f, source, compile_options(p).source);
    for (const language::Procedure& proc : parsed.program.procedures) defined.insert(proc.name);
    calls.emplace_back(f, std::move(undefined));
  }
  // A name another file defines, or a built-in or library function, is
  // defined; the rest is called or DOne in vain.
  for (const auto& [file, names] : calls)
    for (const std::string& n : names)
      if (!defined.contains(n) && !runtime.callable(n))
        std::cout << script::escape_input(file) << ": warning: nothing defines " << n << "\n";
  return failed ? 1 : 0;
}

int run_listing(const ProgramFiles& p) {
  library::Session session;
  library::Session::Scope bind(session);
  language::Runtime runtime(session);
  bool failed = false;
  for (const std::string& f : p.files) {
    std::string source;
    if (!read_file(f, source, "compile")) {
      failed = true;
      continue;
    }
    language::Diagnostics diags;
    const std::string text = runtime.listing(f, source, compile_options(p), diags);
    print_diagnostics(std::cerr, diags);
    if (has_errors(diags)) {
      failed = true;
      continue;
    }
    std::cout << text;
  }
  return failed ? 1 : 0;
}

}  // namespace kelter::frontend
