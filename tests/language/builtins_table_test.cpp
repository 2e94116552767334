// The built-in tables: each family's sorted by name, no name in two of them,
// and every name found through the merged table.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "language/builtins.hpp"

namespace kelter::language {
namespace {

TEST(BuiltinTables, EachNameOnceAndFound) {
  std::set<std::string> seen;
  for (BuiltinTable t : {core_builtins(), text_builtins(), number_builtins(), date_builtins(),
                         array_builtins(), env_builtins(), file_builtins(), screen_builtins(),
                         key_builtins(), get_builtins(), menu_builtins()}) {
    for (size_t i = 0; i < t.size(); ++i) {
      const std::string_view name = t[i].name;
      EXPECT_FALSE(name.empty());
      if (i > 0) {
        EXPECT_LT(std::string_view(t[i - 1].name), name) << "table not sorted at " << name;
      }
      EXPECT_TRUE(seen.insert(std::string(name)).second) << name << " is in two tables";
      const Builtin* b = find_builtin(name);
      ASSERT_NE(b, nullptr) << name;
      EXPECT_EQ(b->fn, t[i].fn) << name;
    }
  }
  EXPECT_EQ(builtin_list().size(), seen.size());
  EXPECT_EQ(find_builtin("NOSUCHFUNC"), nullptr);
}

}  // namespace
}  // namespace kelter::language
