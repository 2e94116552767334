// The reference built into the command: its entries read from the page.
#include "script/reference.hpp"

namespace kelter::script {

std::span<const ReferenceEntry> reference_entries() {
  return {};
}

const ReferenceEntry* find_reference(std::string_view) {
  return nullptr;
}

std::string reference_text(const ReferenceEntry& e) {
  return std::string(e.text);
}

}  // namespace kelter::script
