// The syntax tree of the procedure language, as the parser builds it and the
// compiler reads it: expressions, statements, procedures and a program file.
// Names are upper case (program files keep their first ten characters, as the
// host's symbol table does; call scripts keep them whole). Text literals hold
// code page 437 bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelter::language {

// A place in a source: 1-based line (a script's physical line) and column.
struct Pos {
  uint32_t line = 0;
  uint32_t column = 0;
};

enum class ExprKind : uint8_t {
  Number,   // number, decimals and digits: as written (12.50 has 2 and 2); 0x4F is whole
            // with digits 0 (not written in decimal)
  String,   // text: the literal's bytes
  Logical,  // logical
  Nil,      //
  Var,      // text: the name; memvar: written M->NAME or MEMVAR->NAME
  Macro,    // &name (text: the name) or &(expr) (kids[0]): a text compiled at run time
  Index,    // kids[0][kids[1]]...: kids[0] the array, kids[1..] the subscripts a[i, j] or a[i][j]
  Call,     // text: the function's name; kids: the arguments (a Nil-kind kid for an empty one);
            // byref: one per kid, true for an argument written @var; kids[0] of a call
            // through a macro: see macro_call (its byref[0] is false)
  Unary,    // op: Neg, Plus, Not; kids[0]
  Binary,   // op; kids[0] op kids[1]
  Assign,   // op: Assign (:=, or = at statement level), AddAssign ...; kids[0] the target
            // (Var, Index or Macro), kids[1] the value
  IncDec,   // op: PreInc, PreDec, PostInc, PostDec; kids[0] the target
  Array,    // {kids...}
  Block,    // {|params| kids...}: params, the expressions; the value is the last one's
};

enum class Op : uint8_t {
  None,
  // Unary
  Neg,
  Plus,
  Not,
  // Binary, by precedence from high to low
  Power,  // ** and ^
  Mul,
  Div,
  Mod,
  Add,
  Sub,
  Eq,       // =  (a prefix comparison of texts while SET EXACT is OFF)
  ExactEq,  // ==
  Ne,       // != <> #
  Lt,
  Le,
  Gt,
  Ge,
  Contains,  // $
  And,       // .AND.
  Or,        // .OR.
  // Assignments
  Assign,     // := (and = where a statement assigns)
  AddAssign,  // +=
  SubAssign,  // -=
  MulAssign,  // *=
  DivAssign,  // /=
  // Increments
  PreInc,
  PreDec,
  PostInc,
  PostDec,
};

// An operator as the language writes it ("**", ".AND.", "++"; "" for None).
const char* op_symbol(Op op);

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
  ExprKind kind = ExprKind::Nil;
  Op op = Op::None;
  Pos pos;
  bool logical = false;
  bool memvar = false;      // Var: M->NAME, MEMVAR->NAME
  bool macro_call = false;  // Call: the name is a macro, kids[0] its Macro expression and
                            // the arguments follow from kids[1] on
  uint8_t decimals = 0;     // Number: digits written after the point
  uint32_t digits = 0;      // Number: digits written before the point (.5 has 0)
  double number = 0;        // Number
  std::string text;         // String, Var, Macro, Call
  std::vector<ExprPtr> kids;
  std::vector<bool> byref;          // Call: one per argument
  std::vector<std::string> params;  // Block
  // Levels of the tree from here down (1 for a leaf). The parser keeps every
  // expression within a bound, so that a walk of the tree by recursion has a
  // bounded depth whatever the source.
  uint32_t height = 1;
  // Written in parentheses: DO P WITH (x) passes x by value.
  bool parens = false;
};

// A copy of an expression's tree (a command uses its variable twice: to
// read it and to assign it). The tree's height is bounded by the parser.
ExprPtr clone(const Expr& e);

enum class StmtKind : uint8_t {
  Expr,        // exprs[0]: evaluated (an Assign or IncDec as a statement); a call script prints
               // the value of a bare expression that is no assignment
  Print,       // ? (newline = true) or ?? : exprs, the items
  Local,       // decls
  Static,      // decls
  Private,     // decls
  Public,      // decls
  Parameters,  // decls (names only)
  Release,     // decls (names only); all = RELEASE ALL [LIKE|EXCEPT pattern] (text, except)
  Store,       // exprs[0] the value, exprs[1..] the targets (Var or Index)
  If,          // branches: IF and each ELSEIF (cond, body); else_body
  Case,        // branches: each CASE; else_body: OTHERWISE
  While,       // exprs[0] the condition; body
  For,         // decls[0].name the counter, exprs[0] start, exprs[1] limit, exprs[2] step
               // (null for 1); body
  Exit,        //
  Loop,        //
  Return,      // exprs: [value] or none
  Do,          // text: the procedure (or exprs[0] a Macro: DO &name, and DO (expr) as
               // a Macro of kids[0] expr); args: WITH arguments
  Sequence,    // body; recover_var (empty: no USING); has_recover; else_body: the RECOVER part
  Quit,        //
  Cancel,      //
  Set,         // text: the setting as written, upper case (EXACT, DECI, DATE, ...: match it
               // with keyword_matches); word: ON, OFF or a word such as GERMAN (upper
               // case), or empty; exprs: [expr] for SET X TO expr and SET X (expr).
               // A lone name other than ON and OFF (SET DATE TO GERMAN, SET DECIMALS
               // TO nDec) sets both: word the name, exprs[0] a Var of it; the setting
               // decides which it means.
  Directive,   // text: a call script's ':' line after the colon
  Command,     // text: the command's words (@ SAY, READ, SET COLOR ...); exprs: the calls it
               // stands for, evaluated in order and their values dropped (a call script
               // prints none of them)
  Nop,         // a statement that does nothing at run time (NOTE, an empty line kept for its place)
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using Body = std::vector<StmtPtr>;

// A name a statement declares: LOCAL a := 1, b[10], PRIVATE c[2, 3].
struct Decl {
  std::string name;
  Pos pos;
  ExprPtr init;               // LOCAL/STATIC/PUBLIC/PRIVATE name := init, or null
  std::vector<ExprPtr> dims;  // name[d1, d2]: an array of those dimensions, or empty
};

struct Branch {
  ExprPtr cond;
  Body body;
};

struct Stmt {
  StmtKind kind = StmtKind::Nop;
  Pos pos;
  bool newline = false;  // Print: ? rather than ??
  bool all = false;      // Release: RELEASE ALL
  bool except = false;   // Release ALL EXCEPT (else LIKE, when text is set)
  bool has_recover = false;
  // Expr: an assignment or increment written on its own (a = 1, x++, x += 1),
  // which a call script does not print; one in parentheses, (x := 1), prints.
  bool quiet = false;
  std::string text;
  std::string word;
  std::string recover_var;
  std::vector<ExprPtr> exprs;
  std::vector<ExprPtr> args;  // Do: WITH arguments (a Var passes the variable by reference)
  std::vector<Decl> decls;
  std::vector<Branch> branches;
  Body body;
  Body else_body;
};

struct Procedure {
  std::string name;
  Pos pos;
  bool function = false;            // FUNCTION rather than PROCEDURE
  bool implicit = false;            // the statements before a file's first PROCEDURE
  std::vector<std::string> params;  // a formal list f(a, b): locals, in order
  Body body;
};

// One program file.
struct Program {
  std::string file;  // the name given to the parser, for messages
  std::vector<Procedure> procedures;
};

}  // namespace kelter::language
