// The wine-cellar demo driven by scripted keys and mouse clicks: hot keys
// (one on ö), the bar, submenus two levels deep, mouse selection on the
// pull-down and on the main menu, message and information boxes, the
// monochrome start, and the screen left as it was found.
#include "demo/cellar.hpp"

#include <deque>
#include <functional>

#include "fixture.hpp"
#include "host/keys.hpp"
#include "platform/monitor.hpp"
#include "platform/mouse_driver.hpp"

namespace kelter::demo {
namespace {

using platform::capture_screen;
using platform::Screen;

// Plays the user: at each wait of the application the next step happens.
class Script : public DemoSurroundings {
 public:
  explicit Script(library::Session& s) : s_(s) {}
  Script& key(const char* name) {
    steps_.push_back([this, name] {
      auto k = host::pc_key_by_name(name);
      ASSERT_TRUE(k) << name;
      s_.machine.keyboard_push(k->scan, k->ascii);
    });
    return *this;
  }
  Script& chr(uint8_t c) {
    steps_.push_back([this, c] { s_.machine.keyboard_push(0, c); });
    return *this;
  }
  Script& click(int col, int row) {
    steps_.push_back([this, col, row] {
      platform::mouse_move(s_.machine, col * 8, row * 8);
      platform::mouse_queue_buttons(s_.machine, {1, 0});
    });
    return *this;
  }
  Script& check(std::function<void()> f) {
    steps_.push_back(std::move(f));
    return *this;
  }
  void idle() override {
    s_.machine.timer_tick();
    if (steps_.empty()) {
      ran_out_ = true;
      return;
    }
    auto f = std::move(steps_.front());
    steps_.pop_front();
    f();
  }
  bool stop() override { return ran_out_; }
  bool finished() const { return steps_.empty() && !ran_out_; }

