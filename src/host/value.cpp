// Construction and type codes of host values.
#include "host/value.hpp"

namespace kelter::host {

Value Value::character(std::string_view s) {
  Value v;
  v.kind = Kind::Character;
  v.text = std::make_shared<TextStore>(s);
  return v;
}

Value Value::memo(std::string_view s) {
  Value v = character(s);
  v.kind = Kind::Memo;
  return v;
}

Value Value::make_array(ArrayStore elements) {
  Value v;
  v.kind = Kind::Array;
  v.array = std::make_shared<ArrayStore>(std::move(elements));
  return v;
}

uint16_t Value::type_code() const {
  switch (kind) {
    case Kind::Undef:
      return TYPE_UNDEF;
    case Kind::Character:
      return TYPE_CHARACTER;
    case Kind::Numeric:
      return TYPE_NUMERIC;
    case Kind::Logical:
      return TYPE_LOGICAL;
    case Kind::Date:
      return TYPE_DATE;
    case Kind::Memo:
      return TYPE_MEMO;
    case Kind::Array:
      return TYPE_ARRAY;
  }
  return TYPE_UNDEF;
}

Value Value::copy() const {
  Value v = *this;
  if (is_text()) v.text = std::make_shared<TextStore>(*text);
  return v;
}

}  // namespace kelter::host
