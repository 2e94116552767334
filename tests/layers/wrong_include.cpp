// A file of the library layer that includes a header of the script layer
// above it. Against the library's include tree it must not compile; against
// the script layer's it does, so the failure is the layer's and no other.
#include "script/interpreter.hpp"

int main() {
  return 0;
}
