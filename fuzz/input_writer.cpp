// The parts of the input writer that encode a menu array.
#include "fuzz/input_writer.hpp"

namespace kelter::fuzz {

namespace {

uint8_t menu_byte(char c) {
  for (size_t i = 0; i < kMenuCharCount; ++i)
    if (kMenuChars[i] == c) return static_cast<uint8_t>(i);
  throw std::invalid_argument(std::string("no menu character ") + c);
}

void menu_text(std::vector<uint8_t>& p, const std::string& t) {
  for (char c : t) p.push_back(menu_byte(c));
}

}  // namespace

Arg InputWriter::menus(const std::vector<MenuSeed>& menus, const std::vector<MenuDamage>& damage) {
  if (menus.empty() || menus.size() > 4) throw std::invalid_argument("1 to 4 menus");
  if (damage.size() > 8) throw std::invalid_argument("at most 8 changes");
  std::vector<uint8_t> p = {static_cast<uint8_t>(menus.size() - 1),
                            static_cast<uint8_t>(damage.empty() ? 0 : 0xC0 + damage.size() - 1)};
  for (size_t k = 0; k < menus.size(); ++k) {
    const MenuSeed& m = menus[k];
    if (m.items.size() > 5 || m.title.size() > 11) throw std::invalid_argument("menu too big");
    p.push_back(
        static_cast<uint8_t>((m.horizontal ? 1 : 0) | (m.shadow ? 2 : 0) | (m.frame_style << 2)));
    p.insert(p.end(), {m.left, m.top, m.colours, static_cast<uint8_t>(m.items.size())});
    for (const MenuSeed::Item& it : m.items) {
      if (it.text.empty() || it.text.size() > 12 || it.hotkey < 1 || it.hotkey > it.text.size() ||
          it.key < 1 || it.key > 256)
        throw std::invalid_argument("bad menu item");
      p.push_back(static_cast<uint8_t>(it.text.size() - 1));
      menu_text(p, it.text);
      const uint8_t code = it.state == 1 ? 0 : it.state == 2 ? 2 : 3;
      p.push_back(static_cast<uint8_t>(code | (it.hotkey - 1) << 2));
      p.push_back(static_cast<uint8_t>(it.key - 1));
    }
    p.push_back(static_cast<uint8_t>(m.title.size()));
    menu_text(p, m.title);
    p.push_back(static_cast<uint8_t>(m.current - 1));
    if (k > 0) {
      if (m.parent < 1 || m.parent > k) throw std::invalid_argument("a parent comes first");
      p.push_back(static_cast<uint8_t>(m.parent - 1));
    }
  }
  for (const MenuDamage& d : damage) {
    if (d.cut != (d.offset >= 0x8000 && d.value == 0)) throw std::invalid_argument("bad damage");
    p.insert(p.end(), {d.element, Arg::lo(d.offset), Arg::hi(d.offset), d.value});
  }
  return Arg::raw(kValMenuArray, p);
}

}  // namespace kelter::fuzz
