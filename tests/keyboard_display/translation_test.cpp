// Printer character translation: the state before any XLATE, characters
// translated on their way through interrupt 17h whoever prints them, the
// table read back, switching off, tables that change nothing, a single hook.
#include <string>
#include <vector>

#include "fixture.hpp"
#include "platform/layout.hpp"

namespace kelter::testing {
namespace {

using namespace platform;

bool is_logical(const Value& v, bool b) {
  return v.kind == Value::Kind::Logical && v.log == b;
}
bool is_number(const Value& v, double d) {
  return v.kind == Value::Kind::Numeric && v.num == d;
}

// Entry c is c, except the ones given.
std::string table(std::vector<std::pair<int, int>> changes) {
  std::string t(256, '\0');
  for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = static_cast<char>(c);
  for (auto [c, v] : changes) t[static_cast<size_t>(c)] = static_cast<char>(v);
  return t;
}

class TranslationTest : public SessionTest {
 protected:
  // Interrupt 17h as any program raises it; the registers that come back.
  Regs printer(uint8_t function, uint8_t ch, uint16_t port = 0) {
    Regs r;
    r.ax = word(function, ch);
    r.dx = port;
    s.machine.interrupt(kIntPrinter, r);
    return r;
  }
  const std::string& received(size_t port = 0) { return s.machine.dev().printers[port].received; }
  FarPtr bios_printer = s.machine.vector(kIntPrinter);
};

TEST_F(TranslationTest, NothingIsOnBeforeAnyXlate) {
  EXPECT_TRUE(is_logical(call("ISXLATE"), false));
  EXPECT_TRUE(is_number(call("ISXLATE", {N(65)}), 0));
  EXPECT_EQ(call("ISXLATE", {L(true)}).str(), "");
  EXPECT_TRUE(is_logical(call("XLATE"), false));
  EXPECT_EQ(s.machine.vector(kIntPrinter), bios_printer);
}

TEST_F(TranslationTest, PrintedCharactersAreTranslatedAndOtherFunctionsPass) {
  EXPECT_TRUE(is_logical(call("XLATE", {S(table({{132, 0x7B}, {'A', 'a'}}))}), true));
  EXPECT_EQ(s.machine.vector(kIntPrinter), s.lib.code.printer_handler);
  Regs r = printer(0x00, 132);  // from outside the library, as any program prints
  EXPECT_EQ(r.ah(), 0x90);      // the status of the BIOS handler reaches the caller
  printer(0x00, 'A');
  printer(0x00, 'B');
  EXPECT_EQ(received(), "{aB");
  // Status and initialise keep AL as it was.
  EXPECT_EQ(printer(0x02, 132).ax, 0x9084);
  EXPECT_EQ(printer(0x01, 132).ax, 0x9084);
  EXPECT_EQ(received(), "{aB");
  // A printer that is not ready: the time-out status comes back.
  s.machine.dev().printers[0].status = 0x10;
  EXPECT_EQ(printer(0x00, 132).ah(), 0x11);
  EXPECT_EQ(received(), "{aB");
  // Every port is translated.
  printer(0x00, 132, 2);
  EXPECT_EQ(received(2), "");  // no adapter listed at port 3: the BIOS returns at once
  mem().write16(kBiosDataSeg, kBdaPrinterPorts + 2, 0x278);
  printer(0x00, 132, 1);
  EXPECT_EQ(received(1), "{");
}

TEST_F(TranslationTest, TheTableReadsBackWithItsNuls) {
  const std::string t = table({{0, 0}, {1, 0}, {200, 0}, {255, 0x41}});
  call("XLATE", {S(t)});
  EXPECT_EQ(call("ISXLATE", {L(true)}).str(), t);
  EXPECT_TRUE(is_number(call("ISXLATE", {N(255)}), 0x41));
  EXPECT_TRUE(is_number(call("ISXLATE", {N(200)}), 0));
  EXPECT_TRUE(is_number(call("ISXLATE", {N(7.9)}), 7));
  // Anything else tells the state.
  const std::vector<std::vector<Value>> others = {{N(256)}, {N(-1)}, {L(false)}, {S("1")}, {}};
  for (const auto& args : others) EXPECT_TRUE(is_logical(call("ISXLATE", args), true));
  Value n = N(5);
  EXPECT_TRUE(is_logical(call("ISXLATE", {n}, {true}), true));  // by reference

  EXPECT_TRUE(is_logical(call("XLATE"), false));
  EXPECT_EQ(s.machine.vector(kIntPrinter), bios_printer);
  EXPECT_EQ(call("ISXLATE", {L(true)}).str(), "");
  EXPECT_TRUE(is_number(call("ISXLATE", {N(255)}), 0x41));  // the old entries still answer
  for (const auto& args : others) EXPECT_TRUE(is_logical(call("ISXLATE", args), false));
  printer(0x00, 255);
  EXPECT_EQ(received(), "\xFF");  // no longer translated
}

TEST_F(TranslationTest, ArgumentsOtherThanATableChangeNothing) {
  const std::vector<std::vector<Value>> no_table = {
      {S(std::string(255, 'x'))}, {S(std::string(257, 'x'))}, {N(1)}, {Value{}}, {L(true)}};
  for (const auto& args : no_table) EXPECT_TRUE(is_logical(call("XLATE", args), false));
  EXPECT_EQ(s.machine.vector(kIntPrinter), bios_printer);
  EXPECT_TRUE(is_number(call("ISXLATE", {N(120)}), 0));

  call("XLATE", {S(table({{'x', 'y'}}))});
  for (const auto& args : no_table) EXPECT_TRUE(is_logical(call("XLATE", args), true));
  EXPECT_EQ(s.machine.vector(kIntPrinter), s.lib.code.printer_handler);
  EXPECT_TRUE(is_number(call("ISXLATE", {N('x')}), 'y'));
  // A memo of 256 bytes is a text too.
  EXPECT_TRUE(is_logical(call("XLATE", {Value::memo(table({{'x', 'z'}}))}), true));
  EXPECT_TRUE(is_number(call("ISXLATE", {N('x')}), 'z'));
  call("XLATE");
}

TEST_F(TranslationTest, ASecondTableReplacesTheFirstBehindOneHook) {
  std::vector<uint8_t> dos_functions;
  const FarPtr dos = s.machine.vector(kIntDos);
  s.machine.set_vector(kIntDos, s.machine.add_native(kProgramCodeSeg, "dos-spy", [&](Regs& r) {
    dos_functions.push_back(r.ah());
    s.machine.call_as_interrupt(dos, r);
  }));
  // Under a double hook 'A' would come out as 'C'.
  call("XLATE", {S(table({{'A', 'B'}, {'B', 'C'}}))});
  call("XLATE", {S(table({{'A', 'B'}, {'B', 'C'}, {'C', 'D'}, {'1', '2'}}))});
  EXPECT_EQ(dos_functions, (std::vector<uint8_t>{0x35, 0x25, 0x25, 0x35, 0x25}));
  EXPECT_EQ(s.lib.translation.saved_printer_vector, bios_printer);
  printer(0x00, 'A');
  printer(0x00, '1');
  EXPECT_EQ(received(), "B2");
  call("XLATE");
  EXPECT_EQ(s.machine.vector(kIntPrinter), bios_printer);
}

TEST_F(TranslationTest, ChainsToAHandlerHookedBeforeIt) {
  std::string seen;
  const FarPtr other = s.machine.add_native(kProgramCodeSeg, "other", [&](Regs& r) {
    seen += static_cast<char>(r.al());
    s.machine.call_as_interrupt(bios_printer, r);
  });
  s.machine.set_vector(kIntPrinter, other);
  call("XLATE", {S(table({{'a', 'A'}}))});
  printer(0x00, 'a');
  EXPECT_EQ(seen, "A");
  EXPECT_EQ(received(), "A");
  call("XLATE");
  EXPECT_EQ(s.machine.vector(kIntPrinter), other);
}

}  // namespace
}  // namespace kelter::testing
