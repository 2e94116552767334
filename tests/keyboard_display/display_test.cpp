// Display utilities: FLIP, ISCGA and adapter detection, CENTER, the parser of
// colour pairs such as "W+/B" and the video mode query.
#include "keyboard_display/display.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixture.hpp"
#include "host/extend.hpp"
#include "platform/layout.hpp"
#include "platform/machine.hpp"

namespace kelter::testing {
namespace {

using namespace platform;
using host::HostColourPair;

class Display : public SessionTest {
 protected:
  std::string colours() {
    const HostColourPair* p = s.host.colour_pairs();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X %02X %02X %02X", p[0].attribute(), p[1].attribute(),
                  p[2].attribute(), s.host.current_colour().attribute());
    return buf;
  }
};

TEST_F(Display, FlipSwapsTheChosenPairsAndMakesTheStandardOneCurrent) {
  const struct {
    std::vector<Value> args;
    const char* after;
  } cases[] = {
      {{}, "4F 2A 70 4F"},       {{N(0)}, "4F 2A 70 4F"}, {{N(1)}, "70 4F 2A 70"},
      {{N(2)}, "2A 70 4F 2A"},    // the standard pair stays and becomes current
      {{N(2.9)}, "2A 70 4F 2A"},  // the integer part selects
  };
  for (const auto& c : cases) {
    // Standard 2A while the current colour is still 1E.
    s.host.set_colours(0x1E, 0x4F, 0x70);
    s.host.colour_pairs()[0] = HostColourPair::from_attribute(0x2A);
    Value r = call("FLIP", c.args);
    EXPECT_EQ(r.kind, Value::Kind::Logical);
    EXPECT_TRUE(r.log);
    EXPECT_EQ(colours(), c.after);
  }
}

TEST_F(Display, FlipTwiceRestoresTheColours) {
  s.host.set_colours(0x1E, 0x4F, 0x70);
  for (double sel : {0.0, 1.0, 2.0}) {
    call("FLIP", {N(sel)});
    call("FLIP", {N(sel)});
    EXPECT_EQ(colours(), "1E 4F 70 1E") << sel;
  }
}

TEST_F(Display, FlipRefusesAnythingButASelectorFromZeroToTwoByValue) {
  s.host.set_colours(0x1E, 0x4F, 0x70);
  // The current colour differs from the standard pair, so that a stray
  // host_use_standard_colour() would show.
  s.host.colour_pairs()[0] = HostColourPair::from_attribute(0x2A);
  const std::vector<Value> refused[] = {{N(3)},    {N(-1)},          {S("1")},
                                        {L(true)}, {Value::undef()}, {N(65539)}};
  for (const auto& args : refused) {
    Value r = call("FLIP", args);
    EXPECT_EQ(r.kind, Value::Kind::Logical);
    EXPECT_FALSE(r.log);
    EXPECT_EQ(colours(), "2A 4F 70 1E");
  }
  EXPECT_FALSE(call("FLIP", {N(1)}, {true}).log);  // by reference
  EXPECT_EQ(colours(), "2A 4F 70 1E");
}

TEST_F(Display, DetectionNamesEveryCard) {
  const struct {
    Adapter adapter;
    uint16_t code;
    bool iscga;
  } cases[] = {
      {Adapter::None, 0x0000, false},    {Adapter::Hercules, 0x0001, false},
      {Adapter::Mda, 0x0002, false},     {Adapter::Cga, 0x0003, true},
      {Adapter::Ega, 0x0004, false},     {Adapter::EgaMono, 0x0104, false},
      {Adapter::Mcga, 0x0005, false},    {Adapter::Vga, 0x0006, false},
      {Adapter::VgaMono, 0x0106, false},
  };
  for (const auto& c : cases) {
    s.machine.set_adapter(c.adapter);
    EXPECT_EQ(keyboard_display::detect_display_adapter(), c.code) << static_cast<int>(c.adapter);
    EXPECT_EQ(call("ISCGA").log, c.iscga) << static_cast<int>(c.adapter);
  }
}

TEST_F(Display, IscgaIsFalseOnEgaAndVgaAlsoInCgaModes) {
  for (Adapter a : {Adapter::Ega, Adapter::Vga, Adapter::Mcga}) {
    for (uint8_t mode : {uint8_t{1}, uint8_t{3}, uint8_t{4}, uint8_t{6}}) {
      s.machine.set_adapter(a);
      ASSERT_TRUE(s.machine.set_video_mode(mode));
      EXPECT_FALSE(call("ISCGA").log) << static_cast<int>(a) << " mode " << int{mode};
    }
  }
  s.machine.set_adapter(Adapter::Cga);
  ASSERT_TRUE(s.machine.set_video_mode(4));
  EXPECT_TRUE(call("ISCGA").log);
}

// An EGA that is not the active card (0040:0087 bit 3) is passed over; its
// controller at 3D4h then answers the CGA test.
TEST_F(Display, AnInactiveEgaFallsThroughToTheControllerTests) {
  s.machine.set_adapter(Adapter::Ega);
  mem().write8(kBiosDataSeg, kBdaEgaInfo, 0x68);
  EXPECT_EQ(keyboard_display::detect_display_adapter(), 0x0003);
  s.machine.set_adapter(Adapter::EgaMono);
  mem().write8(kBiosDataSeg, kBdaEgaInfo, 0x6A);
  EXPECT_EQ(keyboard_display::detect_display_adapter(), 0x0002);  // bit 7 at 3BAh stays
}

TEST_F(Display, ProbeAnswersWhereAControllerIsAndLeavesItsRegisterAsItWas) {
  Regs r;
  r.ax = 0x0200;  // cursor to row 3, column 7
  r.dx = 0x0307;
  s.machine.interrupt(kIntVideo, r);
  const uint8_t cursor_low = s.machine.dev().colour_crtc.reg[0x0F];
  EXPECT_EQ(keyboard_display::probe_crtc(kPortColourCrtcIndex), 1);
  EXPECT_EQ(s.machine.dev().colour_crtc.reg[0x0F], cursor_low);
  EXPECT_EQ(keyboard_display::probe_crtc(kPortMonoCrtcIndex), 0);
  s.machine.set_adapter(Adapter::Mda);
  EXPECT_EQ(keyboard_display::probe_crtc(kPortMonoCrtcIndex), 1);
  EXPECT_EQ(keyboard_display::probe_crtc(kPortColourCrtcIndex), 0);
}

TEST_F(Display, CenterPadsAsItsArgumentsAsk) {
  const struct {
    std::vector<Value> args;
    std::string result;
  } cases[] = {
      {{S("ab"), N(7)}, "   ab"},
      {{S("ab"), N(7), L(true)}, "   ab  "},
      {{S("ab"), N(7), L(false)}, "   ab"},
      {{S("ab"), N(8), S("-="), L(true)}, "-=-ab-=-"},
      {{S("abcdef"), N(4)}, "abcd"},
      {{S("x"), N(0)}, ""},
      {{S("x"), N(0), L(true)}, ""},
      {{N(5)}, ""},
      {{}, ""},
      {{S("x"), S("")}, std::string(40, ' ') + "x"},
      {{S("x")}, std::string(40, ' ') + "x"},
      {{Value::memo("ab"), N(5), S("*")}, "**ab"},
      {{S("ab"), N(4), S("")}, " ab"},
      // A logical where the width or the fill text could be: not consumed,
      // so it is the right-fill flag, in a field of 80 with blanks.
      {{S("ab"), L(true)}, std::string(39, ' ') + "ab" + std::string(39, ' ')},
      {{S("ab"), N(6), L(true)}, "  ab  "},
      // A number after the fill text is no width: field 80, no right fill.
      {{S("ab"), S("."), N(6)}, std::string(39, '.') + "ab"},
      {{S("ab"), Value::undef(), N(6)}, std::string(39, ' ') + "ab"},
      // A fill text that does not fit evenly starts again at its first byte.
      {{S("ab"), N(9), S("xyz"), L(true)}, "xyzxab" + std::string("xyz")},
      {{S(std::string_view("a\0b", 3)), N(5)}, " " + std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    Value r = call("CENTER", c.args);
    ASSERT_EQ(r.kind, Value::Kind::Character);
    EXPECT_EQ(r.text->str(), c.result) << "args " << c.args.size() << " -> " << c.result;
  }
}

TEST_F(Display, CenterKeepsTheTextWhenTheResultCannotBeMade) {
  // A width of -1 is 65535: the text fits, the right pad does not.
  Value r = call("CENTER", {S("x"), N(-1)});
  EXPECT_EQ(r.text->length(), 32768u);
  EXPECT_EQ(r.text->str().back(), 'x');
  r = call("CENTER", {S("xy"), N(-1), L(true)});  // 65535 bytes: one too many
  EXPECT_EQ(r.text->str(), "xy");
  r = call("CENTER", {S("x"), N(-3), L(true)});  // 65533 bytes
  EXPECT_EQ(r.text->length(), 65533u);
  s.host.set_alloc_fail(true);
  r = call("CENTER", {S("ab"), N(7)});
  EXPECT_EQ(r.text->str(), "ab");
}

TEST(ParseColourSpec, ColoursIntensityAndBlinkMakeTheAttribute) {
  const struct {
    const char* colours;
    uint8_t attribute;
    const char* written_back;
  } cases[] = {
      {"W/B", 0x17, "W/B"},
      {"GR+/N", 0x0E, "GR+/N"},
      {"W*/B", 0x97, "W*/B"},
      {"w+/r*", 0x4F, "W+/R*"},
      {"GR+/BG*", 0x3E, "GR+/BG*"},
      {"W/N+", 0x07, "W/N+"},
      {"W/B,N/W", 0x17, "W/B,N/W"},
      {"n/w,gr", 0x70, "N/W,gr"},  // nothing after the comma is looked at
      {"", 0x00, ""},
      {"B/G/R", 0x61, "B/G/R"},        // a second "/" changes nothing
      {"RB/  GR", 0x65, "RB/  GR"},    // seven characters: all count
      {"RB/   GR", 0x25, "RB/   GR"},  // the eighth does not
      {"xyz/\x7f", 0x00, "XYZ/_"},
  };
  for (const auto& c : cases) {
    std::string text = c.colours;
    EXPECT_EQ(keyboard_display::parse_colour_spec(reinterpret_cast<uint8_t*>(text.data()),
                                                  static_cast<uint32_t>(text.size())),
              c.attribute)
        << c.colours;
    EXPECT_EQ(text, c.written_back);
  }
  // Only `length` characters are examined, and only they are written.
  char text[] = "w/b";
  EXPECT_EQ(keyboard_display::parse_colour_spec(reinterpret_cast<uint8_t*>(text), 1), 0x07);
  EXPECT_STREQ(text, "W/b");
}

TEST_F(Display, VideoModeIsTheBiosModeAndPostedAsTheResult) {
  s.machine.set_adapter(Adapter::Mda);
  EXPECT_EQ(keyboard_display::get_video_mode(), 7);
  s.machine.set_adapter(Adapter::Cga);
  ASSERT_TRUE(s.machine.set_video_mode(4));
  EXPECT_EQ(keyboard_display::get_video_mode(), 4);
  // A region function posts nothing of its own: its value is the mode.
  Value r = call("ATT", {N(0), N(0), N(0), N(0), N(7)});
  EXPECT_EQ(r.kind, Value::Kind::Numeric);
  EXPECT_EQ(r.num, 4);
}

}  // namespace
}  // namespace kelter::testing
