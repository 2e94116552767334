// The virtual machine through small programs: control, scoping, references,
// macros, code blocks, sequences, arrays, built-ins and every runtime error.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "language/program_fixture.hpp"
#include "platform/clock.hpp"
#include "platform/dos.hpp"

namespace kelter::language {
namespace {

using testing::ProgramRun;

struct Case {
  const char* what;
  const char* source;
  const char* expected;  // the screen's rows joined by |, or "error: ..."
};

void expect_cases(const std::vector<Case>& cases, const CompileOptions& options = {}) {
  for (const Case& c : cases) {
    ProgramRun run;
    EXPECT_EQ(run.program(c.source, options), c.expected) << c.what << "\n" << c.source;
  }
}

TEST(Vm, ControlFlow) {
  expect_cases({
      {"if, elseif, else",
       "FOR i := 1 TO 3\n IF i == 1\n  ?? 'a'\n ELSEIF i == 2\n  ?? 'b'\n ELSE\n  ?? 'c'\n "
       "ENDIF\nNEXT",
       "abc"},
      {"while with exit and loop",
       "n := 0\nDO WHILE .T.\n n++\n IF n == 2\n  LOOP\n ENDIF\n IF n > 4\n  EXIT\n ENDIF\n"
       " ?? n\nENDDO",
       "1 3 4"},
      {"for with a negative step", "FOR i := 5 TO 1 STEP -2\n ?? i\nNEXT\n?? i", "5 3 1 -1"},
      {"for that never runs", "FOR i := 3 TO 1\n ?? 'x'\nNEXT\n?? i", "3"},
      {"exit from a for", "FOR i := 1 TO 10\n IF i == 3\n  EXIT\n ENDIF\nNEXT\n?? i", "3"},
      {"do case and otherwise",
       "FOR i := 1 TO 3\n DO CASE\n CASE i == 1\n  ?? 'one'\n CASE i == 2\n  ?? 'two'\n"
       " OTHERWISE\n  ?? 'many'\n ENDCASE\nNEXT",
       "onetwomany"},
      {"iif evaluates only its branch",
       "n := 0\nx := IIF(.T., 1, n := 5)\n?? x, n\n?? IIF(.F., NOBODY(), 'no')", "1 0no"},
      {"short-circuit and, or",
       "?? .F. .AND. NOBODY(), .T. .OR. NOBODY(), .T. .AND. .F., .F. .OR. .T.", ".F. .T. .F. .T."},
      {"return from inside loops",
       "?? F()\nFUNCTION F\nFOR i := 1 TO 9\n DO WHILE .T.\n  RETURN i * 10\n ENDDO\nNEXT\n"
       "RETURN 0",
       "10"},
      {"a procedure returns NIL", "?? VALTYPE(P())\nPROCEDURE P\nRETURN", "U"},
  });
  // The old evaluation of both sides, for code that relies on a side effect.
  CompileOptions full;
  full.full_evaluation = true;
  expect_cases({{"both sides",
                 "n := 0\nx := .F. .AND. BUMP()\n?? x, n\nFUNCTION BUMP\nn++\n"
                 "RETURN .T.",
                 ".F. 1"}},
               full);
}

// A FOR loop over a local keeps its counter in its slot: the cases a loop
// over a memvar shows, and what the body may do to the counter, the limit
// and the step.
TEST(Vm, ForLoopsOverALocal) {
  expect_cases({
      {"a negative step, the counter after the loop",
       "LOCAL i\nFOR i := 5 TO 1 STEP -2\n ?? i\nNEXT\n?? i", "5 3 1 -1"},
      {"a loop that never runs", "LOCAL i\nFOR i := 3 TO 1\n ?? 'x'\nNEXT\n?? i", "3"},
      {"STEP 0 runs until EXIT",
       "LOCAL i, n := 0\nFOR i := 1 TO 3 STEP 0\n n++\n IF n == 4\n  EXIT\n ENDIF\nNEXT\n"
       "?? i, n",
       "1 4"},
      {"the body changes the counter",
       "LOCAL i\nFOR i := 1 TO 10\n ?? i\n i := i * 2\nNEXT\n?? '/', i", "1 3 7/ 15"},
      {"limit and step read again at each test",
       "LOCAL i, n := 3, s := 1\nFOR i := 1 TO n STEP s\n ?? i\n n := 6\n s := 2\nNEXT", "1 3 5"},
      {"a limit and step computed from locals",
       "LOCAL i, n := 8, s := 1\nFOR i := 1 TO n - 1 STEP s * 2\n ?? i\n s := 2\nNEXT", "1 5"},
      {"the counter as its own step", "LOCAL i\nFOR i := 1 TO 20 STEP i\n ?? i\nNEXT\n?? '/', i",
       "1 2 4 8 16/ 32"},
      {"a negative fractional step",
       "LOCAL i\nFOR i := 1 TO 0 STEP -0.25\n ?? i\nNEXT\n?? STR(i, 6, 2)",
       "1 0.75 0.50 0.25 0.00 -0.25"},
      {"a fractional step gives the counter its decimals",
       "LOCAL i\nFOR i := 1 TO 2 STEP 0.5\n ?? i\nNEXT\n?? STR(i, 6, 2)", "1 1.5 2.0 2.50"},
      {"LOOP goes on with the step",
       "LOCAL i\nFOR i := 1 TO 5\n IF i % 2 == 0\n  LOOP\n ENDIF\n ?? i\nNEXT", "1 3 5"},
      {"a code block sees the counter",
       "LOCAL i, b\nFOR i := 1 TO 3\n b := {|| i}\n ?? EVAL(b)\nNEXT\n?? EVAL(b)", "1 2 3 4"},
      {"a limit that calls runs before the counter is read",
       "LOCAL i\nFOR i := 1 TO F(@i)\n ?? i\nNEXT\nFUNCTION F(n)\nn := n + 1\nRETURN 4", "2 4"},
      {"the body makes the counter a text", "LOCAL i\nFOR i := 1 TO 3\n i := 'a'\nNEXT",
       "error: type mismatch: + (C, N) in T (t.prg:2)"},
      {"a limit that is no number", "LOCAL i\nFOR i := 1 TO 'x'\nNEXT",
       "error: type mismatch: FOR (N, C, N) in T (t.prg:2)"},
      {"a counter that overflows", "LOCAL i\nFOR i := 1e308 TO 1.7e308 STEP 1e308\nNEXT",
       "error: overflow: + (N, N) in T (t.prg:2)"},
  });
}

// An operator takes a local or a number written on its right where it is,
// and a[i] of two locals reads both in their slots: texts, dates, a local a
// block shares, and the errors name the same types.
TEST(Vm, OperatorsWithALocalOrANumberOnTheRight) {
  expect_cases({
      {"an element of two locals",
       "LOCAL a := {'x', {1, 2}, 3}, i := 1, b\n?? a[i] + 'y'\ni := 2\nb := a[i]\nb[1] := 9\n"
       "?? a[2][1], LEN(a[i])",
       "xy 9 2"},
      {"a subscript of two locals out of bounds", "LOCAL a := {1}, i := 1.5 * 2\n?? a[i]",
       "error: array index out of bounds: index 3, length 1 in T (t.prg:2)"},
      {"a local that is no array", "LOCAL a := 1, i := 1\n?? a[i]",
       "error: type mismatch: [] (N, N) in T (t.prg:2)"},
      {"texts, dates and numbers",
       "LOCAL t := 'ab ', d := CTOD('01/02/2020'), n := 3\n?? 'x' + t, 'x ' - t, d - n, d - 1, "
       "STR(7.5 % n, 5, 1), STR(n * 0.25)",
       "xab xab 12/30/19 01/01/20 1.5 0.75"},
      {"comparisons", "LOCAL t := 'ab', n := 3\n?? 'abc' = t, 'a' $ t, 2 < n, n >= 3, 'ab' == t",
       ".T. .T. .T. .T. .T."},
      {"a local a code block shares",
       "LOCAL n := 1, b := {|| n := n + 1}\nEVAL(b)\n?? 10 + n, 10 > n, n + 1 > n", "12 .T. .T."},
      {"the left side changes the local first", "LOCAL n := 1\n?? (n := 5) + n, (n := 2) * 10",
       "10 20"},
      {"a text local on the right", "LOCAL t := 'a'\n?? 1 + t",
       "error: type mismatch: + (N, C) in T (t.prg:2)"},
      {"a NIL local in a comparison", "LOCAL n\n?? 1 < n",
       "error: type mismatch: < (N, U) in T (t.prg:2)"},
      {"a right side of .AND. that is no logical", "LOCAL n := 1\n?? .T. .AND. n",
       "error: type mismatch: .NOT. (N) in T (t.prg:2)"},
      {"a number written on the right of a text", "?? 'a' * 2",
       "error: type mismatch: * (C, N) in T (t.prg:1)"},
  });
}

TEST(Vm, PrivatePublicLocalAndStatic) {
  expect_cases({
      {"a private is seen by callees and goes on return",
       "DO P\n?? TYPE('x')\nPROCEDURE P\nPRIVATE x := 'p'\nDO Q\nPROCEDURE Q\n?? x", "pU"},
      {"an undeclared assignment is a private of its procedure",
       "DO P\n?? TYPE('y')\nPROCEDURE P\ny := 1\n?? TYPE('y')", "NU"},
      {"a private hides the caller's and the caller's comes back",
       "x := 'outer'\nDO P\n?? x\nPROCEDURE P\nPRIVATE x := 'inner'\n?? x", "innerouter"},
      {"a callee's assignment reaches the caller's private",
       "x := 1\nDO P\n?? x\nPROCEDURE P\nx := 2", "2"},
      {"a public outlives its procedure", "DO P\n?? g\nPROCEDURE P\nPUBLIC g\n?? g\ng := 'set'",
       ".F.set"},
      {"a local is not seen by a callee",
       "DO P\nPROCEDURE P\nLOCAL v := 1\nDO Q\nPROCEDURE Q\n?? v",
       "error: unknown variable V in Q (t.prg:6), called from P (t.prg:4), called from T "
       "(t.prg:1)"},
      {"a local hides a private of the same name",
       "v := 'private'\nDO P\n?? v\nPROCEDURE P\nLOCAL v := 'local'\n?? v", "localprivate"},
      {"statics keep their value between calls",
       "?? COUNT(), COUNT(), COUNT()\nFUNCTION COUNT\nSTATIC n := 0\nn++\nRETURN n", "1 2 3"},
      {"each procedure has its own statics",
       "?? A(), B(), A()\nFUNCTION A\nSTATIC n := 10\nn++\nRETURN n\nFUNCTION B\nSTATIC n := 20\n"
       "n++\nRETURN n",
       "11 21 12"},
      {"release makes a private undefined", "x := 1\nRELEASE x\n?? VALTYPE(x)\nx := 2\n?? x",
       "U 2"},
      {"release all like a pattern",
       "DO P\nPROCEDURE P\nPRIVATE ab := 1, ac := 2, b := 3\nRELEASE ALL LIKE a*\n"
       "?? VALTYPE(ab), VALTYPE(ac), b",
       "U U 3"},
      {"release all except a pattern",
       "DO P\nPROCEDURE P\nPRIVATE ab := 1, ac := 2, b := 3\nRELEASE ALL EXCEPT a?\n"
       "?? ab, ac, VALTYPE(b)",
       "1 2 U"},
      {"parameters are privates",
       "DO P WITH 'a', 'b'\nPROCEDURE P\nPARAMETERS p1, p2\nDO Q\nPROCEDURE Q\n?? p1 + p2", "ab"},
      {"formal parameters are locals, missing ones NIL, PCOUNT counts",
       "?? F(1), F(1, 2), F()\nFUNCTION F(a, b)\nRETURN PCOUNT() * 10 + IIF(b == NIL, 0, b)",
       "10 22 0"},
  });
}

TEST(Vm, ByReference) {
  expect_cases({
      {"DO WITH passes a variable by reference",
       "x := 1\nDO P WITH x\n?? x\nPROCEDURE P\nPARAMETERS a\na := 5", "5"},
      {"DO WITH passes an expression by value",
       "x := 1\nDO P WITH (x)\n?? x\nPROCEDURE P\nPARAMETERS a\na := 5", "1"},
      {"@ passes a local by reference to a formal parameter",
       "LOCAL n := 1\nCHANGE(@n)\n?? n\nFUNCTION CHANGE(v)\nv := 'changed'\nRETURN NIL", "changed"},
      {"without @ a function gets a value",
       "LOCAL n := 1\nCHANGE(n)\n?? n\nFUNCTION CHANGE(v)\nv := 'changed'\nRETURN NIL", "1"},
      {"a reference passes on through a second call",
       "s := 0\nA(@s)\n?? s\nFUNCTION A(x)\nB(@x)\nRETURN NIL\nFUNCTION B(y)\ny += 7\nRETURN NIL",
       "7"},
      {"a static by reference",
       "?? F()\nFUNCTION F\nSTATIC t := 1\nG(@t)\nRETURN t\nFUNCTION G(v)\n"
       "v := 9\nRETURN NIL",
       "9"},
      {"an assignment copies, it does not alias", "a := 'x'\nb := a\nb := b + 'y'\n?? a, b",
       "x xy"},
  });
}

TEST(Vm, Macros) {
  expect_cases({
      {"&name and &(expr)", "x := 5\nc := 'x * 2'\n?? &c, &('x' + '+1')", "10 6"},
      {"DO &name", "p := 'HELLO'\nDO &p\nPROCEDURE HELLO\n?? 'hi'", "hi"},
      {"a macro sees privates", "DO P\nPROCEDURE P\nPRIVATE v := 'seen'\n?? &('v')", "seen"},
      {"a macro does not see locals", "LOCAL w := 1\n?? &('w')",
       "error: unknown variable W in T (t.prg:2)"},
      {"assignment through a macro name", "c := 'target'\n&c := 42\n?? target", "42"},
      {"a macro call of a function", "f := 'TWICE'\n?? &f(4)\nFUNCTION TWICE(n)\nRETURN n * 2",
       "8"},
      {"a macro text that does not compile", "c := '1 +'\n?? &c",
       "error: macro error: unexpected end of statement in \"1 +\" in T (t.prg:2)"},
      {"names are significant to ten characters through a macro too",
       "p := 'LONGPROCEDURENAME'\nDO &p\nPROCEDURE LONGPROCEDURENAME\n?? PROCNAME()", "LONGPROCED"},
      {"a macro of a macro", "a := 'b'\nb := 'c'\nc := 'end'\n?? &(&a)", "end"},
  });
}

TEST(Vm, CodeBlocks) {
  expect_cases({
      {"eval with arguments, the last value", "b := {|x, y| x + y, x * y}\n?? EVAL(b, 3, 4)", "12"},
      {"a block captures a local and shares it",
       "LOCAL n := 0\nLOCAL inc := {|| n++}\nEVAL(inc)\nEVAL(inc)\n?? n", "2"},
      {"a block outlives its function",
       "b := MAKE(10)\n?? EVAL(b), EVAL(b)\nFUNCTION MAKE(start)\nLOCAL n := start\n"
       "RETURN {|| ++n}",
       "11 12"},
      {"nested blocks reach the outer local",
       "LOCAL k := 3\nb := {|a| {|c| a + c + k}}\n?? EVAL(EVAL(b, 1), 10)", "14"},
      {"a block sees memvars at run time", "b := {|| m}\nm := 'late'\n?? EVAL(b)", "late"},
      {"an empty block is NIL", "?? VALTYPE(EVAL({||})), VALTYPE({|| 1})", "U B"},
      {"eval of what is no block", "?? EVAL(5)", "error: argument error: EVAL in T (t.prg:1)"},
  });
}

TEST(Vm, SequencesBreakAndErrorBlock) {
  expect_cases({
      {"break with a value to recover using",
       "BEGIN SEQUENCE\n ?? 'a'\n BREAK('v')\n ?? 'b'\nRECOVER USING r\n ?? r\nEND\n?? 'c'", "avc"},
      {"break from a callee unwinds its privates",
       "BEGIN SEQUENCE\n DO P\nRECOVER\n ?? TYPE('q')\nEND\nPROCEDURE P\nPRIVATE q := 1\nBREAK",
       "U"},
      {"a sequence without recover", "BEGIN SEQUENCE\n BREAK\n ?? 'no'\nEND\n?? 'after'", "after"},
      {"an inner sequence is left before the outer one takes a break",
       "BEGIN SEQUENCE\n BEGIN SEQUENCE\n ?? 'in'\n END\n BREAK(1)\nRECOVER USING x\n ?? x\nEND",
       "in 1"},
      {"exit leaves a sequence inside a loop",
       "FOR i := 1 TO 3\n BEGIN SEQUENCE\n  EXIT\n END\nNEXT\nBEGIN SEQUENCE\n BREAK('ok')\n"
       "RECOVER USING v\n ?? v\nEND",
       "ok"},
      {"an error block that breaks turns an error into a value",
       "old := ERRORBLOCK({|e| BREAK(e)})\nBEGIN SEQUENCE\n x := 1 + 'a'\nRECOVER USING err\n"
       " ?? err[1], '/', err[2], '/', err[3], err[4]\nEND",
       "type mismatch: + (N, C) / + / T 3"},
      {"an error block that returns lets the error end the run",
       "ERRORBLOCK({|e| 'ignored'})\nx := 1 / 0", "error: divide by zero: / (N, N) in T (t.prg:2)"},
      {"errorblock gives back the one before",
       "a := {|e| 1}\nERRORBLOCK(a)\n?? VALTYPE(ERRORBLOCK()), ERRORBLOCK() == NIL", "B .F."},
      {"break outside any sequence", "BREAK(1)",
       "error: BREAK outside any BEGIN SEQUENCE in T (t.prg:1)"},
  });
}

TEST(Vm, Arrays) {
  expect_cases({
      {"declare, len and elements NIL", "DECLARE a[3]\n?? LEN(a), VALTYPE(a[1])", "3 U"},
      {"two dimensions, each row its own",
       "LOCAL m[2, 3]\nm[1, 2] := 'x'\n?? LEN(m), LEN(m[1]), m[1][2], VALTYPE(m[2, 2])", "2 3 x U"},
      {"literals nest and are shared by reference",
       "a := {1, {2, 3}}\nb := a\nb[2][1] := 9\n?? a[2, 1], LEN(a)", "9 2"},
      {"compound assignment and ++ on elements",
       "a := {1, 2}\na[1] += 10\na[2]++\n?? a[1], a[2], a[1]--, a[1]", "11 3 11 10"},
      {"store to several targets", "PRIVATE a[2]\nSTORE 'z' TO x, a[2]\n?? x, a[2]", "z z"},
      {"an array holds itself", "a := {1}\na[1] := a\n?? LEN(a[1][1][1])", "1"},
  });
}

TEST(Vm, ComparisonsFollowSetExact) {
  expect_cases({
      {"= is a prefix comparison while EXACT is off",
       "?? 'abc' = 'ab', 'ab' = 'abc', 'abc' == 'ab', 'ab' != 'abc'", ".T. .F. .F. .T."},
      {"SET EXACT ON compares texts in full",
       "SET EXACT ON\n?? 'abc' = 'ab', 'ab ' = 'ab', 'abc' == 'abc'\nSET EXACT OFF\n"
       "?? 'abc' = 'ab'",
       ".F. .T. .T..T."},
  });
}

TEST(Vm, SettingsShapeWhatIsShown) {
  ProgramRun run;
  // The system date the program sees: 5 March 1994.
  platform::Regs r;
  r.ax = 0x2B00;
  r.cx = 1994;
  r.dx = 0x0305;
  run.session.machine.interrupt(0x21, r);
  EXPECT_EQ(run.program("d := DATE()\n?? d, VALTYPE(d), (d + 1) - d\nSET DATE GERMAN\n? d\n"
                        "SET CENTURY ON\n? d\nSET DATE TO ANSI\n? d\n"
                        "? 1 / 4\nSET DECIMALS TO 4\n? 1 / 4\nSET FIXED ON\n? 1.5"),
            "03/05/94 D 1|05.03.94|05.03.1994|1994.03.05|0.25|0.2500|1.5000");
  EXPECT_EQ(run.program("SET DECIMALS TO -1"),
            "error: argument error: SET DECIMALS in T (t.prg:1)");
  EXPECT_EQ(run.program("SET EXACT (5)"), "error: type mismatch: SET EXACT (N) in T (t.prg:1)");
}

TEST(Vm, BuiltIns) {
  expect_cases({
      {"chr takes the low byte", "?? ASC(CHR(256)), ASC(CHR(321)), ASC(CHR(-1))", "0 65 255"},
      {"substr from the start and the end",
       "?? SUBSTR('abcdef', 2, 3), SUBSTR('abcdef', -2), SUBSTR('abc', 0, 1), "
       "LEN(SUBSTR('abc', 5))",
       "bcd ef a 0"},
      {"space and replicate of negative counts",
       "?? LEN(SPACE(-1)), LEN(REPLICATE('ab', -3)), REPLICATE('ab', 2)", "0 0 abab"},
      {"len of texts and arrays", "?? LEN('abc'), LEN({1, 2}), LEN(MEMO('xy'))", "3 2 2"},
      {"valtype and type",
       "x := 1\n?? VALTYPE('a'), VALTYPE(.T.), VALTYPE({}), TYPE('x'), TYPE('nothere'), "
       "TYPE('1 +')",
       "C L A N U UE"},
      {"empty", "?? EMPTY(''), EMPTY('  '), EMPTY(0), EMPTY(.F.), EMPTY({}), EMPTY('a'), EMPTY(1)",
       ".T. .T. .T. .T. .T. .F. .F."},
      {"procname and procline",
       "DO P\nPROCEDURE P\n?? PROCNAME(), PROCNAME(1), PROCLINE(), PROCLINE(1)", "P T 3 1"},
      {"a name the library exports", "?? VALTYPE(CENTER('ab', 6))", "C"},
  });
}

TEST(Vm, RuntimeErrors) {
  expect_cases({
      {"type mismatch names the operation and the types",
       "x := TOTAL()\nFUNCTION TOTAL\nRETURN 1 + 'a'",
       "error: type mismatch: + (N, C) in TOTAL (t.prg:3), called from T (t.prg:1)"},
      {"unknown variable", "?? nobody", "error: unknown variable NOBODY in T (t.prg:1)"},
      {"unknown function", "NOBODY()", "error: unknown function NOBODY in T (t.prg:1)"},
      {"argument error names the function", "?? LEN(5)",
       "error: argument error: LEN in T (t.prg:1)"},
      {"divide by zero", "?? 1 % 0", "error: divide by zero: % (N, N) in T (t.prg:1)"},
      {"overflow", "x := 1e300 * 1e300", "error: overflow: * (N, N) in T (t.prg:1)"},
      {"array index", "a := {1, 2}\n?? a[3]",
       "error: array index out of bounds: index 3, length 2 in T (t.prg:2)"},
      {"subscript of what is no array", "x := 1\n?? x[1]",
       "error: type mismatch: [] (N, N) in T (t.prg:2)"},
      {"a condition that is no logical", "IF 1\nENDIF",
       "error: type mismatch: condition (N) in T (t.prg:1)"},
      {"block recursion too deep", "b := {|| EVAL(b)}\nEVAL(b)",
       "error: recursion too deep in (b)T (t.prg:1), called from (b)T (t.prg:1), called from "
       "(b)T (t.prg:1), called from (b)T (t.prg:1), called from (b)T (t.prg:1), called from "
       "(b)T (t.prg:1), called from (b)T (t.prg:1), called from (b)T (t.prg:1), ... 991 more, "
       "called from T (t.prg:2)"},
      {"a macro of what is no text", "x := 5\n?? &x", "error: type mismatch: & (N) in T (t.prg:2)"},
      {"assignment through a macro that names nothing", "c := '1x'\n&c := 1",
       "error: macro error: \"1x\" is no name in T (t.prg:2)"},
      {"a for counter that is no number", "FOR i := 'a' TO 3\nNEXT",
       "error: type mismatch: FOR (C, N, N) in T (t.prg:1)"},
      {"a call through a macro of a name nothing defines", "f := 'NOPE'\n?? &f(1)",
       "error: unknown function NOPE in T (t.prg:2)"},
      {"a dimension past the limit", "DECLARE a[5000]",
       "error: array dimension out of range: 5000 (limit 4096) in T (t.prg:1)"},
      {"too many elements in all", "DECLARE a[4000, 4000]",
       "error: array too large: more than 1048576 elements in T (t.prg:1)"},
      {"a text past the limit", "x := SPACE(1048576) + 'x'",
       "error: '+': text longer than the limit of 1048576 bytes in T (t.prg:1)"},
  });
}

// A deep recursion's stack shows its innermost calls and the outermost.
TEST(Vm, RecursionMessagesStartWithTheirCause) {
  ProgramRun run;
  EXPECT_EQ(run.program("F()\nFUNCTION F\nRETURN F()"),
            "error: recursion too deep in F (t.prg:3), called from F (t.prg:3), called from F "
            "(t.prg:3), called from F (t.prg:3), called from F (t.prg:3), called from F (t.prg:3), "
            "called from F (t.prg:3), called from F (t.prg:3), ... 991 more, called from T "
            "(t.prg:1)");
}

TEST(Vm, StepBudgetStopsEveryLoop) {
  const char* programs[] = {
      "DO WHILE .T.\nENDDO",
      "FOR i := 1 TO 1e15\nNEXT",
      "F()\nFUNCTION F\nRETURN IIF(.T., 1, 0) + G()\nFUNCTION G\nRETURN F()",
      "x := 'x'\nDO WHILE .T.\n x := &('x')\nENDDO",
  };
  for (const char* p : programs) {
    ProgramRun run;
    run.rt.limits().budget = 1500;
    const std::string r = run.program(p);
    EXPECT_NE(r.find("step budget of 1500 used up"), std::string::npos) << p << ": " << r;
  }
  // What a program makes counts too, so that a budget bounds its memory.
  const char* hungry[] = {
      "a := {}\nDO WHILE .T.\n a := {a, SPACE(1048576)}\nENDDO",
      ("s := SPACE(1000000)\nn := 0\nDO WHILE .T.\n n++\n &('v' + CHR(65 + n % 26) + "
       "CHR(65 + n / 26 % 26)) := s + 'x'\nENDDO"),
      "DECLARE a[4096, 256]",
      "t := REPLICATE('ab', 500000)\nb := {}\nDO WHILE .T.\n b := {b, t, t, t}\n c := t\nENDDO",
  };
  ProgramRun printer;
  printer.rt.limits().budget = 1500;
  EXPECT_NE(printer.program("s := SPACE(1000000)\nDO WHILE .T.\n ?? s\nENDDO")
                .find("step budget of 1500 used up (output)"),
            std::string::npos);
  for (const char* p : hungry) {
    ProgramRun run;
    run.rt.limits().budget = 1500;
    const std::string r = run.program(p);
    EXPECT_NE(r.find("step budget of 1500 used up (memory)"), std::string::npos) << p << ": " << r;
  }
}

TEST(Vm, AnInterruptStopsTheRunPastEveryHandler) {
  ProgramRun run;
  std::atomic<bool> stop{true};
  run.rt.limits().interrupt = &stop;
  ASSERT_TRUE(run.rt.load("t.prg",
                          "ERRORBLOCK({|e| BREAK(e)})\nBEGIN SEQUENCE\n ? 'in'\nRECOVER\n"
                          " ? 'caught'\nEND\n? 'after'",
                          {}, run.diagnostics));
  EXPECT_THROW(run.rt.call("T"), Interrupted);
  EXPECT_EQ(run.screen(), "");
  // Cleared, the runtime goes on; a loop without a line of its own is
  // stopped when the flag comes while it runs.
  stop = false;
  EXPECT_EQ(run.program("? 'again'"), "again");
  ASSERT_TRUE(run.rt.load("l.prg", "DO WHILE .T.\nENDDO", {}, run.diagnostics));
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
  });
  EXPECT_THROW(run.rt.call("L"), Interrupted);
  later.join();
}

