// The fixture the tests from the library up start from: a fresh session
// (machine, host and library at program start) and short ways to call
// functions by name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/session.hpp"
#include "values.hpp"

namespace kelter::testing {

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() { s.make_current(); }

  Value call(std::string_view name, std::vector<Value> args = {}, std::vector<bool> byref = {}) {
    auto r = s.call(name, std::move(args), std::move(byref));
    EXPECT_TRUE(r.has_value()) << "unknown function " << name;
    return r ? *r : Value{};
  }
  platform::Memory& mem() { return s.machine.mem(); }
  // Fails the test on any fault the host or machine recorded.
  void TearDown() override {
    EXPECT_TRUE(s.host.faults().empty()) << s.host.faults().front();
    EXPECT_TRUE(s.machine.faults().empty()) << s.machine.faults().front();
    EXPECT_EQ(s.host.blocks(), 0u);
  }

  library::Session s;
};

}  // namespace kelter::testing
