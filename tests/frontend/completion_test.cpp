// Tab completion: the word before the cursor, a unique match with its
// suffix, the shared prefix of several, directives only after a leading ':'.
#include "frontend/completion.hpp"

#include <gtest/gtest.h>

namespace kelter::frontend {
namespace {

const std::vector<CompletionName> kNames = {
    {"DRIVEFREE", "("}, {"DRIVEX", "("},  {"DRIVETYPE", "("}, {"IF", " "},     {"IIF", "("},
    {":screen", " "},   {":scroll", " "}, {"count", ""},      {"DRIVEX", "("},  // from a second
                                                                                // source
};

TEST(Completion, CompletesTheWordBeforeTheCursor) {
  struct Case {
    const char* line;
    size_t cursor;
    const char* want;
    size_t want_cursor;
    std::vector<std::string> matches;
  };
  const Case cases[] = {
      {"DRIVEF", 6, "DRIVEFREE(", 10, {"DRIVEFREE"}},
      {"x := drivef", 11, "x := DRIVEFREE(", 15, {"DRIVEFREE"}},
      {"? DRIVEF + 1", 8, "? DRIVEFREE( + 1", 12, {"DRIVEFREE"}},
      {"DR", 2, "DRIVE", 5, {"DRIVEFREE", "DRIVETYPE", "DRIVEX"}},
      {"DRIVE", 5, "DRIVE", 5, {"DRIVEFREE", "DRIVETYPE", "DRIVEX"}},
      {"coun", 4, "count", 5, {"count"}},
      {":sc", 3, ":scr", 4, {":screen", ":scroll"}},
      {"  :scre", 7, "  :screen ", 10, {":screen"}},
      {"x :scre", 7, "x :scre", 7, {}},  // a ':' inside a line is no directive
      {"scre", 4, "scre", 4, {}},        // nor a directive's name without it
      {"zzz", 3, "zzz", 3, {}},
      {"", 0, "", 0, {}},
      {"? 1 ", 4, "? 1 ", 4, {}},
  };
  for (const Case& c : cases) {
    const Completion r = complete(c.line, c.cursor, kNames);
    EXPECT_EQ(r.line, c.want) << c.line;
    EXPECT_EQ(r.cursor, c.want_cursor) << c.line;
    EXPECT_EQ(r.matches, c.matches) << c.line;
  }
}

}  // namespace
}  // namespace kelter::frontend
