// Exported names of the string and array utilities.
#include "strings/exports.hpp"

#include "strings/cipher.hpp"
#include "strings/fields.hpp"

namespace kelter::strings {

void register_exports(host::Host& h) {
  h.define("ENCRYPT", ENCRYPT);
  h.define("DECRYPT", DECRYPT);
  h.define("TAKEOUT", TAKEOUT);
  h.define("BIGELEM", BIGELEM);
}

}  // namespace kelter::strings
