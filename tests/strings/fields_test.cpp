// TAKEOUT and BIGELEM.
#include <gtest/gtest.h>

#include <string>

#include "fixture.hpp"

namespace kelter::testing {
namespace {

using Fields = SessionTest;

TEST_F(Fields, TakeoutCutsTheWantedField) {
  const struct {
    std::string text, delimiters;
    double n;
    std::string out;
  } cases[] = {
      {"a,b,c", ",", 0, ""},
      {"a,b,c", ",", 1, "a"},
      {"a,b,c", ",", 2, "b"},
      {"a,b,c", ",", 3, "c"},
      {"a,b,c", ",", 4, ""},
      {"a,b,c", ",", -1, ""},
      {"a,,b", ",", 2, ""},
      {"a,,b", ",", 3, "b"},
      {",a", ",", 1, ""},
      {",a", ",", 2, "a"},
      {"a,", ",", 1, "a"},
      {"a,", ",", 2, ""},
      {"a,", ",", 3, ""},
      {"Mosel;Saar;Ruwer", ";", 2, "Saar"},
      {"a,b;c", ";,", 2, "c"},  // only the first delimiter character counts
      {"a,b;c", ",;", 2, "b;c"},
      {"a,b", "", 1, "a,b"},  // no delimiter: the whole text is one field
      {"a,b", "", 2, ""},
      {"", ",", 1, ""},
      {"", ",", 2, ""},
      {"a,b", ",", 65537, "a"},  // the occurrence is taken as a word
  };
  for (const auto& c : cases) {
    Value r = call("TAKEOUT", {S(c.text), S(c.delimiters), N(c.n)});
    EXPECT_EQ(r.kind, Value::Kind::Character);
    EXPECT_EQ(r.str(), c.out) << '"' << c.text << "\" \"" << c.delimiters << "\" " << c.n;
  }
}

// The delimiter scans stop at the first NUL; the last field then runs to the
// text's end by its length.
TEST_F(Fields, TakeoutScansStopAtTheNul) {
  const std::string text("a,b\0c,d", 7);
  EXPECT_EQ(call("TAKEOUT", {S(text), S(","), N(2)}).str(), std::string("b\0c,d", 5));
  EXPECT_EQ(call("TAKEOUT", {S(text), S(","), N(3)}).str(), "");
}

TEST_F(Fields, TakeoutTakesArgumentsWithoutATypeTest) {
  EXPECT_EQ(call("TAKEOUT", {S("a,b"), S(",")}).str(), "");  // occurrence reads as 0
  EXPECT_EQ(call("TAKEOUT", {N(5), S(","), N(1)}).str(), "");
  EXPECT_EQ(call("TAKEOUT", {S("a,b"), N(44), N(1)}).str(), "a,b");
  EXPECT_EQ(call("TAKEOUT", {Value::memo("a;b"), Value::memo(";"), N(2)}).str(), "b");
  EXPECT_EQ(call("TAKEOUT").str(), "");
}

// A field of more than 999 characters does not fit the 1000-byte work area
// and is delivered whole.
TEST_F(Fields, TakeoutDeliversLongFieldsWhole) {
  for (size_t len : {998u, 999u, 1000u, 5000u}) {
    const std::string field(len, 'x');
    EXPECT_EQ(call("TAKEOUT", {S("a," + field + ",b"), S(","), N(2)}).str(), field) << len;
    EXPECT_EQ(call("TAKEOUT", {S(field), S(","), N(1)}).str(), field) << len;
  }
}

TEST_F(Fields, BigelemMeasuresTheLongestCharacterElement) {
  const std::string big(40000, 'x');
  const struct {
    const char* what;
    std::vector<Value> args;
    double out;
  } cases[] = {
      {"empty array", {Value::make_array({})}, 0},
      {"numbers only", {Value::make_array({N(1), N(2)})}, 0},
      {"not an array", {S("abcdef")}, 0},
      {"no argument", {}, 0},
      {"texts and a number", {Value::make_array({S("ab"), N(1), S("abc")})}, 3},
      {"memo and nested array passed over",
       {Value::make_array({Value::memo("abcdef"), Value::make_array({S("abcdefgh")}), S("ab")})},
       2},
      {"a length of 32768 or more never counts", {Value::make_array({S("abc"), S(big)})}, 3},
      {"exactly 32768 never counts", {Value::make_array({S(std::string(32768, 'x')), S("a")})}, 1},
      {"32767 counts", {Value::make_array({S(std::string(32767, 'x')), S("a")})}, 32767},
      // 65541 bytes cut to 16 bits would read as 5.
      {"a long length is not cut to 16 bits",
       {Value::make_array({S(std::string(65541, 'x')), S("abc")})},
       3},
      {"empty texts", {Value::make_array({S(""), L(true)})}, 0},
  };
  for (const auto& c : cases) {
    Value r = call("BIGELEM", c.args);
    EXPECT_EQ(r.kind, Value::Kind::Numeric) << c.what;
    EXPECT_EQ(r.num, c.out) << c.what;
  }
  Value by_ref = Value::make_array({S("abcd")});
  EXPECT_EQ(call("BIGELEM", {by_ref}, {true}).num, 4);
}

}  // namespace
}  // namespace kelter::testing
