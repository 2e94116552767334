// The application's program files built into the command: each compiles
// without an error, and the one that runs comes first.
#include "frontend/embedded_programs.hpp"

#include <gtest/gtest.h>

#include <string>

#include "language/runtime.hpp"

namespace kelter::frontend {
namespace {

TEST(EmbeddedPrograms, EveryFileCompilesAndKellerbuchRunsFirst) {
  library::Session s;
  library::Session::Scope bind(s);
  language::Runtime rt(s);
  ASSERT_FALSE(cellar_programs().empty());
  EXPECT_EQ(cellar_programs().front().name, "kellerbuch.prg");
  for (const EmbeddedProgram& p : cellar_programs()) {
    language::Diagnostics diags;
    EXPECT_TRUE(rt.load(p.name, p.text, language::CompileOptions{}, diags)) << p.name;
    for (const language::Diagnostic& d : diags) ADD_FAILURE() << language::format_diagnostic(d);
  }
  const auto procs = rt.file_procedures("kellerbuch.prg");
  ASSERT_FALSE(procs.empty());
  EXPECT_EQ(procs.front(), "KELLERBUCH");
}

}  // namespace
}  // namespace kelter::frontend
