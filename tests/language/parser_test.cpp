// The parser: expressions by the dialect's precedence, every statement and
// block, the two modes, the errors of a file and the bounds that keep any
// input from exhausting the stack or memory.
#include "language/parser.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "language/ast_dump.hpp"

namespace kelter::language {
namespace {

std::string repeat(std::string_view s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

std::string messages(const Diagnostics& ds) {
  std::string out;
  for (const Diagnostic& d : ds)
    out += (out.empty() ? "" : "|") + std::to_string(d.line) + ":" + std::to_string(d.column) +
           ": " + d.message;
  return out;
}

// A program file's tree, or its errors when it has any.
std::string program(std::string_view source) {
  ParseResult r = parse_program("t.prg", source);
  if (!r.diagnostics.empty()) return messages(r.diagnostics);
  return dump(r.program);
}

// The tree of one expression by the program rules.
std::string expression(std::string_view text) {
  std::string message;
  std::optional<ExprPtr> e = parse_macro_expression(text, message);
  return e ? dump(**e) : "error: " + message;
}

// One script statement's tree, "incomplete" or its errors.
std::string script(std::string_view lines, uint32_t first_line = 1) {
  ScriptChunk c = parse_script(lines, first_line);
  if (!c.complete) return "incomplete";
  if (!c.diagnostics.empty()) return messages(c.diagnostics);
  std::string out = dump(c.statements);
  for (const Procedure& p : c.procedures) out += "FUNCTION " + p.name + "\n" + dump(p.body, 1);
  return out;
}

TEST(Parser, ExpressionsFollowTheDialectsPrecedence) {
  const struct {
    const char* text;
    const char* tree;
  } cases[] = {
      {"1 + 2 * 3 - 4", "(- (+ 1 (* 2 3)) 4)"},
      {"2 ** 3 ^ 2 * 2", "(* (** (** 2 3) 2) 2)"},
      {"-2 ^ 2", "(** (- 2) 2)"},
      {"a % b / c", "(/ (% A B) C)"},
      {"a + b = c $ d", "($ (= (+ A B) C) D)"},
      {".NOT. a = b .AND. c .OR. d", "(.OR. (.AND. (.NOT. (= A B)) C) D)"},
      {"!a == b", "(.NOT. (== A B))"},
      {"a .or. b .and. !c", "(.OR. A (.AND. B (.NOT. C)))"},
      {"a # b .or. a <> b .or. a != b", "(.OR. (.OR. (!= A B) (!= A B)) (!= A B))"},
      {"a <= b .AND. a >= b .AND. a < b", "(.AND. (.AND. (<= A B) (>= A B)) (< A B))"},
      {"x := y += 2 * 3", "(:= X (+= Y (* 2 3)))"},
      {"a[1] -= b *= c /= 2", "(-= A[1] (*= B (/= C 2)))"},
      {"x++ + --y", "(+ (X ++) (-- Y))"},
      {"- -x", "(- (- X))"},
      {"+x", "(+ X)"},
  };
  for (const auto& c : cases) EXPECT_EQ(expression(c.text), c.tree) << c.text;
}

TEST(Parser, OperandsOfEveryKind) {
  const struct {
    const char* text;
    const char* tree;
  } cases[] = {
      {"12.50 + 0x1F + .5", "(+ (+ 12.50 31) 0.5)"},
      {"\"a\" + 'b' + [c]", "(+ (+ \"a\" \"b\") \"c\")"},
      {".t. .AND. .N. .or. NIL", "(.OR. (.AND. .T. .F.) NIL)"},
      {"f(, 1, @a, )", "F(NIL, 1, @A, NIL)"},
      {"f()", "F()"},
      {"a[1][2, 3]", "A[1, 2, 3]"},
      {"f(1)[2]", "F(1)[2]"},
      {"{1, {2}, , {}}", "{1, {2}, NIL, {}}"},
      {"{|x, y| x + y, x * y}", "{|X, Y| (+ X Y), (* X Y)}"},
      {"{|| }", "{|| }"},
      {"M->x + MEMVAR->y + memv->z", "(+ (+ M->X M->Y) M->Z)"},
      {"&name + &(a + b) + &c.", "(+ (+ &NAME &((+ A B))) &C)"},
      {"&f(1, @a)", "&F(1, @A)"},
      {"&f.(1)", "&F(1)"},
      {"abcdefghijklmn + 1", "(+ ABCDEFGHIJ 1)"},
      {"x :=", "error: unexpected end of statement"},
      {"(1", "error: expected )"},
      {"f(1 2)", "error: expected ',' or ')'"},
      {"{1 2}", "error: expected }"},
      {"f(@1)", "error: '@' needs a variable"},
      {"1 := 2", "error: expected a variable to assign to"},
      {"++1", "error: expected a variable after ++"},
      {"FIELD->x", "error: unknown alias FIELD->"},
      {"1 2", "error: expected end of expression"},
      {"x\n\n", "X"},
      {"x\ny", "error: expected end of expression"},
      {"", "error: unexpected end of statement"},
  };
  for (const auto& c : cases) EXPECT_EQ(expression(c.text), c.tree) << c.text;
}

TEST(Parser, StatementsOfAProgram) {
  const struct {
    const char* source;
    const char* tree;
  } cases[] = {
      {"? 1, \"a\"\n??\n?", "? 1, \"a\"\n?? \n? \n"},
      {"LOCAL a := 1, b[10], c[2, 3]\nSTATIC d[2][3]\nPRIVATE e\nPUBLIC f := .t.\nDECLARE g[5]",
       "LOCAL A := 1, B[10], C[2, 3]\nSTATIC D[2, 3]\nPRIVATE E\nPUBLIC F := .T.\nPRIVATE G[5]\n"},
      {"PARAMETERS a, b\nRELEASE a, b\nRELEASE ALL\nRELEASE ALL LIKE a*\nRELE ALL EXCEPT ?b*",
       "PARAMETERS A, B\nRELEASE A, B\nRELEASE ALL\nRELEASE ALL LIKE A*\nRELEASE ALL EXCEPT ?B*\n"},
      {"STORE 0 TO a, b[1], &c", "STORE 0 TO A, B[1], &C\n"},
      {"x = 1\nx[2] = 3\nx++\n--x\nx += 1\n(x = 1)\nf(x)\nx == 1",
       "(:= X 1)\n(:= X[2] 3)\n(X ++)\n(-- X)\n(+= X 1)\n= (= X 1)\n= F(X)\n= (== X 1)\n"},
      {"IF a\n? 1\nELSEIF b\n? 2\nELSE\n? 3\nENDIF",
       "IF A\n  ? 1\nELSEIF B\n  ? 2\nELSE\n  ? 3\nENDIF\n"},
      {"IF (a)\nENDI\nIF b\nEND", "IF A\nENDIF\nIF B\nENDIF\n"},
      {"DO WHILE a < 3\nIF b\nEXIT\nENDIF\nLOOP\nENDDO\nWHILE .T.\nEND",
       "WHILE (< A 3)\n  IF B\n    EXIT\n  ENDIF\n  LOOP\nENDDO\nWHILE .T.\nENDDO\n"},
      {"FOR i := 1 TO 10 STEP -1\nNEXT i\nFOR j = a TO b\nENDFOR",
       "FOR I := 1 TO 10 STEP (- 1)\nNEXT\nFOR J := A TO B\nNEXT\n"},
      {"DO CASE\n* only a comment\nCASE a = 1\n? 1\nCASE (b)\nOTHERWISE\n? 3\nENDCASE",
       "DO CASE\nCASE (= A 1)\n  ? 1\nCASE B\nOTHERWISE\n  ? 3\nENDCASE\n"},
      {"RETURN\nRETURN (x)\nRETU x + 1", "RETURN\nRETURN X\nRETURN (+ X 1)\n"},
      {"DO proc\nDO proc WITH a, 1, , @b\nDO &p WITH x\nDO (p + \"2\")",
       "DO PROC\nDO PROC WITH A, 1, NIL, B\nDO &P WITH X\nDO &((+ P \"2\"))\n"},
      {"BEGIN SEQUENCE\nBREAK\nRECOVER USING e\nBREAK e\nEND SEQUENCE\nBEGI SEQU\nEND",
       "BEGIN SEQUENCE\n  = BREAK()\nRECOVER USING E\n  = BREAK(E)\nEND\nBEGIN SEQUENCE\nEND\n"},
      {"QUIT\nCANCEL\nCANC", "QUIT\nCANCEL\nCANCEL\n"},
      {"SET EXACT ON\nSET DECIMALS TO 4\nSET DATE TO GERMAN\nSET DATE british\n"
       "SET CENTURY off\nSET EXACT (lFlag)\nSET EPOCH TO 1950 + 1\nSET DECIMALS TO",
       "SET EXACT ON\nSET DECIMALS (4)\nSET DATE GERMAN (GERMAN)\nSET DATE BRITISH (BRITISH)\n"
       "SET CENTURY OFF\nSET EXACT (LFLAG)\nSET EPOCH ((+ 1950 1))\nSET DECIMALS\n"},
  };
  for (const auto& c : cases) {
    const std::string tree = program(c.source);
    ASSERT_TRUE(tree.starts_with("PROCEDURE T implicit\n")) << c.source << "\n" << tree;
    std::string body;
    for (size_t i = tree.find('\n') + 1; i < tree.size();) {
      const size_t end = tree.find('\n', i);
      body += tree.substr(i + 2, end - i - 2) + "\n";
      i = end + 1;
    }
    EXPECT_EQ(body, c.tree) << c.source;
  }
}

// Each screen, key, data-entry, menu and printer command stands for calls of
// the runtime's internal functions, with every clause in its argument place.
TEST(Parser, CommandsStandForCallsOfTheRuntime) {
  const struct {
    const char* source;
    const char* tree;
  } cases[] = {
      {"CLS\nCLEAR\nCLEA SCREEN\nCLEAR GETS\nCLEAR TYPEAHEAD",
       "CLS: __CLS()\n"
       "CLEAR: __CLS(), __KILLREAD()\n"
       "CLEAR SCREEN: __CLS()\n"
       "CLEAR GETS: __KILLREAD()\n"
       "CLEAR TYPEAHEAD: __KEYBOARD()\n"},
      {"@ 1, 2 SAY x PICT \"99\" COLOR \"W+/B\"\n@ r, c\n@ 1, 2 CLEAR\n@ 1, 2 CLEAR TO 3, 4",
       "@ SAY: __SAY(1, 2, X, \"99\", \"W+/B\")\n"
       "@: __CLEARAT(R, C, R, MAXCOL())\n"
       "@ CLEAR: __CLEARAT(1, 2, MAXROW(), MAXCOL())\n"
       "@ CLEAR: __CLEARAT(1, 2, 3, 4)\n"},
      {"@ 1, 2 TO 3, 4\n@ 1, 2 TO 3, 4 DOUBLE COLOUR k\n@ 1, 2, 3, 4 BOX s + \" \"",
       "@ TO: __BOXAT(1, 2, 3, 4, 1, NIL)\n"
       "@ TO: __BOXAT(1, 2, 3, 4, 2, K)\n"
       "@ BOX: __BOXAT(1, 2, 3, 4, (+ S \" \"), NIL)\n"},
      {"@ 1, 2 GET a[i] PICTURE \"@!\" VALID f(a[i]) WHEN .T. RANGE 1, 9 COLOR k",
       "@ GET: __GET(1, 2, {|__GETVAL, __GETSET| IIF(__GETSET, (:= A[I] __GETVAL), A[I])}, \"A\", "
       "\"@!\", {|| F(A[I])}, {|| .T.}, .T., 1, 9, K)\n"},
      {"@ 1, 2 SAY \"Name\" GET m->n\n@ 1, 2 GET x RANGE , 9",
       "@ SAY GET: __SAY(1, 2, \"Name\", NIL, NIL), __GET(ROW(), (+ COL() 1), {|__GETVAL, "
       "__GETSET| IIF(__GETSET, (:= M->N __GETVAL), M->N)}, \"N\", NIL, NIL, NIL, .F., NIL, NIL, "
       "NIL)\n"
       "@ GET: __GET(1, 2, {|__GETVAL, __GETSET| IIF(__GETSET, (:= X __GETVAL), X)}, \"X\", NIL, "
       "NIL, NIL, .T., NIL, 9, NIL)\n"},
      {"@ 1, 2 PROMPT \"Eins\" MESSAGE \"m\"\nMENU TO n\nREAD\nREAD SAVE",
       "@ PROMPT: __PROMPT(1, 2, \"Eins\", \"m\")\n"
       "MENU TO: (:= N __MENUTO({|| N}, \"N\"))\n"
       "READ: __READ()\n"
       "READ: __READ(.T.)\n"},
      {"SAVE SCREEN\nSAVE SCREEN TO s\nRESTORE SCREEN\nREST SCREEN FROM s",
       "SAVE SCREEN: __SAVESCR()\n"
       "SAVE SCREEN: (:= S SAVESCREEN(0, 0, MAXROW(), MAXCOL()))\n"
       "RESTORE SCREEN: __RESTSCR()\n"
       "RESTORE SCREEN: RESTSCREEN(0, 0, MAXROW(), MAXCOL(), S)\n"},
      {"KEYBOARD CHR(13)\nWAIT\nWAIT \"x\" TO k\nWAIT TO k\nEJECT",
       "KEYBOARD: __KEYBOARD(CHR(13))\n"
       "WAIT: __WAIT()\n"
       "WAIT: (:= K __WAIT(\"x\"))\n"
       "WAIT: (:= K __WAIT())\n"
       "EJECT: __EJECT()\n"},
      {"SET COLOR TO W+/B, N/W  && bright\nSET COLOUR TO\nSET COLOR TO (c)\nSET COLO TO &c\n"
       "SET PRINTER TO &(f + \".txt\")",
       "SET COLOR: __SET(\"COLOR\", \"W+/B, N/W\")\n"
       "SET COLOR: __SET(\"COLOR\", NIL)\n"
       "SET COLOR: __SET(\"COLOR\", C)\n"
       "SET COLOR: __SET(\"COLOR\", C)\n"
       "SET PRINTER: __SET(\"PRINTER\", (+ F \".txt\"))\n"},
      {"SET PRINTER ON\nSET PRINTER TO C:\\LIST.TXT\nSET PRINTER TO\nSET DEVICE TO PRINTER",
       "SET PRINTER: __SET(\"PRINTER\", .T.)\n"
       "SET PRINTER: __SET(\"PRINTER\", \"C:\\x5CLIST.TXT\")\n"
       "SET PRINTER: __SET(\"PRINTER\", NIL)\n"
       "SET DEVICE: __SET(\"DEVICE\", \"PRINTER\")\n"},
      {"SET KEY 28 TO HELP\nSET KEY -1 TO\nSET MESSAGE TO 24 CENTER\nSET MESSAGE TO",
       "SET KEY: __SET(\"KEY\", 28, \"HELP\")\n"
       "SET KEY: __SET(\"KEY\", (- 1), NIL)\n"
       "SET MESSAGE: __SET(\"MESSAGE\", 24, .T.)\n"
       "SET MESSAGE: __SET(\"MESSAGE\", NIL)\n"},
      {"SET DELIMITERS TO DEFAULT\nSET DELIMITERS TO \"[]\"\nSET WRAP ON\nSET CURSOR (lOn)\n"
       "SET CONFIRM OFF\nSET TYPEAHEAD TO 20",
       "SET DELIMITERS: __SET(\"DELIMITERS\", \"DEFAULT\")\n"
       "SET DELIMITERS: __SET(\"DELIMITERS\", \"[]\")\n"
       "SET WRAP: __SET(\"WRAP\", .T.)\n"
       "SET CURSOR: __SET(\"CURSOR\", LON)\n"
       "SET CONFIRM: __SET(\"CONFIRM\", .F.)\n"
       "SET TYPEAHEAD: __SET(\"TYPEAHEAD\", 20)\n"},
  };
  for (const auto& c : cases) {
    const std::string tree = program(c.source);
    std::string body;
    for (size_t i = tree.find('\n') + 1; i < tree.size();) {
      const size_t end = tree.find('\n', i);
      body += tree.substr(i + 2, end - i - 2) + "\n";
      i = end + 1;
    }
    EXPECT_EQ(body, c.tree) << c.source;
  }
}

TEST(Parser, CommandWordsAreVariablesWhenAssigned) {
  const struct {
    const char* source;
    const char* tree;
  } cases[] = {
      {"set := 1", "(:= SET 1)\n"},      {"case++", "(CASE ++)\n"},
      {"return = 2", "(:= RETURN 2)\n"}, {"local[1] := 2", "(:= LOCAL[1] 2)\n"},
      {"next += 1", "(+= NEXT 1)\n"},    {"IF (x)\nENDIF", "IF X\nENDIF\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(script(c.source), c.tree) << c.source;
}

TEST(Parser, ProceduresOfAFile) {
  EXPECT_EQ(
      program("? 1\nPROCEDURE main\nDO sub WITH 1\nRETURN\n"
              "func Sub(a, b)\nRETURN a\nENDFUNC\nFUNCTION g()\n"
              "procedure ToolongProcedureName\nENDPROCEDURE\nSTATIC FUNCTION h\nLOCAL a = 1\n"),
      "PROCEDURE T implicit\n  ? 1\nPROCEDURE MAIN\n  DO SUB WITH 1\n  RETURN\n"
      "FUNCTION SUB(A, B)\n  RETURN A\nFUNCTION G()\nPROCEDURE TOOLONGPRO\nFUNCTION H()\n  LOCAL A "
      ":= 1\n");
  // No statement before the first procedure: no implicit one; its name is
  // the file's base name.
  EXPECT_EQ(program("* head\n\nPROCEDURE p\n"), "PROCEDURE P\n");
  ParseResult r = parse_program("dir/Very-long-name.prg", "? 1");
  ASSERT_EQ(r.program.procedures.size(), 1u);
  EXPECT_EQ(r.program.procedures[0].name, "VERY-LONG-");
  EXPECT_TRUE(r.program.procedures[0].implicit);
}

TEST(Parser, EveryErrorOfAFileIsReportedWithItsPlace) {
  const struct {
    const char* source;
    const char* errors;
  } cases[] = {
      {"x := (1 +\n? 2\ny := )\n", "1:10: unexpected end of statement|3:6: unexpected token ')'"},
      {"IF a\n? 1\n", "3:1: expected ENDIF for the IF of line 1"},
      {"DO WHILE a\nIF b\nENDDO\n", "3:1: expected ENDIF for the IF of line 2"},
      {"FOR i := 1 TO 2\nPROCEDURE p\n", "2:1: expected NEXT for the FOR of line 1"},
      {"ENDIF\nELSE\nNEXT\nENDCASE\nRECOVER\nEND\n",
       "1:1: ENDIF without IF|2:1: ELSE without IF|3:1: NEXT without FOR|"
       "4:1: ENDCASE without DO CASE|5:1: RECOVER without BEGIN SEQUENCE|6:1: END without a block"},
      {"IF x\nELSE\nELSE\nENDIF", "3:1: second ELSE for the IF of line 1"},
      {"IF x\nELSE IF y\nENDIF\nDO CASE\nOTHERWISE 1\nENDCASE",
       "2:6: expected end of statement|5:11: expected end of statement"},
      {"DO CASE\n? 1\nCASE a\nENDCASE", "2:1: expected CASE after the DO CASE of line 1"},
      {"FOR i := 1 TO 2\nNEXT j", "2:6: NEXT J for the FOR I of line 1"},
      {"FOR i 1 TO 2\nNEXT", "1:7: expected := or = after the counter"},
      {"EXIT\nDO WHILE .T.\nLOOP\nENDDO", "1:1: EXIT outside a loop"},
      {"ZAP\n@ 1, 2 SHOW \"x\"\nPACK ALL\nCLEAR ALL\n",
       "1:1: unknown command ZAP|2:8: expected SAY, GET, PROMPT, CLEAR, TO or BOX after @ row, "
       "column|3:1: unknown command PACK|4:7: expected SCREEN, GETS or TYPEAHEAD after CLEAR"},
      {"@ 1, 2 SAY 1 VALID .T.\n@ 1, 2 GET x PICTURE 1 PICTURE 2\n@ 1, 2 GET 3\nMENU TO\n"
       "SET KEY 28 HELP\n@ 1, 2, 3 BOX \"\"\n",
       "1:14: unexpected VALID|2:24: PICTURE given twice|3:12: expected a variable after "
       "GET|4:8: unexpected end of statement|5:12: expected TO after SET KEY and the "
       "key|6:11: expected ,"},
      {"PROCEDURE a\nFUNCTION b\nPROCEDURE A\n", "3:1: A is defined twice (first in line 1)"},
      {"BEGIN x\nSET\nSET EXACT\nDO 1\n",
       "1:7: expected SEQUENCE after BEGIN|2:4: expected a setting after SET|"
       "3:10: expected ON, OFF, TO or a value after SET EXACT|4:4: expected a procedure name after "
       "DO"},
      {"STORE 1 TO 2\nLOCAL 1\nRELEASE ALL LIKE\n",
       "1:12: expected a variable after TO|2:7: expected a variable name|"
       "3:13: expected a pattern after LIKE"},
      {"x := \"a\" + ;\n  'b\n? 1 ;", "2:3: unterminated string"},
  };
  for (const auto& c : cases) EXPECT_EQ(program(c.source), c.errors) << c.source;
  // The file's name comes with each error.
  ParseResult r = parse_program("menu.prg", "?)");
  ASSERT_EQ(r.diagnostics.size(), 1u);
  EXPECT_EQ(format_diagnostic(r.diagnostics[0]), "menu.prg:1:2: error: unexpected token ')'");
}

TEST(Parser, AScriptStatementGoesOnWhileABlockIsOpenOrALineContinues) {
  const struct {
    const char* lines;
    const char* result;
  } cases[] = {
      {"x := 1 + ;", "incomplete"},
      {"x := 1 + ;\n  2", "(:= X (+ 1 2))\n"},
      {"IF a", "incomplete"},
      {"IF a\n  :type x\n", "incomplete"},
      {"IF a\n  :type x // y\nENDIF", "IF A\n  :type x // y\nENDIF\n"},
      {"DO CASE\nCASE a\n", "incomplete"},
      {"BEGIN SEQUENCE\nRECOVER", "incomplete"},
      {"FOR i := 1 TO 3\n? i\nNEXT", "FOR I := 1 TO 3\n  ? I\nNEXT\n"},
      // A function ends at the first RETURN of its outer level, or at
      // ENDFUNCTION; ENDFUNCTION on its own is accepted and ignored.
      {"FUNCTION f(a)\nIF a\nRETURN 1\nENDIF", "incomplete"},
      {"FUNCTION f(a)\nIF a\nRETURN 1\nENDIF\nRETURN 2",
       "FUNCTION F\n  IF A\n    RETURN 1\n  ENDIF\n  RETURN 2\n"},
      {"PROCEDURE p\n? 1\nENDPROC", "FUNCTION P\n  ? 1\n"},
      {"ENDFUNCTION", ""},
      // An error ends the statement at once, open block or not.
      {"IF a\n  y := (\n", "2:9: unexpected end of statement"},
      {"IF a\nENDDO", "2:1: ENDDO without DO WHILE"},
      {"ENDIF", "1:1: ENDIF without IF"},
      {"x := (1 +", "1:10: unexpected end of statement"},
  };
  for (const auto& c : cases) EXPECT_EQ(script(c.lines), c.result) << c.lines;
  // Lines count from the statement's first; names are kept whole.
  EXPECT_EQ(script("abcdefghijklmn := ;\n )", 41), "42:2: unexpected token ')'");
  EXPECT_EQ(script("abcdefghijklmn"), "= ABCDEFGHIJKLMN\n");
}

TEST(Parser, TheLineScanAgreesWithTheParserOnWhenAStatementEnds) {
  // Each script is fed a line at a time; after every line the scan's answer
  // must be the parser's (for lines without errors, and for words that close
  // no block, on which the parser ends the statement with an error).
  const char* scripts[] = {
      "x := 1\n? x",
      "x := 1 + ;\n 2 + ;  // more\n 3\n? x",
      "IF a\n? 1\nELSEIF b\nIF c\nENDIF\nELSE\n:type x\nENDIF\n? 2",
      "DO WHILE a\nFOR i := 1 TO 2\nLOOP\nENDF\nEND\nWHILE b\nENDD",
      "DO CASE\nCASE a\nDO CASE\nOTHERWISE\nENDCASE\nENDCASE",
      "BEGIN SEQUENCE\nBREAK\nRECOVER USING e\nEND SEQUENCE",
      "FUNCTION f(a)\nIF a\nRETURN 1\nENDIF\nRETURN 2\n? f(1)",
      "PROCEDURE p\n? 1\nENDPROC\nENDPROC",
      "FUNCTION f\nFUNCTION g\nRETURN 1",
      "STATIC FUNCTION f\nx := \"IF\" // IF\nRETURN x",
      "if := 1\ncase++\nend = 2\nDO whilex\nIF (a) ; \n  .AND. b\nENDIF",
      "ENDIF\nIF a\nENDDO\nDO CASE\nELSE\nFOR i = 1 TO 2\nFUNCTION f\nRETURN",
      "IF a\n\"open\nIF b\nEND\nEND",
  };
  for (const char* text : scripts) {
    std::vector<std::string> lines;
    for (size_t i = 0, j; i <= std::strlen(text); i = j + 1) {
      j = std::string_view(text).find('\n', i);
      if (j == std::string_view::npos) j = std::strlen(text);
      lines.emplace_back(text + i, j - i);
    }
    ScriptScan scan;
    std::string pending;
    uint32_t first = 1;
    for (uint32_t n = 1; n <= lines.size(); ++n) {
      pending += (pending.empty() ? "" : "\n") + lines[n - 1];
      const bool may_end = scan_script_line(scan, lines[n - 1]);
      const bool complete = parse_script(pending, first).complete;
      EXPECT_EQ(may_end, complete) << text << "\nat line " << n;
      if (complete) {
        pending.clear();
        scan = ScriptScan{};
        first = n + 1;
      }
    }
  }
}

TEST(Parser, ScriptsPrintWhatIsNoAssignmentOfItsOwn) {
  ScriptChunk c = parse_script("x := 1\n(x := 2)\nx\nx++\nf(x := 3)\nx = 4\n(x) = 4", 1);
  ASSERT_TRUE(c.complete);
  ASSERT_EQ(c.statements.size(), 7u);
  const bool quiet[] = {true, false, false, true, false, true, false};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(c.statements[i]->quiet, quiet[i]) << i;
  // A byte-order mark may open the script's first line.
  EXPECT_EQ(script("\xEF\xBB\xBF? 1"), "? 1\n");
}

TEST(Parser, PositionsAreWhereTheStatementOrOperatorIs) {
  ParseResult r = parse_program("t.prg", "\n  IF a\n    x := 1 + 2\n  ENDIF\n");
  ASSERT_TRUE(r.diagnostics.empty()) << messages(r.diagnostics);
  const Stmt& s = *r.program.procedures[0].body[0];
  EXPECT_EQ(s.pos.line, 2u);
  EXPECT_EQ(s.pos.column, 3u);
  const Expr& assign = *s.branches[0].body[0]->exprs[0];
  EXPECT_EQ(assign.pos.line, 3u);
  EXPECT_EQ(assign.pos.column, 7u);
  EXPECT_EQ(assign.kids[1]->pos.column, 12u);
}

TEST(Parser, ParenthesesAreMarkedOnWhatTheyHold) {
  // DO ... WITH (x) passes a value where DO ... WITH x passes the variable.
  ScriptChunk c = parse_script("DO p WITH (x), x, (a + 1)", 1);
  ASSERT_TRUE(c.complete && c.diagnostics.empty()) << messages(c.diagnostics);
  const std::vector<ExprPtr>& args = c.statements[0]->args;
  ASSERT_EQ(args.size(), 3u);
  EXPECT_TRUE(args[0]->parens);
  EXPECT_FALSE(args[1]->parens);
  EXPECT_TRUE(args[2]->parens);
  EXPECT_FALSE(args[2]->kids[0]->parens);
}

TEST(Parser, NestingIsBoundedWhateverTheInput) {
  const size_t n = 100000;
  const struct {
    const char* what;
    std::string text;
    const char* error;
  } cases[] = {
      {"parentheses", repeat("(", n) + "1" + repeat(")", n), "nested too deeply"},
      {"braces", repeat("{", n) + repeat("}", n), "nested too deeply"},
      {"calls", repeat("LEN(", n) + "\"\"" + repeat(")", n), "nested too deeply"},
      {"unary minus", repeat("-", n) + "1", "nested too deeply"},
      {"not", repeat(".NOT. ", n) + "x", "nested too deeply"},
      {"subscripts", "{1}" + repeat("[{1}", n) + repeat("]", n), "nested too deeply"},
      {"assignments", repeat("x := ", n) + "1", "nested too deeply"},
      {"blocks", repeat("{|| ", n) + "1" + repeat("}", n), "nested too deeply"},
      {"macros", repeat("&(", n) + "x" + repeat(")", n), "nested too deeply"},
      {"a long chain", "1" + repeat(" + 1", 2000), "too complex"},
      {"chains in calls", repeat("f(", 250) + "1" + repeat(" + 1 + 1 + 1 + 1 + 1)", 250),
       "too complex"},
  };
  for (const auto& c : cases) {
    ScriptChunk chunk = parse_script(c.text, 1);
    ASSERT_EQ(chunk.diagnostics.size(), 1u) << c.what;
    EXPECT_NE(chunk.diagnostics[0].message.find(c.error), std::string::npos)
        << c.what << ": " << chunk.diagnostics[0].message;
  }
  // Within the limits nesting works.
  EXPECT_EQ(script(repeat("(", 200) + "-1" + repeat(")", 200)), "= (- 1)\n");
  EXPECT_TRUE(parse_script("1" + repeat(" + 1", 1000), 1).diagnostics.empty());
  // Blocks inside blocks are bounded too.
  ParseResult deep = parse_program("t.prg", repeat("IF x\n", 300) + repeat("ENDIF\n", 300));
  ASSERT_FALSE(deep.diagnostics.empty());
  EXPECT_EQ(deep.diagnostics[0].message, "blocks nested too deeply (limit 256 levels)");
  EXPECT_TRUE(
      parse_program("t.prg", repeat("IF x\n", 200) + repeat("ENDIF\n", 200)).diagnostics.empty());
}

TEST(Parser, ALongLineOfSmallTokensParses) {
  std::string line = "a := {";
  for (int i = 0; i < 200000; ++i) line += "1,";
  line += "1}";
  ScriptChunk c = parse_script(line, 1);
  ASSERT_TRUE(c.diagnostics.empty()) << messages(c.diagnostics);
  EXPECT_EQ(c.statements[0]->exprs[0]->kids[1]->kids.size(), 200001u);
  // A run of subscripts is one Index, made in time in proportion to it.
  c = parse_script("a" + repeat("[1]", 200000), 1);
  ASSERT_TRUE(c.diagnostics.empty()) << messages(c.diagnostics);
  EXPECT_EQ(c.statements[0]->exprs[0]->kids.size(), 200001u);
}

TEST(Parser, ErrorsOfAGarbageFileAreCappedAndArbitraryBytesNeverCrash) {
  ParseResult r = parse_program("t.prg", repeat(")\n", 5000));
  EXPECT_EQ(r.diagnostics.size(), 1001u);
  EXPECT_EQ(r.diagnostics.back().message, "too many errors: the rest are not reported");
  // Random bytes and random mixes of the language's own words, in every
  // entry point.
  const char* words[] = {"IF ",
                         "ENDIF",
                         "DO ",
                         "WHILE ",
                         "CASE ",
                         "FOR ",
                         "NEXT",
                         "\n",
                         ";",
                         "(",
                         ")",
                         "[",
                         "]",
                         "{",
                         "}",
                         "|",
                         "&",
                         ":=",
                         "=",
                         "\"",
                         "'",
                         "FUNCTION ",
                         "RETURN ",
                         "x",
                         "1",
                         ".T.",
                         ",",
                         "@",
                         "->",
                         "M",
                         "/*",
                         "*/",
                         "BEGIN SEQUENCE",
                         "END",
                         "SET ",
                         "TO ",
                         "RELEASE ALL LIKE "};
  std::mt19937 rng(17);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const size_t len = rng() % 80;
    for (size_t i = 0; i < len; ++i) {
      if (round % 2 == 0)
        text += static_cast<char>(rng() % 256);
      else
        text += words[rng() % std::size(words)];
    }
    parse_program("f.prg", text);
    parse_program("f.prg", text, SourceOptions{true});
    parse_script(text, 1);
    ScriptScan scan;
    for (size_t i = 0, j; i <= text.size(); i = j + 1) {
      j = std::min(text.find('\n', i), text.size());
      scan_script_line(scan, std::string_view(text).substr(i, j - i));
    }
    std::string message;
    parse_macro_expression(text, message);
  }
}

}  // namespace
}  // namespace kelter::language
