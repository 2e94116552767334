// Array values: nesting as deep as memory allows, and arrays that hold
// themselves, freed.
#include "host/value.hpp"

#include <gtest/gtest.h>

namespace kelter::host {
namespace {

Value chain(size_t depth) {
  Value v = Value::make_array({Value::number(1)});
  for (size_t i = 0; i < depth; ++i) v = Value::make_array({v});
  return v;
}

TEST(ArrayValue, DeepNestingIsCopiedAndFreedWithoutRecursion) {
  const size_t before = live_arrays();
  {
    Value v = chain(1000000);
    Value shared = v;            // copies share the elements
    ArrayStore copy = *v.array;  // a copied store shares its elements too
    v = Value::number(0);
    EXPECT_EQ(live_arrays(), before + 1000002);
  }
  EXPECT_EQ(live_arrays(), before);
}

TEST(ArrayValue, CyclesAreFreedAndWhatIsHeldStays) {
  const size_t before = live_arrays();
  Value kept = Value::make_array({Value::number(7), Value::undef()});
  {
    Value self = Value::make_array({Value::number(1)});
    (*self.array)[0] = self;  // holds itself
    Value a = Value::make_array({Value::undef()});
    Value b = Value::make_array({a, Value::character("b")});
    (*a.array)[0] = b;  // a and b hold each other
    // kept holds a cycle that must outlive the collection
    Value c = Value::make_array({Value::undef()});
    (*c.array)[0] = c;
    (*kept.array)[1] = c;
  }
  EXPECT_EQ(live_arrays(), before + 5);
  collect_cycles();
  EXPECT_EQ(live_arrays(), before + 2);
  const Value& c = (*kept.array)[1];
  ASSERT_EQ(c.kind, Value::Kind::Array);
  EXPECT_EQ((*c.array)[0].array, c.array);
  EXPECT_EQ((*kept.array)[0].num, 7);
  kept = Value::undef();
  collect_cycles();
  EXPECT_EQ(live_arrays(), before);
}

}  // namespace
}  // namespace kelter::host
