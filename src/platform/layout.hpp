// Fixed places of the emulated PC: BIOS data area fields, segments of video
// memory, ROM and the program, and interrupt numbers. Named once, used everywhere.
#pragma once

#include <cstdint>

namespace kelter::platform {

// Segments.
constexpr uint16_t kIvtSeg = 0x0000;          // interrupt vector table, 256 far pointers
constexpr uint16_t kBiosDataSeg = 0x0040;     // BIOS data area
constexpr uint16_t kDosSeg = 0x0070;          // emulated DOS kernel data and entry points
constexpr uint16_t kDriverSeg = 0x0300;       // resident drivers (the mouse driver)
constexpr uint16_t kEnvSeg = 0x07C0;          // the program's environment block
constexpr uint16_t kPspSeg = 0x0800;          // the program segment prefix
constexpr uint16_t kProgramCodeSeg = 0x0810;  // the program's own code (library routines)
// DOS's memory chain: the environment's header first, the program's block
// up to the end of its stack, then the free memory.
constexpr uint16_t kArenaStart = kEnvSeg - 1;
constexpr uint16_t kProgramEnd = 0x8000;   // first paragraph past the program's stack
constexpr uint16_t kHostDataSeg = 0x0900;  // host runtime data
constexpr uint16_t kHeapSeg = 0x1000;      // host heap: 1000:0000 up to the stack
constexpr uint16_t kHeapEndSeg = 0x7000;
constexpr uint16_t kStackSeg = 0x7000;  // the program's stack, 64 KiB
constexpr uint16_t kStackTop = 0xFFFE;
constexpr uint16_t kMonoTextSeg = 0xB000;    // mode 7 text memory, 32 KiB
constexpr uint16_t kColourTextSeg = 0xB800;  // colour text memory, 32 KiB
constexpr uint16_t kVideoRomSeg = 0xC000;    // EGA and VGA BIOS: fonts and tables
constexpr uint16_t kBiosRomSeg = 0xF000;     // BIOS services live here
constexpr uint32_t kTextMemorySize = 0x8000;
constexpr uint16_t kTextRowBytes = 160;    // 80 cells of character and attribute
constexpr uint16_t kTextPageBytes = 4000;  // page 0 of an 80 x 25 text mode: 0 to 3999

// BIOS data area offsets (segment 0040h).
constexpr uint16_t kBdaEquipment = 0x10;       // word: equipment list
constexpr uint16_t kBdaMemorySize = 0x13;      // word: kilobytes of conventional memory
constexpr uint16_t kBdaKeyboardFlags = 0x17;   // byte: shift and lock states
constexpr uint16_t kBdaKeyboardFlags2 = 0x18;  // byte: keys held down
constexpr uint16_t kBdaKeyboardFlags3 = 0x96;  // byte: enhanced keyboard (right Ctrl, Alt held)
constexpr uint16_t kBdaKbdHead = 0x1A;         // word: keyboard buffer head offset
constexpr uint16_t kBdaKbdTail = 0x1C;         // word: keyboard buffer tail offset
constexpr uint16_t kBdaKbdBuffer = 0x1E;       // 16 words, up to 003Eh
constexpr uint16_t kBdaKbdBufferEnd = 0x3E;
// True when a head or tail word names one of the buffer's 16 key slots.
constexpr bool is_kbd_slot(uint16_t off) {
  return off >= kBdaKbdBuffer && off < kBdaKbdBufferEnd && (off - kBdaKbdBuffer) % 2 == 0;
}
// The slot after a head or tail, round the end of the buffer.
constexpr uint16_t next_kbd_slot(uint16_t off) {
  return off + 2 >= kBdaKbdBufferEnd ? kBdaKbdBuffer : static_cast<uint16_t>(off + 2);
}
constexpr uint16_t kBdaPrinterPorts = 0x08;  // 3 words: printer base ports
constexpr uint16_t kBdaVideoMode = 0x49;     // byte: current video mode
constexpr uint16_t kBdaColumns = 0x4A;       // word: columns on screen
constexpr uint16_t kBdaPageLength = 0x4C;    // word: bytes per display page
constexpr uint16_t kBdaPageStart = 0x4E;     // word: start of the active page
constexpr uint16_t kBdaCursorPos = 0x50;     // 8 words: cursor (row << 8 | col) per page
constexpr uint16_t kBdaCursorType = 0x60;    // word: start line << 8 | end line
constexpr uint16_t kBdaActivePage = 0x62;    // byte: active display page
constexpr uint16_t kBdaCrtcBase = 0x63;      // word: CRT controller index port
constexpr uint16_t kBdaCrtModeReg = 0x65;    // byte: last mode-control register value
constexpr uint16_t kBdaTickCount = 0x6C;     // dword: timer ticks since midnight
constexpr uint16_t kBdaMidnight = 0x70;      // byte: midnight passed
constexpr uint16_t kBdaCrtPalette = 0x66;    // byte: last colour-select register value
constexpr uint16_t kBdaRows = 0x84;          // byte: rows on screen minus one
constexpr uint16_t kBdaCharHeight = 0x85;    // word: scan lines per character
constexpr uint16_t kBdaEgaInfo = 0x87;       // byte: EGA information
constexpr uint16_t kBdaEgaSwitches = 0x88;   // byte: feature bits << 4 | EGA switches
constexpr uint16_t kBdaVgaFlags = 0x89;      // byte: VGA flags (active, lines, summing)

// Program segment prefix offsets.
constexpr uint16_t kPspTopOfMemory = 0x02;  // word: first segment beyond the program's memory
constexpr uint16_t kPspEnvironment = 0x2C;  // word: segment of the environment block
constexpr uint16_t kPspCommandTail = 0x80;  // count byte, then the tail ended by 0Dh

// Printer ports: the BIOS finds up to three, base ports in 0040:0008.
constexpr int kPrinterPorts = 3;
constexpr uint16_t kPrinterBasePorts[kPrinterPorts] = {0x378, 0x278, 0x3BC};

// Interrupt numbers.
constexpr uint8_t kIntTimer = 0x08;
constexpr uint8_t kIntKeyboardIrq = 0x09;
constexpr uint8_t kIntVideo = 0x10;
constexpr uint8_t kIntEquipment = 0x11;
constexpr uint8_t kIntMemorySize = 0x12;
constexpr uint8_t kIntKeyboard = 0x16;
constexpr uint8_t kIntPrinter = 0x17;
constexpr uint8_t kIntTimeOfDay = 0x1A;
constexpr uint8_t kIntUserTick = 0x1C;
constexpr uint8_t kIntDos = 0x21;
constexpr uint8_t kIntCtrlBreak = 0x23;
constexpr uint8_t kIntCriticalError = 0x24;
constexpr uint8_t kIntAbsRead = 0x25;
constexpr uint8_t kIntAbsWrite = 0x26;
constexpr uint8_t kIntMouse = 0x33;
constexpr uint8_t kIntRtcAlarm =
    0x4A;  // called by the BIOS when the real-time clock's alarm goes off

// I/O ports.
constexpr uint16_t kPortPicCommand = 0x20;
constexpr uint16_t kPortKbdData = 0x60;
constexpr uint16_t kPortKbdStatus = 0x64;
constexpr uint16_t kPortMonoCrtcIndex = 0x3B4;
constexpr uint16_t kPortMonoCrtcData = 0x3B5;
constexpr uint16_t kPortMonoStatus = 0x3BA;
constexpr uint16_t kPortColourCrtcIndex = 0x3D4;
constexpr uint16_t kPortColourCrtcData = 0x3D5;
constexpr uint16_t kPortColourStatus = 0x3DA;

// Flags register bits.
constexpr uint16_t kFlagCarry = 0x0001;
constexpr uint16_t kFlagZero = 0x0040;
constexpr uint16_t kFlagInterrupt = 0x0200;

}  // namespace kelter::platform
