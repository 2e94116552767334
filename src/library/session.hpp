// A session: one emulated PC, the host runtime on it and the library's
// module state, created and reset together. Any number of sessions may live
// in one process, each used by one thread at a time; every call and every
// event on a session's machine works on that session alone.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "host/host.hpp"
#include "library/state.hpp"
#include "platform/machine.hpp"

namespace kelter::library {

class Session final : private platform::MachineOwner {
 public:
  // Makes a session's machine, host and library state current on this
  // thread for the scope's lifetime, then puts back the three that were
  // current before. Scopes nest.
  class Scope {
   public:
    explicit Scope(Session& s) : machine_(&s.machine), host_(s.host), lib_(&s.lib) {}

   private:
    platform::Machine::Current::Scope machine_;
    host::Host::Scope host_;
    LibraryState::Current::Scope lib_;
  };

  // A new session becomes current when none is; otherwise what was current
  // stays so.
  Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  // No thread is left with the session's parts current. A session must not
  // end while another thread is working on it.
  ~Session();

  // Machine, host and library back to their state at program start.
  void reset();
  // Makes this session the current one on this thread until another is made
  // current or this one ends: for code that calls library functions
  // directly. Calls and events need no such step.
  void make_current() {
    machine.make_current();
    host.make_current();
    lib.make_current();
  }
  bool is_current() const;

  // Calls an exported function by name, as application bytecode does. The
  // host makes itself current for the call, and its machine this session.
  std::optional<host::Value> call(std::string_view name, std::vector<host::Value> args = {},
                                  std::vector<bool> byref = {}) {
    return host.call(name, args, byref);
  }

  platform::Machine machine;
  host::Host host{machine};
  LibraryState lib;

 private:
  bool owner_current() const override { return is_current(); }
  void run_as_current(platform::MachineEvent& event) override;
  void install_library();
};

}  // namespace kelter::library
