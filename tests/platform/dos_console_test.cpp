// DOS's console functions on a bare machine: reads with and without echo and
// Ctrl-C, extended keys in two parts, direct console I/O, '$' strings kept
// within their segment, buffered line input with its editing, input status,
// the flush, and printer output through int 17h.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos.hpp"
#include "platform/layout.hpp"
#include "platform/machine.hpp"

namespace kelter::platform {
namespace {

// Drives int 21h one call at a time: keys are put in the BIOS buffer first, then the outcome is
// read back from the registers, the text screen, the printer or memory. Calls within a test share
// the fixture's machine, so the loops over cases reset it before each one. This segment holds the
// strings and line buffers the calls are given.
constexpr uint16_t kBuf = 0x5000;

class DosConsole : public ::testing::Test {
 protected:
  // DS is set to kBuf in each call, so DX serves as an offset there for 09h and 0Ah. A ProgramEnd
  // thrown by the call passes through to the test.
  Regs dos(uint16_t ax, uint16_t dx = 0) {
    Regs r;
    r.ax = ax;
    r.dx = dx;
    r.ds = kBuf;
    m.interrupt(kIntDos, r);
    return r;
  }
  // The scan code is 10h for each character, as the tests compare only the characters. The result
  // of the push is dropped, so keep strings within the buffer's 15 keys.
  void type(const std::string& keys) {
    for (char c : keys) m.keyboard_push(0x10, static_cast<uint8_t>(c));
  }
  // Takes the character bytes and skips the attributes, 160 bytes to a row. On a blank row
  // find_last_not_of gives npos, and adding 1 wraps to 0, so the result is empty.
  std::string screen_line(int row) {
    std::string s;
    for (int col = 0; col < 80; ++col)
      s += static_cast<char>(
          m.mem().read8(kColourTextSeg, static_cast<uint16_t>(160 * row + 2 * col)));
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  bool buffer_empty() {
    return m.mem().read16(kBiosDataSeg, kBdaKbdHead) == m.mem().read16(kBiosDataSeg, kBdaKbdTail);
  }
  uint8_t cursor_col() { return lo(m.mem().read16(kBiosDataSeg, kBdaCursorPos)); }

  Machine m;
};

TEST_F(DosConsole, ReadsEchoOnlyWith01AndSplitExtendedKeys) {
  struct Case {
    uint8_t fn;
    bool echo;
  };
  for (const Case c : {Case{0x01, true}, Case{0x07, false}, Case{0x08, false}}) {
    SCOPED_TRACE(int{c.fn});
    m.reset();
    type("a");
    m.keyboard_push(0x3B, 0x00);  // F1
    type("b");
    std::vector<uint8_t> got;
    // Three keys need four reads: F1 gives 00h first, then its scan code 3Bh on the next call.
    for (int i = 0; i < 4; ++i) got.push_back(dos(word(c.fn, 0)).al());
    EXPECT_EQ(got, (std::vector<uint8_t>{'a', 0x00, 0x3B, 'b'}));
    EXPECT_EQ(screen_line(0).substr(0, 1), c.echo ? "a" : "");
    EXPECT_TRUE(buffer_empty());
  }
}

TEST_F(DosConsole, CtrlCEndsTheProgramWhereDosChecksForIt) {
  struct Case {
    uint8_t fn;
    bool ends;
  };
  for (const Case c : {Case{0x01, true}, Case{0x02, true}, Case{0x08, true}, Case{0x0A, true},
                       Case{0x0B, true}, Case{0x07, false}, Case{0x06, false}}) {
    SCOPED_TRACE(int{c.fn});
    m.reset();
    m.mem().write8(kBuf, 0, 10);  // room for 0Ah's line
    type("\x03\r");
    const uint16_t sp = m.cpu().sp;
    bool ended = false;
    try {
      // FFh asks 06h for input, 0 is the offset of 0Ah's line buffer, and 'x' is what 02h would
      // write. The screen must show ^C alone, so 02h has to check before it writes.
      dos(word(c.fn, 0), c.fn == 0x06 ? 0x00FF : c.fn == 0x0A ? 0 : 'x');
    } catch (const ProgramEnd& e) {
      ended = true;
      EXPECT_TRUE(e.ctrl_c);
      EXPECT_EQ(screen_line(0), "^C");
      Regs r = dos(0x4D00);
      EXPECT_EQ(r.ax, 0x0100);  // ended by Ctrl-C
    }
    EXPECT_EQ(ended, c.ends);
    EXPECT_EQ(m.cpu().sp, sp);  // the machine unwound as from a return
    EXPECT_EQ(m.cpu().depth, 0);
  }
}

TEST_F(DosConsole, AHandlerThatReturnsLetsTheReadGoOn) {
  int calls = 0;
  m.set_vector(kIntCtrlBreak, m.add_native(0x0600, "test:ctrl-c", [&](Regs&) { ++calls; }));
  type("\x03z");
  // The 03h itself is not returned: once the handler is back, the read goes on to the next key.
  EXPECT_EQ(dos(0x0800).al(), 'z');
  EXPECT_EQ(calls, 1);
  // 4Ch puts DOS's own handler back.
  EXPECT_THROW(dos(0x4C07), ProgramEnd);
  EXPECT_EQ(m.vector(kIntCtrlBreak), m.dos().own_ctrl_c_handler);
  // 4Dh gives the kind of ending in AH, 0 here and 1 after Ctrl-C, and the exit code in AL.
  EXPECT_EQ(dos(0x4D00).ax, 0x0007);
}

TEST_F(DosConsole, DirectConsoleAndInputStatus) {
  // AL goes in as FFh, so the 0 checked below must come from the call.
  Regs r = dos(0x06FF, 0x00FF);
  EXPECT_TRUE(r.zf());
  EXPECT_EQ(r.al(), 0);
  EXPECT_EQ(dos(0x0B00).al(), 0x00);
  m.keyboard_push(0x48, 0x00);  // Up
  EXPECT_EQ(dos(0x0B00).al(), 0xFF);
  r = dos(0x0600, 0x00FF);
  EXPECT_FALSE(r.zf());
  EXPECT_EQ(r.al(), 0x00);
  EXPECT_EQ(dos(0x0B00).al(), 0xFF);  // the scan code is still to come
  r = dos(0x0600, 0x00FF);
  EXPECT_FALSE(r.zf());
  EXPECT_EQ(r.al(), 0x48);
  EXPECT_EQ(dos(0x0600, 'Q').al(), 'Q');
  EXPECT_EQ(screen_line(0), "Q");
}

TEST_F(DosConsole, WritesCharactersAndStringsWithTabs) {
  dos(0x0200, 'a');
  dos(0x0200, '\t');
  EXPECT_EQ(cursor_col(), 8);
  const std::string s = "b\tc$rest";
  for (size_t i = 0; i < s.size(); ++i)
    m.mem().write8(kBuf, static_cast<uint16_t>(0x10 + i), static_cast<uint8_t>(s[i]));
  EXPECT_EQ(dos(0x0900, 0x10).al(), '$');
  // Tab stops are 8 columns apart: b lands in column 8, and the tab after it leads to 16.
  EXPECT_EQ(screen_line(0), "a       b       c");
}

TEST_F(DosConsole, AStringWithoutDollarInItsSegmentIsNotWritten) {
  // The counter is 32 bits wide because a 16-bit one would wrap from FFFFh to 0 and never end the
  // loop. The '$' below sits at linear 60000h, right after 5FFFFh, where a scan leaving the
  // segment would find it.
  for (uint32_t off = 0xFF00; off <= 0xFFFF; ++off)
    m.mem().write8(kBuf, static_cast<uint16_t>(off), 'x');
  m.mem().write8(kBuf + 0x1000, 0, '$');  // the next segment's first byte
  EXPECT_EQ(dos(0x0900, 0xFF00).al(), '$');
  EXPECT_EQ(screen_line(0), "");
}

// The size counts the CR, so 3 leaves room for two characters. The shown text is row 0 only, hence
// no "cd" after the backslash in the escape case.
struct LineCase {
  const char* name;
  uint8_t size;
  std::string keys;
  std::string line;  // what the buffer holds, without the CR
  std::string shown;
};

TEST_F(DosConsole, BufferedInputEditsAndStopsAtItsSize) {
  const LineCase cases[] = {
      {"plain", 10, "abc\r", "abc", "abc"},
      {"backspace", 10, "ab\bc\r", "ac", "ac"},
      {"backspace at the start", 10, "\b\bx\r", "x", "x"},
      {"full: the bell, nothing more", 3, "abcd\r", "ab", "ab"},
      {"escape starts again", 10,
       "ab\x1B"
       "cd\r",
       "cd", "ab\\"},
      {"control shown as ^X", 10, "\x01q\r", "\x01q", "^Aq"},
      {"a single byte holds the CR only", 1, "ab\r", "", ""},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    m.reset();
    m.mem().write8(kBuf, 0x100, c.size);
    // The text starts at 102h, after the size and count bytes. With size 3 it may fill 102h to
    // 104h, and the canary is at 105h.
    m.mem().write8(kBuf, static_cast<uint16_t>(0x102 + c.size), 0xEE);  // canary
    type(c.keys);
    dos(0x0A00, 0x100);
    const uint8_t n = m.mem().read8(kBuf, 0x101);
    std::string got;
    for (uint8_t i = 0; i < n; ++i) got += static_cast<char>(m.mem().read8(kBuf, 0x102 + i));
    EXPECT_EQ(got, c.line);
    EXPECT_EQ(m.mem().read8(kBuf, static_cast<uint16_t>(0x102 + n)), 0x0D);
    EXPECT_EQ(m.mem().read8(kBuf, static_cast<uint16_t>(0x102 + c.size)), 0xEE);
    EXPECT_EQ(screen_line(0), c.shown);
    // Characters refused by a full line are still taken from the buffer, up to and including the
    // CR.
    EXPECT_TRUE(buffer_empty());
  }
}

TEST_F(DosConsole, BufferedInputOfSizeZeroReadsNothing) {
  m.mem().write8(kBuf, 0, 0);
  type("a\r");
  dos(0x0A00, 0);
  // Size 0 has no room even for the CR, unlike size 1, which reads up to it.
  EXPECT_FALSE(buffer_empty());
}

TEST_F(DosConsole, FlushThenRead) {
  type("old keys");
  // AL names the function to run after the flush and DL is its argument, so FFh asks 06h for
  // input.
  Regs r = dos(0x0C06, 0x00FF);  // flush, then direct input: nothing left
  EXPECT_TRUE(r.zf());
  EXPECT_TRUE(buffer_empty());
  type("xy");
  r = dos(0x0C02);  // not an input function: only the flush
  EXPECT_EQ(r.al(), 0);
  EXPECT_TRUE(buffer_empty());
}

TEST_F(DosConsole, PrinterAndAuxiliaryDevice) {
  dos(0x0500, 'P');
  dos(0x0500, 0x0C);
  // The form feed arrives as one byte, not as a ^ pair like the control character in line input.
  EXPECT_EQ(m.dev().printers[0].received, "P\x0C");
  EXPECT_EQ(dos(0x03FF).al(), 0);  // no serial device: nothing comes, no wait
  dos(0x0400, 'x');
  EXPECT_EQ(screen_line(0), "");
}

}  // namespace
}  // namespace kelter::platform
