// The menu engine fixture: a fresh session, descriptors made with the
// application's builder, and the cells of the page the engine writes.
#pragma once

#include <string>
#include <vector>

#include "fixture.hpp"
#include "library/state.hpp"
#include "menu/builder.hpp"
#include "platform/layout.hpp"
#include "platform/machine.hpp"
#include "platform/mouse_driver.hpp"

namespace kelter::testing {

using menu::MenuDef;
using menu::MenuItemDef;

// One distinct attribute a slot, so that a slot mix-up shows.
constexpr menu::MenuAttributes kColours = {0x1F, 0x1E, 0x17, 0x71, 0x1C, 0x1A, 0x18, 0x08};
constexpr menu::MenuAttributes kMonos = {0x0F, 0x09, 0x07, 0x70, 0x01, 0x03, 0x02, 0x00};

inline MenuItemDef item(std::string text, uint16_t key, uint8_t position, uint8_t hotkey = 1,
                        uint8_t submenu = 0, uint8_t state = 1) {
  return MenuItemDef{std::move(text), key, position, hotkey, state, submenu};
}

// A framed menu of style 0 without shadow.
inline MenuDef window(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom,
                      std::vector<MenuItemDef> items = {}, uint8_t orientation = 0) {
  MenuDef m;
  m.left = left;
  m.top = top;
  m.right = right;
  m.bottom = bottom;
  m.orientation = orientation;
  m.colour = kColours;
  m.mono = kMonos;
  m.items = std::move(items);
  return m;
}

inline Value desc(const MenuDef& m) {
  return S(menu::build_menu(m));
}
inline Value menu_array(std::vector<Value> elements) {
  return Value::make_array(std::move(elements));
}

// Every call that reaches interrupt 33h, recorded on its way to the emulated
// mouse driver, which answers it as ever; the vector is put back afterwards.
class DriverCallLog {
 public:
  struct Call {
    uint16_t ax, bx, cx, dx;
  };
  explicit DriverCallLog(platform::Machine& m) : m_(m), driver_(m.vector(platform::kIntMouse)) {
    m_.set_vector(platform::kIntMouse, m_.add_native(platform::kDriverSeg, "test:mouse call log",
                                                     [this](platform::Regs& r) {
                                                       calls.push_back({r.ax, r.bx, r.cx, r.dx});
                                                       m_.call_as_interrupt(driver_, r);
                                                     }));
  }
  ~DriverCallLog() { m_.set_vector(platform::kIntMouse, driver_); }
  DriverCallLog(const DriverCallLog&) = delete;
  DriverCallLog& operator=(const DriverCallLog&) = delete;

  std::vector<uint16_t> functions() const {
    std::vector<uint16_t> f;
    for (const Call& c : calls) f.push_back(c.ax);
    return f;
  }
  std::vector<Call> calls;

 private:
  platform::Machine& m_;
  platform::FarPtr driver_;
};

class MenuTest : public SessionTest {
 protected:
  menu::MenuState& engine() { return s.lib.menu; }
  mouse::MouseState& mouse_flags() { return s.lib.mouse; }

  uint8_t ch(int row, int col) {
    return mem().read8(platform::kColourTextSeg, static_cast<uint16_t>(row * 160 + col * 2));
  }
  uint8_t at(int row, int col) {
    return mem().read8(platform::kColourTextSeg, static_cast<uint16_t>(row * 160 + col * 2 + 1));
  }
  std::string chars(int row, int col, int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += static_cast<char>(ch(row, col + i));
    return t;
  }
  void fill_screen(uint8_t c, uint8_t a) {
    for (uint16_t off = 0; off < 4000; off += 2) {
      mem().write8(platform::kColourTextSeg, off, c);
      mem().write8(platform::kColourTextSeg, static_cast<uint16_t>(off + 1), a);
    }
  }
  // The byte of a text value at a 0-based offset.
  static uint8_t byte(const Value& v, size_t off) { return v.text->bytes.at(off); }
  static uint8_t current_item(const Value& d) { return byte(d, 25); }
  // The mouse services find and reset the driver and show the pointer (a
  // diamond in 4Fh), which then stands at the cell given.
  void mouse_ready(int row = 12, int col = 40) {
    ASSERT_TRUE(call("RESETMOUSE").log);
    call("SHOWMOUSE");
    mouse_to(row, col);
  }
  void mouse_to(int row, int col) { platform::mouse_move(s.machine, col * 8, row * 8); }
  bool pointer_shown() { return s.machine.dev().mouse.visibility == 0; }
  // MNUINIT, then MNUPUSH of the array: its element 1 becomes current.
  void open(const Value& menus) {
    call("MNUINIT");
    EXPECT_TRUE(call("MNUPUSH", {menus}).log);
  }
};

}  // namespace kelter::testing
