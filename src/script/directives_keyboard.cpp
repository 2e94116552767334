// Keyboard directives: keys typed as a person types them, into the BIOS
// keyboard buffer and behind it while it is full, for the application to
// read with INKEY.
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "host/keys.hpp"
#include "language/parser.hpp"
#include "script/directives.hpp"
#include "script/error.hpp"

namespace kelter::script {

namespace {

// The directive's words come split at blanks; a quoted text that held blanks
// is put together again (one blank each).
std::vector<std::string> join_quoted(const DirectiveArgs& a) {
  std::vector<std::string> items;
  for (size_t i = 0; i < a.size(); ++i) {
    std::string w = a[i];
    if (w.size() >= 1 && w[0] == '"') {
      while ((w.size() < 2 || w.back() != '"' || w[w.size() - 2] == '\\') && i + 1 < a.size())
        w += " " + a[++i];
    }
    items.push_back(w);
  }
  return items;
}

// The keys of one directive, each checked before any is typed.
std::vector<host::PcKey> keys_of(const DirectiveArgs& a) {
  std::vector<host::PcKey> keys;
  for (const std::string& item : join_quoted(a)) {
    if (item[0] == '"') {
      // A text literal of the call-script language, escapes and all.
      const language::ScriptChunk chunk = language::parse_script(item, 1);
      const language::Stmt* st =
          chunk.complete && chunk.diagnostics.empty() && chunk.statements.size() == 1
              ? chunk.statements.front().get()
              : nullptr;
      if (st == nullptr || st->kind != language::StmtKind::Expr ||
          st->exprs.front()->kind != language::ExprKind::String)
        throw ScriptError("bad text " + item);
      for (char ch : st->exprs.front()->text)
        keys.push_back(host::char_key(static_cast<uint8_t>(ch)));
      continue;
    }
    if (auto k = host::pc_key_by_name(item)) {
      keys.push_back(*k);
      continue;
    }
    // A host key code, bare or after '#' as `kelter shot --demo` writes it.
    const std::string digits = item[0] == '#' ? item.substr(1) : item;
    if (digits.empty() ||
        !(std::isdigit(static_cast<unsigned char>(digits[0])) || digits[0] == '-'))
      throw ScriptError("unknown key " + item);
    const auto code = parse_dec(digits, -47, 511);
    const auto k = host::pc_key_for_host_code(static_cast<int>(code));
    if (!k) throw ScriptError("no key gives the code " + item);
    keys.push_back(*k);
  }
  return keys;
}

}  // namespace

void add_keyboard_directives(DirectiveTable& t) {
  // :idle SECONDS: a program that waits with INKEY(n) this long in virtual
  // time with no key left ends as a wait for a key no one types (0: never).
  t["idle"] = [](DirectiveContext& c, const DirectiveArgs& a) {
    if (a.size() != 1) throw ScriptError("usage: :idle SECONDS");
    const auto seconds = parse_dec(a[0], 0, 86400);
    c.limits.idle_limit =
        static_cast<uint64_t>(std::ceil(static_cast<double>(seconds) * 1193182.0 / 65536.0));
    c.limits.idle = 0;
  };
  t["type"] = [](DirectiveContext& c, const DirectiveArgs& a) {
    if (a.empty()) throw ScriptError("usage: :type KEY|\"TEXT\"|CODE ...");
    // All of the line's keys are typed, or (an error) none.
    const std::vector<host::PcKey> keys = keys_of(a);
    platform::Machine& m = c.session.machine;
    if (keys.size() > m.keyboard_type_room())
      throw ScriptError("too many keys typed ahead: " + std::to_string(platform::kTypedAheadMax) +
                        " may wait");
    for (const host::PcKey& k : keys) (void)m.keyboard_type(k.scan, k.ascii);
  };
}

}  // namespace kelter::script
