// Descriptor bytes from a menu description and back. Header bytes 0..24 are
// stored as value + 1 in 8-bit arithmetic, byte 25 (the current item) and the
// item records as they are; the title record ends the descriptor.
#include "menu/builder.hpp"

#include <cstdio>
#include <stdexcept>

namespace kelter::menu {

namespace {

constexpr size_t kHeaderBytes = 26;
constexpr size_t kItemFields = 7;
// The record's length byte counts the seven field bytes as well as the text, so 255 - 7 = 248
// characters are left for the text.
constexpr size_t kMaxItemText = 255 - kItemFields;

// 255 wraps to 0 here and minus1 turns 0 back into 255, so every byte value survives the round
// trip.
char plus1(uint8_t v) {
  return static_cast<char>(static_cast<uint8_t>(v + 1));
}
uint8_t minus1(char c) {
  return static_cast<uint8_t>(static_cast<uint8_t>(c) - 1);
}
// Does no bounds check: callers test the offset first. The cast keeps bytes from 80h up from
// turning negative where char is signed, which would spoil lengths and the key.
uint8_t at(std::string_view b, size_t i) {
  return static_cast<uint8_t>(b[i]);
}

std::string hex_list(const MenuAttributes& a) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < a.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02X", a[i]);
    if (i) s += ' ';
    s += buf;
  }
  return s;
}

// As the call scripts print texts: 20h-7Eh as they are, " and \ escaped,
// every other byte \xHH.
std::string quoted(std::string_view t) {
  std::string s = "\"";
  char buf[8];
  for (char c : t) {
    // Unsigned, so that a byte such as E9h prints as \xE9 and is not sign-extended.
    const auto b = static_cast<uint8_t>(c);
    if (b == '"' || b == '\\') {
      s += '\\';
      s += c;
    } else if (b >= 0x20 && b <= 0x7E) {
      s += c;
    } else {
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      s += buf;
    }
  }
  return s + "\"";
}

}  // namespace

std::string build_menu(const MenuDef& m) {
  if (m.items.size() > 255) throw std::invalid_argument("a menu holds at most 255 items");
  if (m.title.size() > 255) throw std::invalid_argument("a title holds at most 255 characters");
  std::string b;
  // The order of these appends is the layout: seven fields at 0..6, colour at 7..14, mono at
  // 15..22, then parent, item count and current item at 23, 24 and 25.
  for (uint8_t v : {m.left, m.top, m.right, m.bottom, m.orientation, m.frame_style, m.shadow})
    b += plus1(v);
  for (uint8_t v : m.colour) b += plus1(v);
  for (uint8_t v : m.mono) b += plus1(v);
  b += plus1(m.parent);
  b += plus1(static_cast<uint8_t>(m.items.size()));
  b += static_cast<char>(m.current);
  for (const MenuItemDef& it : m.items) {
    if (it.text.empty() || it.text.size() > kMaxItemText)
      throw std::invalid_argument("an item text holds 1 to 248 characters");
    // The length covers the whole record, this byte included: a text of 4 characters gives 11, the
    // distance to the next record.
    b += static_cast<char>(it.text.size() + kItemFields);
    b += static_cast<char>(it.submenu);
    b += static_cast<char>(it.position);
    b += static_cast<char>(it.hotkey);
    b += static_cast<char>(it.state);
    // Low byte first: key 1234h is stored as 34h, 12h. Bit 15 is written as given; the engine
    // masks it off when it reads.
    b += static_cast<char>(it.key & 0xFF);
    b += static_cast<char>(it.key >> 8);
    b += it.text;
  }
  // An empty title is stored as length byte 1, and one of 255 characters as 0.
  b += plus1(static_cast<uint8_t>(m.title.size()));
  b += m.title;
  return b;
}

