// Exported names of the menu engine.
#include "menu/exports.hpp"

#include "menu/descriptor.hpp"
#include "menu/screen.hpp"
#include "menu/select.hpp"
#include "menu/stack.hpp"

namespace kelter::menu {

// Binds each exported name to the function of the same spelling, passing the function itself, so
// none of them runs here. The screen functions among them take no C++ parameters: they fetch
// arguments through the host's calls and hand back a result with host_ret_none or host_ret_long,
// so a new entry of that kind must do the same. Some depend on call order through shared menu
// state: MNURSTCURS, for example, turns the cursor on only if MNUHIDCURS saved a nonzero setting.
void register_exports(host::Host& h) {
  h.define("MNUINIT", MNUINIT);
  h.define("MNUCLOSE", MNUCLOSE);
  h.define("MNUACTIVE", MNUACTIVE);
  h.define("MNUASCPOS", MNUASCPOS);
  h.define("MNUDRAWWIN", MNUDRAWWIN);
  h.define("MNUDRAWMNU", MNUDRAWMNU);
  h.define("MNUWINSIZE", MNUWINSIZE);
  h.define("MNUSAVEWIN", MNUSAVEWIN);
  h.define("MNURESTWIN", MNURESTWIN);
  h.define("MNUHIDCURS", MNUHIDCURS);
  h.define("MNURSTCURS", MNURSTCURS);
  h.define("MNUINCBAR", MNUINCBAR);
  h.define("MNUDECBAR", MNUDECBAR);
  h.define("MNUGETKEY", MNUGETKEY);
  h.define("MNUISHORIZ", MNUISHORIZ);
  h.define("MNUKEYMTCH", MNUKEYMTCH);
  h.define("MNUMSMATCH", MNUMSMATCH);
  h.define("MNUDIFFPOS", MNUDIFFPOS);
  h.define("MNUMSPMTCH", MNUMSPMTCH);
  h.define("MNUSELECT", MNUSELECT);
  h.define("MNUDISABLE", MNUDISABLE);
  h.define("MNUPUSH", MNUPUSH);
  h.define("MNUPOP", MNUPOP);
  h.define("MNUSTACKP", MNUSTACKP);
  h.define("MNULASTHOR", MNULASTHOR);
  h.define("MNUADDKEY", MNUADDKEY);
  h.define("MNUCLRKEY", MNUCLRKEY);
  h.define("MNUEXITKEY", MNUEXITKEY);
  h.define("MNUSETESC", MNUSETESC);
  h.define("MNUGETESC", MNUGETESC);
  h.define("MNUSETMMOD", MNUSETMMOD);
  h.define("MNUMOUSMOD", MNUMOUSMOD);
  h.define("MNUCHKMOUS", MNUCHKMOUS);
  h.define("MNUSETMONO", MNUSETMONO);
  h.define("MNUSETREDR", MNUSETREDR);
  h.define("MNUREDRAW", MNUREDRAW);
}

}  // namespace kelter::menu
