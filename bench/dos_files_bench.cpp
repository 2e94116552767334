// Reading a 1 MiB host file through DOS function 3Fh in 4 KiB blocks, from a
// mounted folder into emulated memory, against reading the same file with
// the host's own read() in 4 KiB blocks, in the same iteration.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos.hpp"
#include "platform/layout.hpp"
#include "platform/machine.hpp"
#include "ratio.hpp"

namespace {

namespace fs = std::filesystem;
using kelter::bench::time_against;
using namespace kelter::platform;

constexpr uint32_t kFileBytes = 1u << 20;
constexpr uint16_t kBlock = 4096;
constexpr uint16_t kSeg = 0x5000;

Regs dos(Machine& m, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  r.ds = kSeg;
  m.interrupt(kIntDos, r);
  return r;
}

void BM_DosReadAgainstHostRead(benchmark::State& state) {
  char name[] = "/tmp/kelter-bench-XXXXXX";
  const fs::path dir = ::mkdtemp(name);
  std::ofstream(dir / "DATA.BIN", std::ios::binary) << std::string(kFileBytes, 'w');
  Machine m;
  m.dos().drives[kDriveC].mount = fs::canonical(dir).string();
  const std::string path = "C:\\DATA.BIN";
  for (size_t i = 0; i <= path.size(); ++i)
    m.mem().write8(kSeg, static_cast<uint16_t>(i),
                   i < path.size() ? static_cast<uint8_t>(path[i]) : 0);
  const uint16_t h = dos(m, 0x3D00, 0, 0, 0).ax;
  const int fd = ::open((dir / "DATA.BIN").c_str(), O_RDONLY);
  std::vector<char> buffer(kBlock);
  time_against(
      state,
      [&] {
        dos(m, 0x4200, h, 0, 0);
        uint32_t total = 0;
        for (Regs r; (r = dos(m, 0x3F00, h, kBlock, 0x1000)).ax != 0 && !r.cf();) total += r.ax;
        return total == kFileBytes;
      },
      [&] {
        ::lseek(fd, 0, SEEK_SET);
        uint32_t total = 0;
        for (ssize_t k; (k = ::read(fd, buffer.data(), kBlock)) > 0;)
          total += static_cast<uint32_t>(k);
        benchmark::DoNotOptimize(total);
      });
  ::close(fd);
  m.dos().reset();
  fs::remove_all(dir);
}
BENCHMARK(BM_DosReadAgainstHostRead)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
