// A program that embeds kelter: it sets up the emulated PC, calls library
// functions by name, draws on the screen, types a key and runs a call script.
#include <iostream>

#include "kelter/kelter.hpp"

int main() {
  kelter::Session pc;
  if (!pc.set_dos_version(5, 0)) return 1;

  // A call by name, in any case; a failure says why.
  const kelter::Result dos = pc.call("osvers");
  const kelter::Result memory = pc.call("SYSMEM");
  if (!dos || !memory) return 1;
  std::cout << "DOS " << dos.value().as_text() << ", " << memory.value().as_number() << " KB\n";
  const kelter::Result missing = pc.call("NOSUCH");
  std::cout << "error: " << missing.error().message << "\n";

  // The library draws on the text screen; the program reads the cells back.
  pc.call("PRNT", {2, 10, "Weinkeller", 0x1E});
  const kelter::Cell first = pc.cell(2, 10);
  std::cout << "row 2: " << pc.row_text(2).substr(10, 10) << " (attribute " << int{first.attr}
            << ")\n";

  // A key typed into the keyboard buffer, read by the host's INKEY().
  pc.key("F1");
  std::cout << "key: " << pc.call("INKEY").value().as_number() << "\n";

  // A call script on the same machine.
  const kelter::ScriptRun run = pc.run_script("n := LEN(\"kelter\")\nn\n:dos 6.22\nOSVERS()\n");
  std::cout << "script " << run.status << ":\n" << run.output;
  std::cout << "version " << kelter::version_string << "\n";
  return 0;
}
