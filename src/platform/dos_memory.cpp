// DOS's memory blocks in conventional memory (int 21h 48h-4Ah): the chain of
// 16-byte arena headers from the program's environment up to the top of
// memory, and the end of the program (4Ch, 4Dh, and Ctrl-C's interrupt 23h).
//
// An arena header sits in the paragraph before its block: byte 0 'M' (another
// header follows) or 'Z' (the last), word 1 the owner's PSP (0 free), word 3
// the block's size in paragraphs. The chain starts with the environment's
// header at kEnvSeg - 1, then the program's block from its PSP up to the end
// of its stack, then the free memory up to the top that 0040:0013 gives.
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/dos.hpp"
#include "platform/dos_files.hpp"
#include "platform/machine.hpp"

namespace kelter::platform {

namespace {

constexpr uint8_t kMore = 'M', kLast = 'Z';
constexpr uint16_t kMcbOwner = 1, kMcbSize = 3;
constexpr uint16_t kErrorArenaTrashed = 0x0007, kErrorNoMemory = 0x0008;
constexpr uint16_t kErrorBadBlock = 0x0009;

struct Mcb {
  uint16_t seg = 0;  // of the header; the block starts one paragraph on
  uint8_t sig = 0;
  uint16_t owner = 0;
  uint16_t size = 0;
  uint32_t next() const { return uint32_t{seg} + 1 + size; }
};

Mcb read_mcb(const Memory& mem, uint16_t seg) {
  return Mcb{seg, mem.read8(seg, 0), mem.read16(seg, kMcbOwner), mem.read16(seg, kMcbSize)};
}

void write_mcb(Memory& mem, uint16_t seg, uint8_t sig, uint16_t owner, uint16_t size) {
  mem.write8(seg, 0, sig);
  mem.write16(seg, kMcbOwner, owner);
  mem.write16(seg, kMcbSize, size);
  for (uint16_t i = 5; i < 16; ++i) mem.write8(seg, i, 0);
}

uint16_t top_of_memory(const Memory& mem) {
  const uint32_t top = uint32_t{mem.read16(kBiosDataSeg, kBdaMemorySize)} * 64;
  return static_cast<uint16_t>(std::min<uint32_t>(top, 0xA000));
}

// The headers of the chain in order; nullopt when a header is not 'M' or 'Z'
// or a block runs past the top of memory (the chain is damaged). Each step
// moves at least one paragraph on, so the walk ends.
std::optional<std::vector<Mcb>> walk(const Memory& mem) {
  std::vector<Mcb> chain;
  uint32_t seg = kArenaStart;
  for (;;) {
    if (seg > 0xFFFF) return std::nullopt;
    const Mcb b = read_mcb(mem, static_cast<uint16_t>(seg));
    if (b.sig != kMore && b.sig != kLast) return std::nullopt;
    chain.push_back(b);
    if (b.sig == kLast) return chain;
    seg = b.next();
  }
}

// Joins each free block with the free blocks that follow it, as DOS does
// when it looks for room; the chain read anew after.
std::vector<Mcb> coalesce(Memory& mem, std::vector<Mcb> chain) {
  std::vector<Mcb> out;
  for (const Mcb& b : chain) {
    if (!out.empty() && out.back().owner == 0 && b.owner == 0 &&
        uint32_t{out.back().size} + 1 + b.size <= 0xFFFF) {
      Mcb& prev = out.back();
      prev.size = static_cast<uint16_t>(prev.size + 1 + b.size);
      prev.sig = b.sig;
      write_mcb(mem, prev.seg, prev.sig, 0, prev.size);
      continue;
    }
    out.push_back(b);
  }
  return out;
}

// Cuts block b to size paragraphs; the rest becomes a free block of its own
// (the chain's last when b was).
void split(Memory& mem, const Mcb& b, uint16_t size, uint16_t owner) {
  if (b.size > size) {
    const auto rest = static_cast<uint16_t>(b.seg + 1 + size);
    write_mcb(mem, rest, b.sig, 0, static_cast<uint16_t>(b.size - size - 1));
    write_mcb(mem, b.seg, kMore, owner, size);
  } else {
    write_mcb(mem, b.seg, b.sig, owner, b.size);
  }
}

void fail(Regs& r, uint16_t error) {
  r.ax = error;
  r.set_cf(true);
}

// 48h: BX paragraphs, the first free block that holds them.
void allocate(Machine& m, Regs& r) {
  auto chain = walk(m.mem());
  if (!chain) return fail(r, kErrorArenaTrashed);
  uint16_t largest = 0;
  for (const Mcb& b : coalesce(m.mem(), *chain)) {
    if (b.owner != 0) continue;
    if (b.size >= r.bx) {
      split(m.mem(), b, r.bx, m.dos().psp);
      r.ax = static_cast<uint16_t>(b.seg + 1);
      r.set_cf(false);
      return;
    }
    largest = std::max(largest, b.size);
  }
  r.bx = largest;
  fail(r, kErrorNoMemory);
}

// The index in the chain of the block that starts at segment block.
std::optional<size_t> find_block(const std::vector<Mcb>& chain, uint16_t block) {
  for (size_t i = 0; i < chain.size(); ++i)
    if (uint32_t{chain[i].seg} + 1 == block) return i;
  return std::nullopt;
}

// 49h: the block at ES back to the free memory. Only a block of the chain
// is taken: a segment that merely looks like one is refused.
void free_block(Machine& m, Regs& r) {
  auto chain = walk(m.mem());
  if (!chain) return fail(r, kErrorArenaTrashed);
  const auto i = find_block(*chain, r.es);
  if (!i || (*chain)[*i].owner == 0) return fail(r, kErrorBadBlock);
  m.mem().write16((*chain)[*i].seg, kMcbOwner, 0);
  r.set_cf(false);
}

// 4Ah: the block at ES to BX paragraphs, growing into the free blocks after
// it. On failure BX is the most it can have.
void resize_block(Machine& m, Regs& r) {
  auto walked = walk(m.mem());
  if (!walked) return fail(r, kErrorArenaTrashed);
  auto i = find_block(*walked, r.es);
  if (!i || (*walked)[*i].owner == 0) return fail(r, kErrorBadBlock);
  Mcb b = (*walked)[*i];
  // The free blocks right after it, joined, count as room.
  std::vector<Mcb> chain = coalesce(m.mem(), *walked);
  i = find_block(chain, r.es);
  uint32_t room = b.size;
  uint8_t sig = b.sig;
  if (*i + 1 < chain.size() && chain[*i + 1].owner == 0) {
    room += 1u + chain[*i + 1].size;
    sig = chain[*i + 1].sig;
  }
  if (r.bx > room) {
    r.bx = static_cast<uint16_t>(std::min<uint32_t>(room, 0xFFFF));
    return fail(r, kErrorNoMemory);
  }
  const Mcb whole{b.seg, sig, b.owner, static_cast<uint16_t>(room)};
  split(m.mem(), whole, r.bx, b.owner);
  // A shrunk block's rest joins a free block after it.
  if (auto again = walk(m.mem())) coalesce(m.mem(), *again);
  r.set_cf(false);
}

}  // namespace

void dos_build_arena(Machine& m) {
  Memory& mem = m.mem();
  const uint16_t top = top_of_memory(mem);
  const uint16_t program = kPspSeg - 1;
  write_mcb(mem, kArenaStart, kMore, kPspSeg, static_cast<uint16_t>(program - kEnvSeg));
  // Memory below the end of the program's stack belongs to the program
  // whatever 0040:0013 says; above it lies the free block.
  if (top > kProgramEnd + 1) {
    write_mcb(mem, program, kMore, kPspSeg, static_cast<uint16_t>(kProgramEnd - kPspSeg));
    write_mcb(mem, kProgramEnd, kLast, 0, static_cast<uint16_t>(top - kProgramEnd - 1));
  } else {
    write_mcb(mem, program, kLast, kPspSeg, static_cast<uint16_t>(kProgramEnd - kPspSeg));
  }
}

void dos_memory(Machine& m, Regs& r) {
  switch (r.ah()) {
    case 0x48:  // allocate BX paragraphs: AX the block's segment
      allocate(m, r);
      break;
    case 0x49:  // free the block at ES
      free_block(m, r);
      break;
    case 0x4A:  // resize the block at ES to BX paragraphs
      resize_block(m, r);
      break;
    default:
      break;
  }
}

void dos_end_program(Machine& m, uint8_t code, bool ctrl_c) {
  DosState& d = m.dos();
  // DOS closes the program's files, gives back the blocks it allocated and puts its own
  // Ctrl-C and critical-error handlers back on their vectors; the program's
  // own block and its environment stay, as the program stays loaded here.
  if (auto chain = walk(m.mem()))
    for (const Mcb& b : *chain)
      if (b.owner == d.psp && b.seg != kArenaStart && b.seg != kPspSeg - 1)
        m.mem().write16(b.seg, kMcbOwner, 0);
  dos_close_all_handles(m);
  m.set_vector(kIntCtrlBreak, d.own_ctrl_c_handler);
  m.set_vector(kIntCriticalError, d.own_critical_handler);
  d.return_code = word(ctrl_c ? 0x01 : 0x00, code);
  throw ProgramEnd{code, ctrl_c};
}

}  // namespace kelter::platform
