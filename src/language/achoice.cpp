// ACHOICE: the scrolling pick list of an array of texts in a window, with
// items that cannot be chosen, and a user function that the keys the list
// does not handle itself go to.
#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/keys.hpp"
#include "language/builtins_args.hpp"
#include "language/console.hpp"
#include "language/menu_lists.hpp"

namespace kelter::language {

namespace {

using namespace bi;

// What the user function is told, and what it answers.
constexpr int kIdle = 0, kTop = 1, kBottom = 2, kException = 3, kNothing = 4;
constexpr int kAbort = 0, kSelect = 1, kGoto = 3;

struct Window {
  int top = 0, left = 0, bottom = 0, right = 0;
  int height() const { return bottom - top + 1; }
  int width() const { return right - left + 1; }
};

struct List {
  std::shared_ptr<host::ArrayStore> items;
  std::vector<bool> selectable;  // as the items were when ACHOICE began
  // The items: up to the first one that is not a text or is empty, which
  // ends the list with all after it. The array is asked afresh each time:
  // a user function may change it.
  int count() const {
    int n = 0;
    for (const Value& v : *items) {
      if (!v.is_text() || v.text->length() == 0) break;
      ++n;
    }
    return n;
  }
  std::string text(int i) const { return (*items)[static_cast<size_t>(i)].str(); }
  bool can(int i) const {
    return static_cast<size_t>(i) >= selectable.size() || selectable[static_cast<size_t>(i)];
  }
};

int number_arg(Args a, size_t i, int def) {
  const Value& v = arg(a, i);
  if (v.kind == K::Undef) return def;
  const double t = whole(v, "ACHOICE");
  return static_cast<int>(std::clamp(t, -100000.0, 100000.0));
}

// Which items can be chosen: all (no argument, or .T.), none (.F.), or as a
// parallel array says, an element being a logical or a text whose macro
// gives one. An empty text there ends the list as an empty item does; an
// element of any other kind, or none at all, leaves its item selectable.
std::vector<bool> selectable_items(Vm& vm, const Value& v, size_t n, size_t& limit) {
  if (v.kind == K::Logical) return std::vector<bool>(n, v.log);
  std::vector<bool> out(n, true);
  if (v.kind != K::Array) return out;
  const std::shared_ptr<host::ArrayStore> flags = v.array;
  for (size_t i = 0; i < n && i < flags->size(); ++i) {
    const Value f = (*flags)[i];
    if (f.kind == K::Logical) {
      out[i] = f.log;
    } else if (f.is_text()) {
      if (f.text->length() == 0) {
        limit = i;
        break;
      }
      const Value r = vm.eval_text(f.str());
      out[i] = r.kind != K::Logical || r.log;
    }
  }
  return out;
}

struct Picker {
  Vm& vm;
  Window w;
  List list;
  int cur = 0;    // the current item
  int first = 0;  // the item on the window's first row

  int limit = 0;  // the list ends here at the latest (an empty selection text)
  int items = 0;  // the items, counted again whenever code ran that may change them

  int n() const { return items; }
  void recount() {
    items = std::min(list.count(), limit);
    cur = std::min(cur, std::max(items - 1, 0));
  }

  bool any_selectable() const {
    for (int i = 0; i < n(); ++i)
      if (list.can(i)) return true;
    return false;
  }
  // The nearest selectable item from i on in direction step, or -1.
  int find(int i, int step) const {
    for (; i >= 0 && i < n(); i += step)
      if (list.can(i)) return i;
    return -1;
  }
  // The item i or the nearest selectable one to it, looking in direction
  // step first.
  int near(int i, int step) const {
    i = std::clamp(i, 0, std::max(n() - 1, 0));
    const int f = find(i, step);
    if (f >= 0) return f;
    const int g = find(i, -step);
    return g >= 0 ? g : i;  // none can be chosen: the bar stays at i
  }
  void keep_in_window() {
    if (cur < first) first = cur;
    if (cur >= first + w.height()) first = cur - w.height() + 1;
    first = std::max(first, 0);
  }

  // Every row of the window: the items padded or cut to its width, the
  // current one in the enhanced colour (when it can be chosen), the ones
  // that cannot in the unselected colour, rows past the end blank. The
  // cursor is left at the start of the current item's row.
  void draw() {
    const uint8_t standard = colour_attr(vm, Colour::Standard);
    const uint8_t enhanced = colour_attr(vm, Colour::Enhanced);
    const uint8_t unselected = colour_attr(vm, Colour::Unselected);
    const size_t width = static_cast<size_t>(w.width());
    for (int r = 0; r < w.height(); ++r) {
      const int i = first + r;
      std::string t = i < n() ? list.text(i) : std::string{};
      t.resize(width, ' ');
      uint8_t attr = standard;
      if (i < n() && !list.can(i))
        attr = unselected;
      else if (i == cur && i < n())
        attr = enhanced;
      put_text(vm, w.top + r, w.left, t, attr);
    }
    set_cursor_pos(vm, w.top + std::clamp(cur - first, 0, w.height() - 1), w.left);
  }

  // The next selectable item after the current one that begins with the
  // letter, round the end of the list; the current one stays when none does.
  void go_letter(int letter) {
    if (letter == 0 || n() == 0) return;
    for (int k = 1; k <= n(); ++k) {
      const int i = (cur + k) % n();
      if (list.can(i) && item_letter(list.text(i)) == letter) {
        cur = i;
        keep_in_window();
        return;
      }
    }
  }

