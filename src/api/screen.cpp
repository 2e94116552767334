// The screen, the cursor, the video mode and memory of a public session.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "api/session_impl.hpp"
#include "platform/devices.hpp"
#include "platform/layout.hpp"

namespace kelter {

using namespace platform;

namespace {

constexpr int kMaxRows = 50;
constexpr int kMaxCols = 80;

int screen_rows(const Memory& mem) {
  return std::clamp<int>(mem.read8(kBiosDataSeg, kBdaRows) + 1, 1, kMaxRows);
}

int screen_cols(const Memory& mem) {
  return std::clamp<int>(mem.read16(kBiosDataSeg, kBdaColumns), 1, kMaxCols);
}

// The offset of a cell of the active page in its text memory, which wraps
// at its end as the CRT controller's address does.
uint16_t cell_offset(const Machine& m, int row, int col) {
  const Memory& mem = m.mem();
  const int rows = screen_rows(mem), cols = screen_cols(mem);
  if (row < 0 || row >= rows || col < 0 || col >= cols)
    throw std::invalid_argument("kelter::Session: cell " + std::to_string(row) + "," +
                                std::to_string(col) + " is off the " + std::to_string(rows) +
                                " x " + std::to_string(cols) + " screen");
  const uint32_t at =
      mem.read16(kBiosDataSeg, kBdaPageStart) + static_cast<uint32_t>((row * cols + col) * 2);
  return static_cast<uint16_t>(at % kTextMemorySize);
}

}  // namespace

int Session::rows() const {
  return screen_rows(impl().s.machine.mem());
}

int Session::columns() const {
  return screen_cols(impl().s.machine.mem());
}

Cell Session::cell(int row, int col) const {
  const Machine& m = impl().s.machine;
  const uint16_t off = cell_offset(m, row, col);
  const uint16_t seg = script::text_segment(m);
  return Cell{m.mem().read8(seg, off), m.mem().read8(seg, static_cast<uint16_t>(off + 1))};
}

void Session::set_cell(int row, int col, Cell c) {
  Machine& m = impl().s.machine;
  const uint16_t off = cell_offset(m, row, col);
  const uint16_t seg = script::text_segment(m);
  m.mem().write8(seg, off, c.ch);
  m.mem().write8(seg, static_cast<uint16_t>(off + 1), c.attr);
}

std::string Session::row_text(int row) const {
  std::string out;
  for (int c = 0; c < columns(); ++c) out += static_cast<char>(cell(row, c).ch);
  return out;
}

// The cursor of the active page, read and set through the BIOS (int 10h
// functions 03h and 02h), which also moves the CRT controller's cursor.
Cursor Session::cursor() const {
  Impl& i = impl();
  const auto scope = i.bound();
  Machine& m = i.s.machine;
  Regs r;
  r.set_ah(0x03);
  r.set_bh(m.mem().read8(kBiosDataSeg, kBdaActivePage));
  m.interrupt(0x10, r);
  return Cursor{r.dh(), r.dl()};
}

void Session::set_cursor(Cursor c) {
  Impl& i = impl();
  const auto scope = i.bound();
  Machine& m = i.s.machine;
  if (c.row < 0 || c.row >= rows() || c.col < 0 || c.col >= columns())
    throw std::invalid_argument("kelter::Session: cursor position off the screen");
  Regs r;
  r.set_ah(0x02);
  r.set_bh(m.mem().read8(kBiosDataSeg, kBdaActivePage));
  r.set_dh(static_cast<uint8_t>(c.row));
  r.set_dl(static_cast<uint8_t>(c.col));
  m.interrupt(0x10, r);
}

int Session::video_mode() const {
  return impl().s.machine.mem().read8(kBiosDataSeg, kBdaVideoMode);
}

Result Session::set_video_mode(int mode) {
  return impl().directive("mode", {std::to_string(mode)});
}

uint8_t Session::peek(uint16_t seg, uint16_t off) const {
  return impl().s.machine.mem().read8(seg, off);
}

void Session::poke(uint16_t seg, uint16_t off, uint8_t v) {
  impl().s.machine.mem().write8(seg, off, v);
}

std::vector<uint8_t> Session::read(uint16_t seg, uint16_t off, size_t n) const {
  const Memory& mem = impl().s.machine.mem();
  // One read of the whole memory at most: the addresses wrap after it.
  if (n > kMemorySize) throw std::invalid_argument("kelter::Session: read of more than 1 MiB");
  std::vector<uint8_t> out(n);
  const uint32_t at = linear(seg, off);
  for (size_t k = 0; k < n; ++k) out[k] = mem.read_linear(at + static_cast<uint32_t>(k));
  return out;
}

void Session::write(uint16_t seg, uint16_t off, const std::vector<uint8_t>& bytes) {
  Memory& mem = impl().s.machine.mem();
  const uint32_t at = linear(seg, off);
  for (size_t k = 0; k < bytes.size(); ++k)
    mem.write_linear(at + static_cast<uint32_t>(k), bytes[k]);
}

}  // namespace kelter