TEST(Vm, ConsoleOutputGoesThroughTheTeletype) {
  ProgramRun run;
  ASSERT_EQ(run.program("?? 'a', 'b'\n? 'c'\n?? 'd'\n? 12"), "a b|cd|12");
  // ? starts a new line before its items; numbers keep their width.
  const auto row = [&](int r) {
    std::string s;
    for (int c = 0; c < 12; ++c)
      s += static_cast<char>(
          run.session.machine.mem().read8(0xB800, static_cast<uint16_t>((r * 80 + c) * 2)));
    return s;
  };
  EXPECT_EQ(row(0), "a b         ");
  EXPECT_EQ(row(2), "        12  ");
}

TEST(Vm, QuitEndsTheProgramThroughDos) {
  ProgramRun run;
  ASSERT_TRUE(run.rt.load("t.prg", "?? 'before'\nQUIT\n?? 'after'", {}, run.diagnostics));
  EXPECT_THROW(run.rt.call("T"), platform::ProgramEnd);
  EXPECT_EQ(run.screen(), "before");
}

TEST(Vm, InkeyWaitsInTimerTicks) {
  ProgramRun run;
  ASSERT_TRUE(run.rt.load("t.prg", "RETURN INKEY(1)", {}, run.diagnostics));
  run.rt.limits().budget = 1000000;
  EXPECT_EQ(run.rt.call("T").num, 0);
  // A second of waiting is 19 ticks, besides the line and the call.
  EXPECT_EQ(run.rt.limits().spent, 19u + 1u + 1u);
  // A key in the BIOS buffer comes at once; INKEY(0) with none never would.
  platform::Regs r;
  r.ax = 0x0500;
  r.cx = 0x1E61;  // 'a'
  run.session.machine.interrupt(0x16, r);
  EXPECT_EQ(run.rt.call("T").num, 97);
  ASSERT_TRUE(run.rt.load("u.prg", "RETURN INKEY(0)", {}, run.diagnostics));
  EXPECT_THROW(run.rt.call("U"), platform::NoKeyComing);
}

