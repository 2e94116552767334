// The fixture of the host's own tests: an emulated PC and the host runtime on
// it, without the library, and a short way to call a native function by name.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "host/host.hpp"
#include "platform/machine.hpp"
#include "values.hpp"

namespace kelter::testing {

// A machine and its host, reset and made current together.
struct MachineHost {
  platform::Machine machine;
  host::Host host{machine};

  void make_current() {
    machine.make_current();
    host.make_current();
  }
  void reset() {
    make_current();
    machine.reset();
    host.reset();
  }
  std::optional<Value> call(std::string_view name, std::vector<Value> args = {},
                            std::vector<bool> byref = {}) {
    make_current();
    return host.call(name, args, byref);
  }
};

class HostFixture : public ::testing::Test {
 protected:
  HostFixture() { s.make_current(); }

  Value call(std::string_view name, std::vector<Value> args = {}, std::vector<bool> byref = {}) {
    auto r = s.call(name, std::move(args), std::move(byref));
    EXPECT_TRUE(r.has_value()) << "unknown function " << name;
    return r ? *r : Value{};
  }
  // Fails the test on any fault the host or machine recorded.
  void TearDown() override {
    EXPECT_TRUE(s.host.faults().empty()) << s.host.faults().front();
    EXPECT_TRUE(s.machine.faults().empty()) << s.machine.faults().front();
    EXPECT_EQ(s.host.blocks(), 0u);
  }

  MachineHost s;
};

}  // namespace kelter::testing
