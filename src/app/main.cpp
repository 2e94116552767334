// The kelter command: front-ends over the emulated PC and the library.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>

#include "library/session.hpp"
#include "script/interpreter.hpp"

namespace {

int run_script(const std::string& file) {
  kelter::library::Session session;
  kelter::script::Interpreter interp(session, std::cout, std::cerr);
  if (file.empty() || file == "-") return interp.run(std::cin);
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "kelter: cannot open " << file << "\n";
    return 1;
  }
  return interp.run(in);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"kelter: the wine-cellar application's native library on an emulated PC"};
  app.require_subcommand(1);
  std::string script;
  auto* run =
      app.add_subcommand("run", "run a call script (FILE, or - / nothing for standard input)");
  run->add_option("file", script, "the call script");
  CLI11_PARSE(app, argc, argv);
  if (run->parsed()) return run_script(script);
  return 1;
}