TEST(Vm, InkeyAsksTheInputSourceWhileItWaits) {
  ProgramRun run;
  ASSERT_TRUE(run.rt.load("t.prg", "RETURN INKEY(0)", {}, run.diagnostics));
  // A source that types 'b' on its third poll.
  int polls = 0;
  run.session.machine.dev().kbd.input_poll = [&] {
    if (++polls == 3) {
      platform::Regs r;
      r.ax = 0x0500;
      r.cx = 0x3062;
      run.session.machine.interrupt(0x16, r);
    }
    return true;
  };
  EXPECT_EQ(run.rt.call("T").num, 98);
  EXPECT_EQ(polls, 3);
  // A source that has nothing more to type ends a wait for ever.
  run.session.machine.dev().kbd.input_poll = [] { return false; };
  EXPECT_THROW(run.rt.call("T"), platform::NoKeyComing);
  run.session.machine.dev().kbd.input_poll = nullptr;
}

TEST(Vm, CyclesThroughArraysAndBlocksAreFreed) {
  const size_t before = host::live_arrays();
  {
    ProgramRun run;
    EXPECT_EQ(run.program("LOCAL b\nb := {|| b}\na := {1}\na[1] := a\nc := {{|| c}}\n?? 'ok'"),
              "ok");
  }
  EXPECT_EQ(host::live_arrays(), before);
}

}  // namespace
}  // namespace kelter::language
