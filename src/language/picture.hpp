// A picture of the dialect, "@functions template", as TRANSFORM, @ ... SAY
// and GET read it: the functions (after @, up to the first blank) apply to
// the whole value, the template's characters to one position each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelter::language {

struct Picture {
  std::string functions;  // upper case, without the @
  std::string tmpl;
  size_t scroll = 0;  // @S<n>: at most n characters shown; 0 for all
  bool has(char f) const { return functions.find(f) != std::string::npos; }
};

// Either part may be missing: without a leading @ all of it is the template.
Picture parse_picture(std::string_view p);

// Whether a template character takes a character of the value (A N X 9 # !
// L Y, in any case), rather than standing for itself.
bool template_symbol(char c);

}  // namespace kelter::language
