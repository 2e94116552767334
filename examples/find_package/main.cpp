// Calls two library functions by name on a fresh emulated PC and prints
// their results.
#include <iostream>

#include "library/session.hpp"

int main() {
  kelter::library::Session s;
  const auto dos = s.call("OSVERS");
  const auto memory = s.call("SYSMEM");
  std::cout << "DOS " << dos->str() << ", " << memory->num << " KB\n";
  return 0;
}
