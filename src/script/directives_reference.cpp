// The reference's directive: :help NAME prints an entry, :help alone the overview.
#include "script/directives.hpp"
#include "script/error.hpp"
#include "script/reference.hpp"

namespace kelter::script {

void add_reference_directives(DirectiveTable& t) {
  // The words after :help are the name, joined by single blanks (:help set
  // color, :help @ say); a name without an entry is an error naming it.
  t["help"] = [](DirectiveContext& c, const DirectiveArgs& a) {
    const ReferencePage& page = reference_page();
    if (a.empty()) {
      c.out << reference_overview(page);
      return;
    }
    std::string name;
    for (const std::string& w : a) {
      if (!name.empty()) name += ' ';
      name += w;
    }
    const ReferenceEntry* e = find_reference(page, name);
    if (e == nullptr) throw ScriptError(no_reference_message(page, name));
    c.out << reference_text(*e);
  };
}

}  // namespace kelter::script
