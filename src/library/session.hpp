// A session: one emulated PC, the host runtime on it and the library's
// module state, created and reset together.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "host/host.hpp"
#include "library/state.hpp"
#include "platform/machine.hpp"

namespace kelter::library {

class Session {
 public:
  Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Machine, host and library back to their state at program start.
  void reset();
  // Makes this session the one that native code and interrupts work on.
  void make_current() {
    machine.make_current();
    host.make_current();
    lib.make_current();
  }

  // Calls an exported function by name, as application bytecode does.
  std::optional<host::Value> call(std::string_view name, std::vector<host::Value> args = {},
                                  std::vector<bool> byref = {}) {
    make_current();
    return host.call(name, args, byref);
  }

  platform::Machine machine;
  host::Host host{machine};
  LibraryState lib;

 private:
  void install_library();
};

}  // namespace kelter::library
