// The number built-ins, STR, VAL and TRANSFORM: their values and how they
// show (display width and decimals), pictures for each kind of value, the
// settings they follow and their argument errors.
#include <gtest/gtest.h>

#include <string>

#include "language/program_fixture.hpp"

namespace kelter::language {
namespace {

using testing::ProgramRun;

struct Case {
  const char* expr;
  const char* shown;  // as ? shows the value, or "error: " and the message
};

// Feeds the lines before the expression, then the expression itself: what
// the console shows of its value.
std::string shown(ProgramRun& run, const std::string& expr) {
  run.shown.clear();
  const std::string error = run.script(expr);
  if (!error.empty()) return "error: " + error;
  return run.shown.empty() ? "(nothing)" : run.shown.back();
}

void check(const Case* begin, const Case* end, const char* setup = "") {
  for (const Case* c = begin; c != end; ++c) {
    ProgramRun run;
    run.rt.set_variable("D", host::Value::make_date(date_from_ymd(1994, 1, 6)));
    ASSERT_EQ(run.script(setup), "") << setup;
    EXPECT_EQ(shown(run, c->expr), c->shown) << c->expr;
  }
}

template <size_t N>
void check(const Case (&cases)[N], const char* setup = "") {
  check(cases, cases + N, setup);
}

TEST(NumberBuiltins, ValuesWithTheirDecimals) {
  const Case cases[] = {
      {"ABS(-1.50)", "         1.50"},  // the argument's width and decimals
      {"ABS(3)", "         3"},
      {"INT(-3.7)", "        -3"},
      {"INT(7.999)", "         7"},
      {"ROUND(1.005, 2)", "         1.01"},  // half away from zero, as it reads
      {"ROUND(-2.5, 0)", "        -3"},
      {"ROUND(3.14159, 3)", "         3.142"},
      {"ROUND(1234.5, -2)", "      1200"},
      {"ROUND(2, 2)", "         2.00"},
      {"MOD(5, 3)", "         2"},
      {"MOD(-1, 3)", "         2"},  // the divisor's sign, unlike %
      {"MOD(1, -3)", "        -2"},
      {"MOD(-3, -2)", "        -1"},
      {"MOD(3.2, 2.1)", "         1.1"},
      {"MOD(6, 3)", "         0"},
      {"MAX(1, 2.5)", "         2.5"},
      {"MIN(1, 2.5)", "         1"},
      {"MAX(D, D + 3) - D", "         3"},
      {"MIN(D, D + 3) == D", ".T."},
      {"SQRT(2)", "         1.41"},  // SET DECIMALS decimals
      {"SQRT(16)", "         4.00"},
      {"SQRT(-4)", "         0.00"},
      {"LOG(10)", "         2.30"},
      {"LOG(0)", "*************"},  // an overflow, shown as asterisks
      {"LOG(-1)", "*************"},
      {"EXP(1)", "         2.72"},
      {"EXP(1000)", "*************"},
      {"LOG(0) + 1", "error: overflow: + (N, N)"},
  };
  check(cases);
}

TEST(NumberBuiltins, StrFieldsAndAsterisks) {
  const Case cases[] = {
      {"STR(123.45)", "       123.45"},  // ten integer columns and its decimals
      {"STR(10/4)", "         2.50"},
      {"STR(10/2)", "         5.00"},
      {"STR(12)", "        12"},
      {"STR(12345678901)", "12345678901"},  // a wider literal, a wider field
      {"STR(-0.001)", "        -0.001"},
      {"STR(123.45, 4)", " 123"},  // a length alone: no decimals
      {"STR(123.45, 2)", "**"},
      {"STR(123.45, 6, 1)", " 123.5"},
      {"STR(3.14159, 4, 3)", "3.14"},  // the decimals that fit
      {"STR(-1.5, 8, 2)", "   -1.50"},
      {"STR(-0.001, 6, 2)", "  0.00"},  // rounded to zero: no sign
      {"STR(1000, 3)", "***"},
      {"STR(5, 0)", ""},
      {"STR(1.5, 5, -1)", "    2"},
      {"STR(LOG(0), 6)", "******"},
      {"LEN(STR(1, 1000))", "      1000"},
  };
  check(cases);
}

TEST(NumberBuiltins, ValReadsTheNumberAndItsShape) {
  const Case cases[] = {
      {"STR(VAL(\"1..\"))", "1.0"},
      {"VAL(\"12\")", " 12"},  // at least three columns
      {"VAL(\"  12.50\")", "  12.50"},
      {"VAL(\"-7abc\")", "   -7"},
      {"VAL(\"+3\")", "  3"},
      {"VAL(\".5\")", "0.5"},
      {"VAL(\"abc\")", "  0"},
      {"VAL(\"\")", "  0"},
      {"VAL(\"1e3\")", "  1"},  // no exponent: it stops at the e
      {"VAL(\"12,5\")", "  12"},
      {"VAL(\"3.14159\") * 2", "         6.28318"},
      {"VAL(\"1.5\") + 1", "         2.5"},  // arithmetic keeps the decimals
      {"STR(VAL(STR(-2.25, 9, 3)), 9, 3) == STR(-2.25, 9, 3)", ".T."},
      {"VAL(\"   \") + 1", "         1"},
  };
  check(cases);
}

TEST(NumberBuiltins, SettingsChangeWhatShows) {
  const Case decimals4[] = {
      {"SQRT(2)", "         1.4142"},
      {"STR(10/4)", "         2.5000"},
      {"EXP(0)", "         1.0000"},
  };
  check(decimals4, "SET DECIMALS TO 4");
  const Case fixed[] = {
      {"STR(12)", "        12.00"},  // STR follows SET FIXED as ? does
      {"VAL(\"1.5\")", "1.50"},
      {"TRANSFORM(3, \"\")", "         3.00"},
      {"STR(12, 5)", "   12"},  // a length given: the decimals given
  };
  check(fixed, "SET FIXED ON");
}

TEST(Transform, Texts) {
  const Case cases[] = {
      {"TRANSFORM(\"abc\", \"@!\")", "ABC"},
      {"TRANSFORM(\"abc\", \"\")", "abc"},
      {"TRANSFORM(\"abcdef\", \"XXX\")", "abc"},  // the template's length
      {"TRANSFORM(\"ab\", \"XXXX\")", "ab  "},
      {"TRANSFORM(\"abcd\", \"!X!X\")", "AbCd"},
      {"TRANSFORM(\"5551234\", \"@R 999-9999\")", "555-1234"},  // inserted
      {"TRANSFORM(\"5551234\", \"999-9999\")", "555-234 "},     // in place
      {"TRANSFORM(\"ab12\", \"@R! XX/XX\")", "AB/12"},
      {"TRANSFORM(\"abcdef\", \"@S3\")", "abc"},
      {"TRANSFORM(\"060194\", \"@D\")", "06/01/94"},
      {"TRANSFORM(\"060194\", \"@E\")", "06/01/94"},
  };
  check(cases);
}

TEST(Transform, NumbersThroughTemplates) {
  const Case cases[] = {
      {"TRANSFORM(1234.5, \"9,999.99\")", "1,234.50"},
      {"TRANSFORM(34.5, \"9,999.99\")", "   34.50"},  // a comma before no digit
      {"TRANSFORM(-34.5, \"9,999.99\")", "  -34.50"},
      // the sign next to its digits, also where a comma position comes first
      {"TRANSFORM(-123, \"99,999\")", "  -123"},
      {"TRANSFORM(-12, \"9,9,99\")", "   -12"},
      {"TRANSFORM(12.5, \"$$$$.99\")", "$$12.50"},
      {"TRANSFORM(12.5, \"***,***.99\")", "*****12.50"},
      {"TRANSFORM(3.14159, \"99.9\")", " 3.1"},
      {"TRANSFORM(0.5, \".99\")", ".50"},
      {"TRANSFORM(12345, \"999\")", "***"},  // too big: asterisks
      {"TRANSFORM(-123, \"999\")", "***"},   // the sign takes a position
      {"TRANSFORM(42, \"999 kg\")", " 42 kg"},
      {"TRANSFORM(1234.5, \"@E 9,999.99\")", "1.234,50"},
      {"TRANSFORM(0, \"@Z 999.99\")", "      "},
      {"TRANSFORM(-5, \"@( 999\")", "(  5)"},
      {"TRANSFORM(5, \"@( 999\")", "  5"},
      {"TRANSFORM(12, \"@B 9999\")", "12  "},
      {"TRANSFORM(12, \"@C 999\")", " 12 CR"},
      {"TRANSFORM(-12, \"@C 999\")", "-12"},
      {"TRANSFORM(-12, \"@X 999\")", " 12 DB"},
      {"TRANSFORM(12, \"@B\")", "12        "},
      {"TRANSFORM(10/4, \"\")", "         2.50"},  // no template: as ? shows it
      {"TRANSFORM(LOG(0), \"999\")", "***"},
  };
  check(cases);
}

TEST(Transform, DatesAndLogicals) {
  const Case american[] = {
      {"TRANSFORM(D, \"\")", "01/06/94"},   {"TRANSFORM(D, \"@D\")", "01/06/94"},
      {"TRANSFORM(D, \"@E\")", "06/01/94"}, {"TRANSFORM(.T., \"\")", "T"},
      {"TRANSFORM(.F., \"L\")", "F"},       {"TRANSFORM(.T., \"Y\")", "Y"},
      {"TRANSFORM(.F., \"Y\")", "N"},       {"TRANSFORM(.T., \"[Y]\")", "[Y]"},
  };
  check(american);
  const Case german[] = {
      {"TRANSFORM(D, \"@D\")", "06.01.1994"},
      {"TRANSFORM(D, \"@E\")", "06/01/1994"},
  };
  check(german, "SET DATE GERMAN\nSET CENTURY ON");
}

TEST(NumberBuiltins, ArgumentErrorsNameTheFunction) {
  const Case cases[] = {
      {"ABS(\"1\")", "error: argument error: ABS"},
      {"INT(NIL)", "error: argument error: INT"},
      {"ROUND(1.5)", "error: argument error: ROUND"},
      {"MOD(1, \"2\")", "error: argument error: MOD"},
      {"MOD(1, 0)", "error: divide by zero: MOD"},
      {"MAX(1, D)", "error: argument error: MAX"},
      {"MIN(\"a\", \"b\")", "error: argument error: MIN"},
      {"SQRT(.T.)", "error: argument error: SQRT"},
      {"LOG()", "error: argument error: LOG"},
      {"EXP(D)", "error: argument error: EXP"},
      {"STR(\"12\")", "error: argument error: STR"},
      {"STR(1, \"5\")", "error: argument error: STR"},
      {"STR(1, 2000000)", "error: STR: text longer than the limit of 1048576 bytes"},
      {"VAL(12)", "error: argument error: VAL"},
      {"TRANSFORM({1}, \"\")", "error: argument error: TRANSFORM"},
      {"TRANSFORM(NIL, \"\")", "error: argument error: TRANSFORM"},
      {"TRANSFORM(1, 2)", "error: argument error: TRANSFORM"},
  };
  check(cases);
}

// The built-ins in a program file, where ? writes to the screen.
TEST(NumberBuiltins, InAProgram) {
  ProgramRun run;
  EXPECT_EQ(run.program("LOCAL n := VAL(\"19.90\") * 3\n"
                        "? STR(n, 8, 2), TRANSFORM(n, \"@E 9,999.99\"), ROUND(n, 0)\n"
                        "? MOD(-7, 3), MAX(n, 100)"),
            "59.70 59,70 60|2 100");
}

}  // namespace
}  // namespace kelter::language