 private:
  library::Session& s_;
  std::deque<std::function<void()>> steps_;
  bool ran_out_ = false;
};

class CellarTest : public testing::SessionTest {
 protected:
  // The text of row r from column c on, n cells, as code page 437 bytes.
  std::string text(int r, int c, int n) {
    const Screen sc = capture_screen(s.machine);
    std::string t;
    for (int i = 0; i < n; ++i) t += static_cast<char>(sc.at(r, c + i).ch);
    return t;
  }
  uint8_t attr(int r, int c) { return capture_screen(s.machine).at(r, c).attr; }
  bool shows(const std::string& needle) {
    const Screen sc = capture_screen(s.machine);
    for (int r = 0; r < sc.rows; ++r) {
      std::string row;
      for (int c = 0; c < sc.cols; ++c) row += static_cast<char>(sc.at(r, c).ch);
      if (row.find(needle) != std::string::npos) return true;
    }
    return false;
  }
  void run(Script& sc, bool mono = false) {
    DemoOptions o;
    o.mono = mono;
    run_cellar(s, sc, o);
    EXPECT_TRUE(sc.finished()) << "the demo ended before the script, or never";
  }
};

TEST_F(CellarTest, HotKeyBarEnterAndMessageBoxThenF10LeavesTheScreenAsFound) {
  for (int i = 0; i < 80; ++i)
    mem().write16(0xB800, static_cast<uint16_t>(160 * 3 + 2 * i), 0x2E41);
  const Screen before = capture_screen(s.machine);
  const auto vector08 = s.machine.vector(platform::kIntTimer);
  Script sc(s);
  sc.check([&] { EXPECT_EQ(text(0, 3, 5), "Weine"); })
      .chr('l')  // the hot key of Lager
      .check([&] {
        EXPECT_EQ(text(2, 12, 8), "Best\x84nde");
        EXPECT_EQ(attr(2, 11), 0x70);  // the bar on the first item
      })
      .key("DOWN")
      .check([&] {
        EXPECT_EQ(attr(3, 11), 0x70);
        EXPECT_EQ(attr(2, 12), 0x17);
        EXPECT_EQ(attr(2, 16), 0x1E);  // ä, the hot key of Bestände, marked
      })
      .key("ENTER")
      .check([&] { EXPECT_TRUE(shows("Diese Funktion ist in der Vorf\x81hrung")); })
      .key("ENTER")
      .check([&] {
        EXPECT_FALSE(shows("Diese Funktion"));
        EXPECT_EQ(attr(3, 11), 0x70);  // back in the pull-down, bar where it was
      })
      .key("F10");
  run(sc);
  const Screen after = capture_screen(s.machine);
  EXPECT_EQ(after.cells, before.cells);
  EXPECT_EQ(s.machine.vector(platform::kIntTimer), vector08);  // the clock unhooked
  EXPECT_EQ(s.host.cursor_setting(), 1);
}

TEST_F(CellarTest, UmlautHotKeySubmenuTwoLevelsDeepAndEscapes) {
  Script sc(s);
  sc.key("ALT-W")
      .check([&] { EXPECT_EQ(text(6, 4, 12), "Wein l\x94schen"); })
      .chr(0x94)  // ö: Wein löschen
      .check([&] { EXPECT_TRUE(shows("Diese Funktion")); })
      .key("ESC")
      .key("UP")
      .key("ENTER")  // Rebsorten: the second level
      .check([&] {
        EXPECT_TRUE(shows("Wei\xE1weine"));
        EXPECT_EQ(attr(6, 22), 0x70);
      })
      .key("ESC")
      .check([&] {
        EXPECT_FALSE(shows("Wei\xE1weine"));
        EXPECT_TRUE(shows("Rebsorten"));
      })
      .key("ESC")
      .check([&] { EXPECT_FALSE(shows("Rebsorten")); })
      .key("ESC")  // Esc on the main menu asks first
      .check([&] { EXPECT_TRUE(shows("Kellerbuch beenden?")); })
      .chr('n')
      .key("ESC")
      .chr('j');
  run(sc);
}

TEST_F(CellarTest, DisabledItemsAreSkippedByTheBarAndTheHotKeys) {
  Script sc(s);
  sc.key("ALT-W")
      .chr('e')  // Etiketten drucken is disabled: no match
      .check([&] {
        EXPECT_EQ(attr(2, 3), 0x70);  // the bar stays on the first item
        EXPECT_EQ(attr(7, 4), 0x18);  // drawn in the disabled colour
      })
      .key("UP")  // wraps past the disabled last item
      .check([&] { EXPECT_EQ(attr(6, 3), 0x70); })
      .key("F10");
  run(sc);
}

TEST_F(CellarTest, MouseSelectsOnTheMainMenuAndInThePullDown) {
  Script sc(s);
  sc.click(31, 0)  // Extras
      .check([&] { EXPECT_TRUE(shows("Systeminformation")); })
      .click(33, 2)  // its first item
      .check([&] {
        EXPECT_TRUE(shows("06.22"));
        EXPECT_TRUE(shows("640 KB"));
      })
      .click(40, 3)  // a click closes the box
      .click(4, 0)   // Weine, from the open Extras pull-down
      .check([&] {
        EXPECT_FALSE(shows("Systeminformation"));
        EXPECT_TRUE(shows("Neuer Wein"));
      })
      .key("F10");
  run(sc);
}

TEST_F(CellarTest, TheColourSwitchRedrawsWithTheMonochromeSetsAndBack) {
  Script sc(s);
  sc.key("ALT-X")
      .chr('f')  // Farbe/Monochrom
      .check([&] {
        EXPECT_FALSE(shows("Systeminformation"));  // everything drawn anew
        EXPECT_EQ(attr(5, 0), 0x07);               // the desktop in monochrome
      })
      .key("ALT-W")
      .check([&] { EXPECT_EQ(attr(3, 5), 0x07); })  // a pull-down's normal item
      .key("ALT-X")
      .chr('f')
      .key("ALT-W")
      .check([&] { EXPECT_EQ(attr(3, 5), 0x17); })
      .key("F10");
  run(sc);
}

TEST_F(CellarTest, MonochromeStartUsesModeSevenMemoryAndItsAttributes) {
  ASSERT_TRUE(s.machine.set_video_mode(7));
  Script sc(s);
  sc.check([&] {
      EXPECT_EQ(mem().read8(0xB000, 1 + 2 * 12), 0x70);  // the main menu in reverse
      EXPECT_EQ(mem().read8(0xB000, 1 + 2 * 3), 0x0F);   // its bar intense
      EXPECT_EQ(mem().read8(0xB800, 2 * 3), 0x20);       // nothing in colour memory
    })
      .key("ALT-L")
      .check([&] { EXPECT_EQ(mem().read8(0xB000, 160 * 2 + 2 * 11 + 1), 0x70); })
      .key("F10");
  run(sc, true);
  EXPECT_EQ(mem().read16(0xB000, 0), 0x0720);
}

}  // namespace
}  // namespace kelter::demo
