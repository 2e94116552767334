// The fault list: each kind once with its repeats, a bounded number of kinds.
#include "platform/fault_log.hpp"

#include <gtest/gtest.h>

namespace kelter::platform {
namespace {

// Adds messages to a fresh log and reads its counters back: a text already listed raises that
// entry's repeat count, while a new text past kMaxKinds raises only the unlisted count.
TEST(FaultLog, RepeatsAreCountedNotStored) {
  FaultLog log;
  EXPECT_TRUE(log.empty());
  for (int i = 0; i < 100000; ++i) {
    log.add("nested too deeply at A");
    log.add("nested too deeply at B");
  }
  log.add("nested too deeply at A");
  ASSERT_EQ(log.messages().size(), 2u);
  EXPECT_EQ(log.messages()[0], "nested too deeply at A");
  // The add that creates an entry is no repeat: A is added 100001 times, B 100000.
  EXPECT_EQ(log.repeats(0), 100000u);
  EXPECT_EQ(log.repeats(1), 99999u);
  log.clear();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(log.unlisted(), 0u);
}

TEST(FaultLog, KindsPastTheLimitAreOnlyCounted) {
  FaultLog log;
  for (size_t i = 0; i < FaultLog::kMaxKinds + 500; ++i) log.add("fault " + std::to_string(i));
  // Already listed, so a full list still counts it as a repeat and unlisted stays at 500.
  log.add("fault 0");
  EXPECT_EQ(log.messages().size(), FaultLog::kMaxKinds);
  EXPECT_EQ(log.unlisted(), 500u);
  EXPECT_EQ(log.repeats(0), 1u);
}

}  // namespace
}  // namespace kelter::platform
