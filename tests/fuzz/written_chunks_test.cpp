// The map of written memory chunks against a full comparison: every byte a
// step changes lies in a chunk marked written, whatever path wrote it, so the
// harness's check, which compares only those chunks, misses no write.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "fuzz/call_stream.hpp"
#include "fuzz/seeds.hpp"

namespace kelter::fuzz {
namespace {

using platform::Memory;

// Plays input step by step on a session at program start; after each step
// every chunk that is not marked must hold what it held before the step.
void expect_every_write_marked(const std::vector<uint8_t>& input, const std::string& name) {
  library::Session s;
  CallStream stream(s);
  stream.set_memory_check(false);
  stream.set_failure_handler([&](const std::string& m) { ADD_FAILURE() << name << ": " << m; });
  Memory& mem = s.machine.mem();
  std::vector<uint8_t> before(mem.data(), mem.data() + Memory::size());
  mem.clear_dirty();
  Reader r{input.data(), input.size()};
  for (int step = 1; stream.step(r); ++step) {
    for (uint32_t c = 0; c < Memory::kChunks; ++c) {
      const uint32_t at = c << Memory::kChunkShift;
      if (mem.dirty()[c] == 0 &&
          std::memcmp(mem.data() + at, before.data() + at, Memory::kChunkSize) != 0) {
        ADD_FAILURE() << name << ": step " << step << " changed chunk at " << std::hex << at
                      << " without marking it";
        return;
      }
    }
    std::memcpy(before.data(), mem.data(), Memory::size());
    mem.clear_dirty();
  }
}

// The seeds call every exported function and make every machine event.
TEST(WrittenChunks, SeedSessionsMarkEveryWrite) {
  for (const SeedInput& seed : seed_inputs()) expect_every_write_marked(seed.bytes, seed.name);
}

TEST(WrittenChunks, RandomSessionsMarkEveryWrite) {
  std::mt19937 rng(13);
  for (int i = 0; i < 150; ++i) {
    std::vector<uint8_t> input(400);
    for (uint8_t& b : input) b = static_cast<uint8_t>(rng());
    expect_every_write_marked(input, "random input " + std::to_string(i));
  }
}

// The check compares only marked chunks, yet finds a byte written outside
// the allowed areas through each way of writing memory, and passes it when
// an allowed area holds it.
TEST(WrittenChunks, CheckFindsWritesByEveryPath) {
  library::Session s;
  platform::Machine& m = s.machine;
  CallStream stream(s);
  std::string failure;
  stream.set_failure_handler([&](const std::string& msg) { failure = msg; });
  const uint8_t v = 0xA5;
  struct Case {
    const char* name;
    std::function<void()> write;  // writes v at 1234:0005 (linear 12345h)
  };
  const Case cases[] = {
      {"byte", [&] { m.mem().write8(0x1234, 0x0005, v); }},
      {"linear byte", [&] { m.mem().write_linear(0x12345, v); }},
      {"word", [&] { m.mem().write16(0x1234, 0x0004, 0xA500); }},
      {"program byte", [&] { m.cpu_write8(0x1234, 0x0005, v); }},
      {"block", [&] { m.cpu_write_block(0x1234, 0x0005, &v, 1); }},
      {"wrapping block",
       [&] {  // 1234:FFFF, then 1234:0000 on
         const uint8_t seven[7] = {0, 0, 0, 0, 0, 0, v};
         m.cpu_write_block(0x1234, 0xFFFF, seven, 7);
       }},
      {"stride fill", [&] { m.cpu_fill_stride(0x1234, 0x0001, v, 3, 2); }},
      {"word fill", [&] { m.cpu_fill16(0x1234, 0x0004, 0xA5A5, 1); }},
      {"span", [&] { m.cpu_span(0x1234, 0x0005, 1)[0] = v; }},
      {"writable", [&] { m.mem().writable(0x12345, 1)[0] = v; }},
      {"word block fill", [&] { m.mem().fill16(0x12344, 0xA5A5, 1); }},
  };
  for (const Case& c : cases) {
    for (const bool allowed : {false, true}) {
      m.mem().write8(0x1234, 0x0005, 0);
      m.mem().write8(0x1234, 0x0004, 0);
      m.mem().write8(0x1234, 0x0003, 0);
      m.mem().write8(0x1234, 0x0001, 0);
      stream.snapshot();
      failure.clear();
      c.write();
      stream.check_memory(c.name, allowed ? Ranges{{0x12341, 5}} : Ranges{});
      if (allowed)
        EXPECT_EQ(failure, "") << c.name;
      else
        EXPECT_NE(failure.find("wrote "), std::string::npos) << c.name << ": " << failure;
    }
  }
}

}  // namespace
}  // namespace kelter::fuzz
