// Fuzz target for the procedure language's compiler and virtual machine:
// every input is a program file, compiled on a session at program start and,
// when it compiles, its first procedure run. Whatever the bytes, the result
// is compile errors, a runtime error or the program's end, never a crash, a
// hang or memory without bound: a step budget bounds the statements, calls
// and timer ticks of each input, and host folders are out of bounds.
//
// Two flags of its own, handled before libFuzzer sees the command line:
//   -kelter_trace   prints each input's diagnostics and how its run ended
//   -kelter_dict    prints the dictionary of the language (the committed
//                   fuzz/language.dict), exits
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "language/parser.hpp"
#include "language/runtime.hpp"
#include "library/session.hpp"
#include "platform/dos.hpp"
#include "text_harness.hpp"

namespace {

// Steps per input: enough for small loops, few enough that an input runs in
// well under a second under the sanitizers.
constexpr uint64_t kStepBudget = 20000;

bool trace = false;

// The language's words and the names a program can call: what libFuzzer is
// slowest to find by mutation.
void print_dictionary() {
  kelter::library::Session session;
  kelter::language::Runtime runtime(session);
  std::printf("# The procedure language; written by -kelter_dict.\n");
  for (const char* word : {"PROCEDURE ",
                           "FUNCTION ",
                           "PARAMETERS ",
                           "RETURN",
                           "DO ",
                           " WITH ",
                           "LOCAL ",
                           "STATIC ",
                           "PRIVATE ",
                           "PUBLIC ",
                           "DECLARE ",
                           "RELEASE ",
                           "STORE ",
                           " TO ",
                           "IF ",
                           "ELSEIF ",
                           "ELSE",
                           "ENDIF",
                           "DO WHILE ",
                           "ENDDO",
                           "EXIT",
                           "LOOP",
                           "FOR ",
                           " STEP ",
                           "NEXT",
                           "DO CASE",
                           "CASE ",
                           "OTHERWISE",
                           "ENDCASE",
                           "BEGIN SEQUENCE",
                           "RECOVER",
                           " USING ",
                           "END",
                           "BREAK",
                           "QUIT",
                           "CANCEL",
                           "SET EXACT ",
                           "SET DECIMALS TO ",
                           "SET FIXED ",
                           "SET DATE ",
                           "SET CENTURY ",
                           "SET EPOCH TO ",
                           "@ 1, 2 ",
                           " SAY ",
                           " GET ",
                           " PICTURE ",
                           " VALID ",
                           " WHEN ",
                           " RANGE ",
                           " COLOR ",
                           " PROMPT ",
                           " MESSAGE ",
                           " BOX ",
                           " DOUBLE",
                           " CLEAR",
                           "CLS",
                           "READ",
                           "CLEAR GETS",
                           "MENU TO ",
                           "SAVE SCREEN",
                           "RESTORE SCREEN",
                           " FROM ",
                           "KEYBOARD ",
                           "CLEAR TYPEAHEAD",
                           "WAIT ",
                           "EJECT",
                           "SET COLOR TO ",
                           "SET KEY ",
                           "SET PRINTER ",
                           "SET DEVICE TO PRINTER",
                           "SET CONSOLE ",
                           "SET CONFIRM ",
                           "SET WRAP ",
                           "SET MESSAGE TO ",
                           "SET DELIMITERS ",
                           "SET INTENSITY ",
                           "SET ESCAPE ",
                           " ON",
                           " OFF",
                           "GERMAN",
                           "ANSI",
                           "? ",
                           "?? ",
                           ".AND.",
                           ".OR.",
                           ".NOT.",
                           ".T.",
                           ".F.",
                           "NIL",
                           ":=",
                           "+=",
                           "-=",
                           "*=",
                           "/=",
                           "++",
                           "--",
                           "==",
                           "!=",
                           "<>",
                           "#",
                           "<=",
                           ">=",
                           "$",
                           "**",
                           "^",
                           "%",
                           "&",
                           "&(",
                           "@",
                           "{|",
                           "|",
                           "}",
                           "[",
                           "]",
                           "(",
                           ")",
                           ",",
                           ";\n",
                           "\n",
                           "&&",
                           "//",
                           "/*",
                           "*/",
                           "NOTE ",
                           "M->",
                           "\"",
                           "'"})
    kelter::fuzz::print_entry(word);
  for (const std::string& name : runtime.builtin_names()) kelter::fuzz::print_entry(name + "(");
  for (const std::string& name : session.host.names()) kelter::fuzz::print_entry(name + "(");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  kelter::fuzz::take_text_harness_flags(argc, argv, print_dictionary, trace);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  static kelter::library::Session* session = new kelter::library::Session;
  session->reset();
  kelter::library::Session::Scope bind(*session);
  kelter::language::Runtime runtime(*session);
  runtime.limits().host_files = false;
  runtime.limits().budget = kStepBudget;
  kelter::language::Diagnostics diags;
  const bool ok = runtime.load("fuzz.prg", source, {}, diags);
  if (trace)
    for (const auto& d : diags) std::fprintf(stderr, "%s\n", format_diagnostic(d).c_str());
  if (!ok) return 0;
  const std::vector<std::string> procs = runtime.file_procedures("fuzz.prg");
  if (procs.empty()) return 0;
  const std::string first = procs.front();
  try {
    runtime.call(first);
    if (trace) std::fprintf(stderr, "--- returned\n");
  } catch (const kelter::platform::ProgramEnd& e) {
    // QUIT, or DOS function 4Ch through an interrupt call: the program ended.
    if (trace) std::fprintf(stderr, "--- the program ended with %d\n", e.code);
  } catch (const std::exception& e) {
    // Runtime errors, the program's end and waits for keys no one types all
    // end the run; none is a finding.
    if (trace) std::fprintf(stderr, "--- %s\n", e.what());
  }
  return 0;
}
