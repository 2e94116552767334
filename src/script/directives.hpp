// Directives of the call-script runner: the table of names, and the argument
// parsing they share. Each area of the machine adds its own in a file of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/value.hpp"
#include "language/runtime.hpp"
#include "library/session.hpp"
#include "platform/memory.hpp"

namespace kelter::script {

// What a run allows a script that is not the user's own (the fuzz target
// runs arbitrary bytes as one): access to host folders, and a budget of
// steps for the whole run. By default everything is allowed, without limit.
using ScriptLimits = language::Limits;

struct DirectiveContext {
  library::Session& session;
  std::ostream& out;
  ScriptLimits& limits;
  // The procedure language's runtime the script runs on (its variables, the
  // programs :load compiles into it); null where directives configure a
  // machine outside a script.
  language::Runtime* runtime = nullptr;
  // The folder a relative path of :load starts from ("" for the working
  // directory).
  std::string base_dir;
  // Warnings a directive reports (a :load that replaces a procedure); the
  // runner prints them for the line.
  std::vector<std::string>* warnings = nullptr;
};

using DirectiveArgs = std::vector<std::string>;
using DirectiveFn = std::function<void(DirectiveContext&, const DirectiveArgs&)>;
using DirectiveTable = std::map<std::string, DirectiveFn, std::less<>>;

DirectiveTable make_directive_table();

// Directives of each area.
void add_core_directives(DirectiveTable& t);
void add_system_directives(DirectiveTable& t);
void add_display_directives(DirectiveTable& t);
void add_mouse_directives(DirectiveTable& t);
void add_menu_directives(DirectiveTable& t);
void add_clock_directives(DirectiveTable& t);
void add_keyboard_directives(DirectiveTable& t);
void add_language_directives(DirectiveTable& t);
void add_reference_directives(DirectiveTable& t);

// Argument helpers; each throws ScriptError with a message naming the problem.
void expect_args(const DirectiveArgs& a, size_t min, size_t max, std::string_view usage);
uint32_t parse_hex(std::string_view s, uint32_t max);
int64_t parse_dec(std::string_view s, int64_t min, int64_t max);
platform::FarPtr parse_far(std::string_view s);
// The segment of text video memory for the current mode: B000h in mode 7, else B800h.
uint16_t text_segment(const platform::Machine& m);

}  // namespace kelter::script
