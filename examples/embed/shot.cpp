// A program that embeds kelter with its front-end part: it draws on the
// emulated screen and prints the screen's first row as text.
#include <iostream>

#include "kelter/frontend.hpp"
#include "kelter/kelter.hpp"

int main() {
  kelter::Session pc;
  // The screen holds code page 437: 84h is the a with umlaut.
  if (!pc.call("PRNT", {0, 0, "Sp\x84tlese", 0x1E})) return 1;
  const std::string screen = kelter::screen_text(pc);  // UTF-8
  const std::string first = screen.substr(0, screen.find('\n'));
  std::cout << first.substr(0, first.find_last_not_of(' ') + 1) << "\n";
  return 0;
}