// Reads front to back and stops at the first problem, keeping what was decoded up to there. After
// such a stop item_count can be larger than the number of items held.
DecodedMenu decode_menu(std::string_view b) {
  DecodedMenu d;
  MenuDef& m = d.menu;
  if (b.size() < kHeaderBytes) {
    d.problem = "header cut short at " + std::to_string(b.size()) + " bytes";
    return d;
  }
  m.left = minus1(b[0]);
  m.top = minus1(b[1]);
  m.right = minus1(b[2]);
  m.bottom = minus1(b[3]);
  m.orientation = minus1(b[4]);
  m.frame_style = minus1(b[5]);
  m.shadow = minus1(b[6]);
  for (size_t i = 0; i < 8; ++i) {
    m.colour[i] = minus1(b[7 + i]);
    m.mono[i] = minus1(b[15 + i]);
  }
  m.parent = minus1(b[23]);
  d.item_count = minus1(b[24]);
  m.current = at(b, 25);
  size_t off = kHeaderBytes;
  for (unsigned n = 1; n <= d.item_count; ++n) {
    // The order matters: the offset is tested before its byte is read, and a length of at least 7
    // that fits keeps the field reads below in bounds and moves the walk forward.
    if (off >= b.size() || at(b, off) < kItemFields || off + at(b, off) > b.size()) {
      d.problem = "item " + std::to_string(n) + " at offset " + std::to_string(off) +
                  (off < b.size() && at(b, off) < kItemFields ? " too short" : " cut short");
      return d;
    }
    const size_t len = at(b, off);
    MenuItemDef it;
    it.submenu = at(b, off + 1);
    it.position = at(b, off + 2);
    it.hotkey = at(b, off + 3);
    it.state = at(b, off + 4);
    it.key = static_cast<uint16_t>(at(b, off + 5) | (at(b, off + 6) << 8));
    it.text = std::string(b.substr(off + kItemFields, len - kItemFields));
    m.items.push_back(std::move(it));
    off += len;
  }
  if (off >= b.size()) {
    d.problem = "title record missing at offset " + std::to_string(off);
    return d;
  }
  // A stored 0 reads as 255, so such a title needs 255 more bytes to be whole.
  const size_t tlen = minus1(b[off]);
  if (off + 1 + tlen > b.size()) {
    d.problem = "title cut short at offset " + std::to_string(off);
    return d;
  }
  m.title = std::string(b.substr(off + 1, tlen));
  // Cannot wrap below zero after the check above: 40 bytes with the title record at 30 and 5
  // characters leave 40 - 30 - 1 - 5 = 4.
  d.trailing = b.size() - off - 1 - tlen;
  return d;
}

std::string describe_menu(std::string_view bytes) {
  const DecodedMenu d = decode_menu(bytes);
  const MenuDef& m = d.menu;
  std::string s;
  // The same limit as in decode_menu: with fewer bytes no field was read, and the defaults would
  // pass for real values.
  if (bytes.size() >= kHeaderBytes) {
    s += "left=" + std::to_string(m.left) + " top=" + std::to_string(m.top) +
         " right=" + std::to_string(m.right) + " bottom=" + std::to_string(m.bottom) +
         " orientation=" + std::to_string(m.orientation) +
         " frame=" + std::to_string(m.frame_style) + " shadow=" + std::to_string(m.shadow) +
         " parent=" + std::to_string(m.parent) + " items=" + std::to_string(d.item_count) +
         " current=" + std::to_string(m.current) + "\n";
    s += "colour=" + hex_list(m.colour) + "\n";
    s += "mono=" + hex_list(m.mono) + "\n";
  }
  for (size_t i = 0; i < m.items.size(); ++i) {
    const MenuItemDef& it = m.items[i];
    s += "item " + std::to_string(i + 1) + ": key=" + std::to_string(it.key) +
         " submenu=" + std::to_string(it.submenu) + " pos=" + std::to_string(it.position) +
         " hot=" + std::to_string(it.hotkey) + " state=" + std::to_string(it.state) +
         " text=" + quoted(it.text) + "\n";
  }
  if (d.problem.empty()) {
    s += "title=" + quoted(m.title) + "\n";
    if (d.trailing) s += std::to_string(d.trailing) + " bytes after the title\n";
  } else {
    s += "problem: " + d.problem + "\n";
  }
  return s;
}

}  // namespace kelter::menu