  // A navigation key moved over: false when the key is none, mode is set to
  // kTop or kBottom when the key would go past an end of the list.
  bool navigate(int key, int& mode) {
    const int h = w.height();
    const int row = cur - first;
    switch (key) {
      case host::kKeyUp: {
        const int i = find(cur - 1, -1);
        if (i < 0)
          mode = kTop;
        else
          cur = i;
        break;
      }
      case host::kKeyDown: {
        const int i = find(cur + 1, 1);
        if (i < 0)
          mode = kBottom;
        else
          cur = i;
        break;
      }
      // A page up or down moves the bar and the window by the window's
      // height, the bar keeping its row where it can.
      case host::kKeyPgUp:
        if (find(cur - 1, -1) < 0) {
          mode = kTop;
        } else {
          first = std::max(first - h, 0);
          cur = near(std::max(cur - h, 0), 1);
          if (cur - first != row) first = std::max(cur - row, 0);
        }
        break;
      case host::kKeyPgDn:
        if (find(cur + 1, 1) < 0) {
          mode = kBottom;
        } else {
          const int last = std::max(n() - 1, 0);
          cur = near(std::min(cur + h, last), -1);
          first = std::max(std::min(cur - row, std::max(n() - h, 0)), 0);
        }
        break;
      case host::kKeyHome:
      case host::kKeyCtrlPgUp:
        cur = near(0, 1);
        break;
      case host::kKeyEnd:
      case host::kKeyCtrlPgDn:
        cur = near(n() - 1, -1);
        break;
      // The first and last items in the window.
      case host::kKeyCtrlHome:
        cur = near(first, 1);
        break;
      case host::kKeyCtrlEnd:
        cur = near(std::min(first + h - 1, n() - 1), -1);
        break;
      default:
        return false;
    }
    keep_in_window();
    return true;
  }
};

}  // namespace

// ACHOICE(top, left, bottom, right, items, [selectable], [function],
// [initial], [window row]): the number of the item chosen, 0 when the list
// is left without a choice (Esc, Left or Right, or no item to choose).
Value achoice(Vm& vm, Args a) {
  Window w;
  w.top = std::max(number_arg(a, 0, 0), 0);
  w.left = std::max(number_arg(a, 1, 0), 0);
  w.bottom = std::min(number_arg(a, 2, max_row(vm)), max_row(vm));
  w.right = std::min(number_arg(a, 3, max_col(vm)), max_col(vm));
  if (w.bottom < w.top || w.right < w.left) argument_error("ACHOICE");
  const Value& items = arg(a, 4);
  if (items.kind != K::Array) argument_error("ACHOICE");
  const Value& func_arg = arg(a, 6);
  if (func_arg.kind != K::Undef && !func_arg.is_text()) argument_error("ACHOICE");
  const std::string func = function_name(func_arg.str());
  const int initial = number_arg(a, 7, 1);
  const int window_row = number_arg(a, 8, 0);
  const Value select = arg(a, 5);

  Picker p{vm, w, List{items.array, {}}};
  const size_t count = static_cast<size_t>(p.list.count());
  size_t limit = count;
  p.list.selectable = selectable_items(vm, select, count, limit);
  // Items a user function adds later show as well, unless the selection
  // ended the list.
  p.limit = limit < count ? static_cast<int>(limit) : std::numeric_limits<int>::max();
  p.recount();

  p.cur = p.near(initial - 1, 1);
  p.first = std::max(p.cur - std::clamp(window_row, 0, w.height() - 1), 0);
  p.keep_in_window();

  if (func.empty()) {
    for (;;) {
      p.draw();
      if (!p.any_selectable()) return Value::number(0);
      const int key = wait_key(vm);
      p.recount();  // a SET KEY procedure may have changed the array
      int mode = kIdle;
      if (p.navigate(key, mode)) continue;
      switch (key) {
        case host::kKeyEnter:
          return Value::number(p.cur + 1);
        case host::kKeyEsc:
        case host::kKeyLeft:
        case host::kKeyRight:
          return Value::number(0);
        default:
          p.go_letter(key_letter(key));
      }
    }
  }

  // With a user function: it is called when the keyboard is idle (after
  // the keys waiting were handled), when a key would go past an end of the
  // list, for every key the list does not handle, and (mode 4) whenever no
  // item can be chosen; a key is read after each idle or mode 4 call, so
  // that a function that always answers "continue" waits as the list does.
  // Its answers past 3 (and any that is not a number) go on as 2 does.
  int mode = kIdle;
  for (;;) {
    p.recount();
    p.keep_in_window();
    p.draw();
    if (!p.any_selectable()) mode = kNothing;
    if (mode != kIdle || !key_waiting(vm)) {
      std::vector<Var> args{Var(Value::number(mode)), Var(Value::number(p.cur + 1)),
                            Var(Value::number(p.cur - p.first))};
      const Value r = vm.call_name(func, args);
      const int answer = r.kind == K::Numeric ? static_cast<int>(std::clamp(r.num, -1.0, 9.0)) : 2;
      p.recount();
      if (answer == kAbort) return Value::number(0);
      if (answer == kSelect) return Value::number(p.any_selectable() ? p.cur + 1 : 0);
      if (answer == kGoto) p.go_letter(key_letter(vm.console().last_key));
      // After a key the function was told of, it hears of the idle keyboard
      // too before the next key is read (except that nothing can be chosen).
      if (mode != kIdle && mode != kNothing) {
        mode = kIdle;
        continue;
      }
    }
    const int key = wait_key(vm);
    p.recount();
    mode = kIdle;
    if (!p.navigate(key, mode)) mode = kException;
  }
}

}  // namespace kelter::language
