// A session with a language runtime for the tests: programs loaded from
// source and run, the emulated screen read back as text, and the call-script
// mode with its hooks recorded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "language/runtime.hpp"
#include "language/values.hpp"
#include "library/session.hpp"

namespace kelter::language::testing {

struct ProgramRun {
  library::Session session;
  Runtime rt{session};
  std::vector<std::string> shown;       // values the print hook got
  std::vector<std::string> directives;  // directive texts
  Diagnostics diagnostics;

  ProgramRun() {
    ScriptHooks h;
    h.print = [this](const host::Value& v) { shown.push_back(display(v, rt.settings())); };
    h.directive = [this](std::string_view t) { directives.emplace_back(t); };
    rt.set_script_hooks(std::move(h));
  }

  // The text rows of the screen, each with its runs of blanks squeezed to
  // one and trimmed, empty rows left out: what ? and ?? wrote, without the
  // display widths of numbers.
  std::string screen() {
    std::string out;
    for (int row = 0; row < 25; ++row) {
      std::string line;
      for (int col = 0; col < 80; ++col) {
        const char c = static_cast<char>(
            session.machine.mem().read8(0xB800, static_cast<uint16_t>((row * 80 + col) * 2)));
        if (c == ' ' && (line.empty() || line.back() == ' ')) continue;
        line += c == '\0' ? ' ' : c;
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (line.empty()) continue;
      if (!out.empty()) out += '|';
      out += line;
    }
    return out;
  }

  // Loads the source as t.prg and runs its first procedure: the screen's
  // text, or "error: " and the message of a compile or runtime error.
  std::string program(std::string_view source, const CompileOptions& options = {}) {
    diagnostics.clear();
    if (!rt.load("t.prg", source, options, diagnostics)) {
      std::string out = "compile:";
      for (const Diagnostic& d : diagnostics)
        if (!d.warning) {
          // Appended piece by piece: GCC 12's -O3 takes " " + text for an
          // overlapping copy (-Wrestrict).
          out += ' ';
          out += format_diagnostic(d);
        }
      return out;
    }
    try {
      rt.call(first_procedure(source));
    } catch (const RuntimeError& e) {
      return "error: " + std::string(e.what());
    }
    return screen();
  }

  // The procedure a file's statements before its first PROCEDURE make: T.
  static std::string first_procedure(std::string_view) { return "T"; }

  // Feeds the lines of a script; the message of the first error, or "".
  std::string script(std::string_view text) {
    uint32_t n = 0;
    size_t at = 0;
    while (at <= text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      ++n;
      try {
        rt.feed(text.substr(at, end - at), n);
      } catch (const RuntimeError& e) {
        return std::string(e.what());
      }
      at = end + 1;
    }
    return "";
  }

  // The value the last line of a call script printed (the error of a line
  // that failed, "(nothing)" when none printed).
  std::string last_shown(const std::string& lines) {
    shown.clear();
    const std::string error = script(lines);
    if (!error.empty()) return error;
    return shown.empty() ? "(nothing)" : shown.back();
  }
};

}  // namespace kelter::language::testing
